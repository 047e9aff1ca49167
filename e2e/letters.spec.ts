// The letter templates as a user fills them on the tools screen: the Vietnamese employment letter
// and its English form, a trip's prefill, saving for Word, copying (or saving when the clipboard
// refuses) and printing the letter page alone on one A4 page.
import type { Page } from "@playwright/test";
import { test, expect, rpc, type Preview } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 60_000 });

const today = () => new Date().toISOString().slice(0, 10);

async function openLetters(page: Page, preview: Preview) {
  await page.goto(`${preview.address}#/tools/templates`);
  const letter = page.getByRole("region", { name: "Văn bản xem trước" });
  await expect(letter).toBeVisible();
  return letter;
}

test("the Vietnamese employment letter fills as typed, then in English, and saves for Word", async ({ page, preview }) => {
  const letter = await openLetters(page, preview);
  await expect(page.getByRole("combobox", { name: "Mẫu" })).toHaveValue("employment_leave");
  await expect(page.getByText(/Khi nào cần: hồ sơ xin visa của người đang đi làm/)).toBeVisible();
  await expect(letter).toContainText("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM");
  await expect(letter).toContainText("Họ và tên:………………………");
  const [y, m, d] = today().split("-");
  await expect(letter).toContainText(`……………, ngày ${d} tháng ${m} năm ${y}`);
  // The page's own serif face draws the Vietnamese letter, whatever the system has installed.
  await expect
    .poll(() =>
      page.evaluate(() =>
        Array.from(document.fonts).some((face) => face.family.includes("Korvane Letter Serif") && face.status === "loaded"),
      ),
    )
    .toBe(true);

  await page.getByRole("textbox", { name: "Tên công ty" }).fill("Công ty <ACME>");
  await page.getByRole("textbox", { name: /^Họ tên nhân viên/ }).fill("NGUYỄN VĂN AN");
  await page.getByRole("textbox", { name: /^Mức lương/ }).fill("25.000.000 VND/tháng");
  await expect(letter).toContainText("Công ty <ACME> xác nhận:");
  await expect(letter).toContainText("Mức lương:25.000.000 VND/tháng");
  await expect(page.getByRole("heading", { name: "Lưu ý" })).toBeVisible();

  await page.getByRole("radio", { name: "English" }).click();
  await expect(letter).toContainText("EMPLOYMENT AND LEAVE CONFIRMATION");
  await expect(letter).not.toContainText("CỘNG HÒA");
  await expect(page.getByRole("textbox", { name: "Tên công ty" })).toHaveValue("Công ty <ACME>");

  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: "Tải file Word" }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe("xac-nhan-cong-viec-nghi-phep-en.doc");
  const html = (await (await file.createReadStream()).toArray()).join("");
  expect(html).toContain("<title>Giấy xác nhận công việc &amp; nghỉ phép</title>");
  expect(html).toContain("Công ty &lt;ACME&gt;");
});

test("a trip prefills the letter; another template starts afresh", async ({ page, preview }) => {
  await rpc(preview, "createTrip", {
    title: "Nhật mùa thu",
    destinations: ["JPN"],
    depart_date: "2026-10-01",
    return_date: "2026-10-03",
    self: { display_name: "Lan", passport_country: "VNM", residence_country: "VNM", age: 30 },
  });
  const letter = await openLetters(page, preview);
  await page.getByRole("textbox", { name: "Tên công ty" }).fill("ACME");
  await page.getByRole("combobox", { name: "Điền sẵn từ chuyến đi" }).selectOption({ label: "Nhật mùa thu" });
  await expect(page.getByRole("textbox", { name: /^Họ tên nhân viên/ })).toHaveValue("Lan");
  await expect(page.getByRole("textbox", { name: "Tên công ty" })).toHaveValue("");
  await expect(letter).toContainText("từ ngày 01/10/2026 đến ngày 03/10/2026 để thực hiện chuyến đi tới Nhật Bản");

  await page.getByRole("combobox", { name: "Mẫu" }).selectOption({ label: "Lịch trình chuyến đi" });
  await expect(letter).toContainText("TRAVEL ITINERARY");
  await expect(letter).toContainText("Japan · 1 October 2026 – 3 October 2026");
  const days = letter.getByRole("table").last().getByRole("row");
  await expect(days).toHaveCount(4);
  await expect(days.last()).toContainText("—");
});

test("copying puts the core's text on the clipboard; a refused clipboard saves a text file", async ({ page, preview, context }) => {
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: preview.origin });
  const letter = await openLetters(page, preview);
  await page.getByRole("combobox", { name: "Mẫu" }).selectOption({ label: "Thư bảo lãnh tài chính" });
  await page.getByRole("textbox", { name: /^Họ tên người bảo lãnh/ }).fill("Trần Bình");
  await expect(letter).toContainText("Tôi tên:Trần Bình");
  await page.getByRole("button", { name: "Sao chép văn bản" }).click();
  await expect(page.getByRole("button", { name: "Đã sao chép" })).toBeVisible();
  const expected = await rpc<{ text: string }>(preview, "renderLetter", {
    template_id: "sponsor_letter",
    values: { issue_date: today(), sponsor_name: "Trần Bình" },
    lang: "vi",
  });
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(expected.text);
  await expect(page.getByRole("button", { name: "Sao chép văn bản" })).toBeVisible();

  await page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new DOMException("refused", "NotAllowedError"));
  });
  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: "Sao chép văn bản" }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe("thu-bao-lanh-tai-chinh-vi.txt");
  expect((await (await file.createReadStream()).toArray()).join("")).toBe(expected.text);
});

test("printing marks the letter page alone and gives one A4 page", async ({ page, preview }) => {
  const letter = await openLetters(page, preview);
  await page.getByRole("textbox", { name: "Tên công ty" }).fill("ACME");
  await expect(letter).toContainText("ACME xác nhận:");
  // The print dialog cannot be driven: the stub records what printArea marked.
  await page.evaluate(() => {
    window.print = () => {
      for (const node of Array.from(document.querySelectorAll("[data-print-area], [data-print-path]"))) {
        node.setAttribute("data-kept", node.hasAttribute("data-print-area") ? "data-print-area" : "data-print-path");
      }
    };
  });
  await page.getByRole("button", { name: "In / lưu PDF" }).click();
  const marked = await page.evaluate(() =>
    Array.from(document.querySelectorAll('[data-kept="data-print-area"]')).map((node) => node.getAttribute("aria-label")),
  );
  expect(marked).toEqual(["Văn bản xem trước"]);
  expect(await page.locator("[data-print-area]").count()).toBe(0);

  await page.evaluate(() => {
    for (const node of Array.from(document.querySelectorAll("[data-kept]"))) node.setAttribute(node.getAttribute("data-kept")!, "");
    document.documentElement.classList.add("kr-printing");
  });
  await page.emulateMedia({ media: "print" });
  await expect(letter).toBeVisible();
  await expect(page.getByRole("form", { name: "Thông tin trong văn bản" })).toBeHidden();
  await expect(page.getByText(/Mẫu tham khảo, không phải mẫu bắt buộc/)).toBeHidden();
  const pdf = await page.pdf({ format: "A4", preferCSSPageSize: true });
  const pages = pdf.toString("latin1").match(/\/Type\s*\/Page[^s]/g) ?? [];
  expect(pages).toHaveLength(1);
});
