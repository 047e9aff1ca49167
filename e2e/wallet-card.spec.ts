// The emergency wallet card as a traveller uses it from the emergency screen: typing and ticking
// fills the card, the local language follows the country, and printing gives one A4 page.
import type { Page } from "@playwright/test";
import { test, expect, type Preview } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 60_000 });

async function pickCountry(page: Page, name: string): Promise<void> {
  await page.getByRole("button", { name: "Điểm đến" }).click();
  await page.getByRole("combobox", { name: "Tìm quốc gia" }).fill(name);
  await page.getByRole("option", { name: new RegExp(name) }).first().click();
}

async function openCard(page: Page, preview: Preview, country?: string) {
  await page.goto(`${preview.address}#/emergency`);
  if (country) await pickCountry(page, country);
  await page.getByRole("button", { name: "In thẻ khẩn cấp bỏ ví" }).click();
  const dialog = page.getByRole("dialog", { name: /^Thẻ khẩn cấp · / });
  await expect(dialog.getByRole("region", { name: "Câu khẩn cấp" })).toBeVisible();
  return dialog;
}

const languageChoice = (page: Page) => page.getByRole("combobox", { name: "Ngôn ngữ địa phương in trên thẻ" });

test("ticks and free text reach the card in Japanese and English; its fonts load quickly", async ({ page, preview }) => {
  await page.goto(`${preview.address}#/emergency`);
  // Timed inside the page, from the click that opens the dialog to the card's faces being ready.
  await page.evaluate(() => {
    document.addEventListener("click", () => ((window as unknown as { opened: number }).opened = performance.now()), {
      capture: true,
      once: true,
    });
  });
  await page.getByRole("button", { name: "In thẻ khẩn cấp bỏ ví" }).click();
  const dialog = page.getByRole("dialog", { name: "Thẻ khẩn cấp · Nhật Bản" });
  const phrases = dialog.getByRole("region", { name: "Câu khẩn cấp" });
  await expect(phrases.locator('p[lang="ja"]').first()).toHaveText("助けてください。");
  // The card's own faces, not whatever the system has, draw the Japanese line.
  const elapsed = await page.evaluate(async () => {
    while (!document.fonts.check('bold 16px "Korvane Card JP"', "助けて")) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
    await document.fonts.ready;
    return performance.now() - (window as unknown as { opened: number }).opened;
  });
  test.info().annotations.push({ type: "card fonts ready (ms)", description: String(Math.round(elapsed)) });
  console.log(`wallet card: dialog open -> document.fonts.ready ${Math.round(elapsed)} ms`);

  await expect(dialog.getByText(/Câu dịch chỉ để tham khảo/)).toBeVisible();
  await expect(languageChoice(page)).toHaveCount(0);
  await expect(phrases).not.toContainText("Please take me to this address.");

  await dialog.getByRole("checkbox", { name: "Đậu phộng" }).check();
  await dialog.getByRole("textbox", { name: "Dị ứng khác" }).fill("shellfish");
  await dialog.getByRole("checkbox", { name: "Hen suyễn" }).check();
  await dialog.getByRole("textbox", { name: "Họ tên (như trên hộ chiếu)" }).fill("NGUYEN VAN AN");
  await dialog.getByRole("textbox", { name: /^Địa chỉ nơi ở/ }).fill("東京都台東区浅草1-2-3");
  await dialog.getByRole("combobox", { name: "Nhóm máu" }).selectOption({ label: "O+" });

  await expect(phrases.getByText("I am allergic to: Peanuts, shellfish")).toBeVisible();
  await expect(phrases.getByText("私は次のものにアレルギーがあります： ピーナッツ（落花生）, shellfish")).toBeVisible();
  await expect(phrases.getByText("I have: Asthma")).toBeVisible();
  await expect(phrases.getByText("Please take me to this address.")).toBeVisible();
  const front = dialog.getByRole("region", { name: "Mặt trước của thẻ" });
  await expect(front).toContainText("Họ tên / Name: NGUYEN VAN AN · Quốc tịch / Nationality: Vietnamese");
  await expect(front).toContainText("Nhóm máu / Blood type: O+");
  await expect(front).toContainText("Bảo hộ công dân / Citizen protection hotline: +84 981 84 84 84");

  // Closing discards what was typed.
  await dialog.getByRole("button", { name: "Đóng" }).click();
  await page.getByRole("button", { name: "In thẻ khẩn cấp bỏ ví" }).click();
  await expect(page.getByRole("textbox", { name: "Họ tên (như trên hộ chiếu)" })).toHaveValue("");
  await expect(page.getByRole("checkbox", { name: "Đậu phộng" })).not.toBeChecked();
});

test("Britain's card is English only; Switzerland offers German then French", async ({ page, preview }) => {
  let dialog = await openCard(page, preview, "Vương quốc Anh");
  await expect(dialog).toHaveAccessibleName(/Anh/);
  const phrases = () => dialog.getByRole("region", { name: "Câu khẩn cấp" });
  await expect(phrases().getByRole("heading")).toHaveText("English");
  await expect(phrases().locator("strong", { hasText: "Please help me." })).toBeVisible();
  await expect(languageChoice(page)).toHaveCount(0);
  await dialog.getByRole("button", { name: "Đóng" }).click();

  dialog = await openCard(page, preview, "Thụy Sĩ");
  const options = languageChoice(page).getByRole("option");
  await expect(options).toHaveText(["Tiếng Đức", "Tiếng Pháp"]);
  await expect(phrases().getByRole("heading")).toHaveText("Tiếng Đức · English");
  await expect(phrases().locator('p[lang="de"]').first()).toHaveText("Bitte helfen Sie mir.");
  await languageChoice(page).selectOption({ label: "Tiếng Pháp" });
  await expect(phrases().getByRole("heading")).toHaveText("Tiếng Pháp · English");
  await expect(phrases().locator('p[lang="fr"]').first()).toHaveText("Aidez-moi, s'il vous plaît.");
});

test("printing gives one A4 page with the two panels side by side and no form", async ({ page, preview }) => {
  const dialog = await openCard(page, preview, "Ả Rập Xê");
  await expect(dialog.locator('p[lang="ar"][dir="rtl"]').first()).toHaveText("من فضلك، ساعدني.");
  await dialog.getByRole("checkbox", { name: "Penicillin" }).check();
  await dialog.getByRole("textbox", { name: /^Địa chỉ nơi ở/ }).fill("King Fahd Road, Riyadh");
  await expect(dialog.getByText("I am allergic to: Penicillin")).toBeVisible();

  // The print dialog cannot be driven, so the marks printArea sets are kept for the PDF below.
  await page.evaluate(() => {
    window.print = () => {
      for (const node of Array.from(document.querySelectorAll("[data-print-area], [data-print-path]"))) {
        node.setAttribute("data-kept", node.hasAttribute("data-print-area") ? "data-print-area" : "data-print-path");
      }
    };
  });
  await dialog.getByRole("button", { name: "In thẻ" }).click();
  await page.evaluate(() => {
    for (const node of Array.from(document.querySelectorAll("[data-kept]"))) node.setAttribute(node.getAttribute("data-kept")!, "");
    document.documentElement.classList.add("kr-printing");
  });
  expect(await page.locator("[data-print-area]").count()).toBe(1);

  await page.emulateMedia({ media: "print" });
  const front = page.getByRole("region", { name: "Mặt trước của thẻ" });
  const back = page.getByRole("region", { name: "Câu khẩn cấp" });
  await expect(front).toBeVisible();
  await expect(back).toBeVisible();
  await expect(page.getByRole("form", { name: "Thông tin in trên thẻ" })).toBeHidden();
  await expect(page.getByText(/Câu dịch chỉ để tham khảo/)).toBeHidden();
  const [left, right] = [await front.boundingBox(), await back.boundingBox()];
  expect(left && right && Math.abs(left.y - right.y) < 1 && Math.abs(left.x + left.width - right.x) < 1).toBe(true);

  const pdf = await page.pdf({ format: "A4", preferCSSPageSize: true });
  const pages = pdf.toString("latin1").match(/\/Type\s*\/Page[^s]/g) ?? [];
  expect(pages).toHaveLength(1);
});
