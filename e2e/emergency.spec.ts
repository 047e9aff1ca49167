// The emergency screen, the trip's emergency tab and the shared print helper, used as a traveller
// would. Trips are dated around today's UTC date, so "in progress" means what it means on screen.
import * as esbuild from "esbuild";
import { fileURLToPath } from "node:url";
import type { Page } from "@playwright/test";
import { test, expect, rpc, type Preview } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 60_000 });

interface StoredTrip {
  id: string;
  title: string;
  emergency: { insurer?: string; insurance_hotline?: string; policy_ref?: string; contacts: Record<string, string>[] };
}

function dayFromToday(days: number): string {
  return new Date(Date.now() + days * 86_400_000).toISOString().slice(0, 10);
}

async function createTrip(preview: Preview, destinations: string[], depart: string, back: string): Promise<StoredTrip> {
  return rpc<StoredTrip>(preview, "createTrip", {
    destinations,
    depart_date: depart,
    return_date: back,
    self: { display_name: "Tôi", passport_country: "VNM", residence_country: "VNM", age: 30 },
  });
}

async function storeEmergency(preview: Preview, trip: StoredTrip, emergency: StoredTrip["emergency"]): Promise<void> {
  await rpc(preview, "updateTrip", { trip: { ...trip, emergency } });
}

const stored = (preview: Preview, id: string) => rpc<StoredTrip>(preview, "getTrip", { id });

async function pickCountry(page: Page, name: string): Promise<void> {
  await page.getByRole("button", { name: "Điểm đến" }).click();
  await page.getByRole("combobox", { name: "Tìm quốc gia" }).fill(name);
  await page.getByRole("option", { name: new RegExp(name) }).first().click();
}

test("without trips the screen shows Japan, the hotline and the guides, and no phone becomes a link", async ({
  page,
  preview,
}) => {
  await page.goto(`${preview.address}#/emergency`);
  await expect(page.getByRole("heading", { level: 1, name: "Chế độ khẩn cấp" })).toBeVisible();
  const japan = page.getByRole("region", { name: "Nhật Bản" });
  await expect(japan.getByRole("listitem").filter({ hasText: "Cảnh sát" })).toContainText("110");
  await expect(japan.getByRole("listitem").filter({ hasText: "Cấp cứu" })).toContainText("119");
  await expect(japan.getByRole("listitem").filter({ hasText: "Cứu hỏa" })).toContainText("119");
  await expect(japan).toContainText("Đại sứ quán Việt Nam tại Nhật Bản");
  await expect(page.getByText("+84 981 84 84 84", { exact: true })).toBeVisible();
  await expect(page.getByText(/^Theo chuyến đi/)).toHaveCount(0);
  await expect(page.getByRole("button", { name: "In thẻ khẩn cấp bỏ ví" })).toBeVisible();

  const guide = page.getByRole("button", { name: "Mất hộ chiếu" });
  await guide.click();
  await expect(page.getByRole("listitem").filter({ hasText: "Báo mất với cảnh sát địa phương" })).toBeVisible();
  await expect(page.getByRole("button", { name: /^(Mất|Ốm|Bị từ chối)/ })).toHaveCount(5);

  // The UAE lists a mission whose phone is a sentence pointing to the hotline: shown as text.
  await pickCountry(page, "Các Tiểu vương quốc");
  const emirates = page.getByRole("region", { name: /Tiểu vương quốc/ });
  await expect(emirates).toContainText("Chưa xác nhận — gọi tổng đài bảo hộ công dân");
  await expect(page.locator('a[href^="tel:"]')).toHaveCount(0);
});

test("a trip in progress is followed with its insurer and contacts; picking Thailand drops them", async ({
  page,
  preview,
}) => {
  await createTrip(preview, ["JPN"], dayFromToday(-30), dayFromToday(-20));
  const now = await createTrip(preview, ["KOR", "JPN"], dayFromToday(-2), dayFromToday(5));
  await storeEmergency(preview, now, {
    insurer: "Bảo Việt",
    insurance_hotline: "+84 24 3933 4567",
    policy_ref: "HD-77",
    contacts: [{ name: "Chị Lan", phone: "+84 91 000 1111", relation: "chị gái" }],
  });

  await page.goto(`${preview.address}#/emergency`);
  await expect(page.getByText(`Theo chuyến đi: ${now.title}`)).toBeVisible();
  await expect(page.getByRole("button", { name: "Điểm đến" })).toContainText("Hàn Quốc");
  await expect(page.getByRole("region")).toHaveCount(3); // Korea, Japan, hotline
  await expect(page.getByText("Bảo hiểm Bảo Việt: +84 24 3933 4567 · HĐ HD-77")).toBeVisible();
  await expect(page.getByText("Chị Lan: +84 91 000 1111")).toBeVisible();

  await page.getByRole("button", { name: "In thẻ khẩn cấp bỏ ví" }).click();
  const card = page.getByRole("dialog", { name: "Thẻ khẩn cấp · Hàn Quốc" });
  await expect(card.getByLabel("Bảo hiểm du lịch")).toHaveValue("Bảo Việt");
  await expect(card.getByLabel("Đường dây cứu trợ")).toHaveValue("+84 24 3933 4567");
  await expect(card.getByLabel("Số hợp đồng")).toHaveValue("HD-77");
  await expect(card.getByLabel("Người thân liên hệ")).toHaveValue("Chị Lan");
  await expect(card.getByLabel("Số điện thoại")).toHaveValue("+84 91 000 1111");
  await expect(card.getByLabel("Họ tên (như trên hộ chiếu)")).toHaveValue("");

  // Printing marks the card's two panels as the print area while the dialog of the system is up.
  await page.evaluate(() => {
    const w = window as unknown as { printedArea?: string[] };
    window.print = () => {
      const area = document.querySelector("[data-print-area]");
      w.printedArea = area && document.documentElement.classList.contains("kr-printing")
        ? Array.from(area.children).map((panel) => panel.getAttribute("aria-label") ?? "")
        : [];
    };
  });
  await card.getByRole("button", { name: "In thẻ" }).click();
  expect(await page.evaluate(() => (window as unknown as { printedArea?: string[] }).printedArea)).toEqual([
    "Mặt trước của thẻ",
    "Câu khẩn cấp",
  ]);
  await expect(page.locator("[data-print-area], [data-print-path]")).toHaveCount(0);
  await card.getByRole("button", { name: "Đóng" }).click();
  await expect(card).toHaveCount(0);

  await pickCountry(page, "Thái Lan");
  await expect(page.getByRole("region", { name: "Thái Lan" })).toBeVisible();
  await expect(page.getByRole("region", { name: "Hàn Quốc" })).toHaveCount(0);
  await expect(page.getByText(/^Theo chuyến đi/)).toHaveCount(0);
  await expect(page.getByText(/^Bảo hiểm Bảo Việt/)).toHaveCount(0);
  await expect(page.getByText("Chị Lan: +84 91 000 1111")).toHaveCount(0);
});

test("the trip tab edits a working copy: leaving discards it, Lưu stores it and keeps a contact's relation", async ({
  page,
  preview,
}) => {
  const trip = await createTrip(preview, ["JPN"], "2027-03-20", "2027-03-27");
  await storeEmergency(preview, trip, { contacts: [{ name: "Mẹ", phone: "0901 234 567", relation: "mẹ" }] });
  const tab = (name: string) => page.getByRole("navigation", { name: "Mục chuyến đi" }).getByRole("link", { name });
  await page.goto(`${preview.address}#/trips/${trip.id}/emergency`);
  const form = page.getByRole("region", { name: "Thông tin khẩn cấp của chuyến đi" });
  await expect(form.getByRole("textbox", { name: "Tên người liên hệ 1" })).toHaveValue("Mẹ");
  await expect(page.getByText("Mẹ: 0901 234 567")).toBeVisible();

  await form.getByLabel("Công ty bảo hiểm").fill("PVI");
  await tab("Tổng quan").click();
  await tab("Khẩn cấp").click();
  await expect(form.getByLabel("Công ty bảo hiểm")).toHaveValue("");
  expect((await stored(preview, trip.id)).emergency.insurer).toBeUndefined();

  await form.getByLabel("Công ty bảo hiểm").fill("PVI");
  await form.getByLabel("Đường dây khẩn cấp của bảo hiểm").fill("1900 5454");
  await form.getByRole("button", { name: "Thêm người liên hệ" }).click();
  await form.getByRole("textbox", { name: "Tên người liên hệ 2" }).fill("Anh Minh");
  await form.getByRole("textbox", { name: "Số điện thoại người liên hệ 2" }).fill("0912 000 111");
  await expect(page.getByText(/^Bảo hiểm PVI/)).toHaveCount(0); // the panel shows what is stored
  await form.getByRole("button", { name: "Lưu" }).click();
  await expect(form.getByRole("button", { name: "Đã lưu" })).toBeVisible();
  await expect(page.getByText("Bảo hiểm PVI: 1900 5454")).toBeVisible();
  await expect(page.getByText("Anh Minh: 0912 000 111")).toBeVisible();
  expect((await stored(preview, trip.id)).emergency).toEqual({
    insurer: "PVI",
    insurance_hotline: "1900 5454",
    contacts: [
      { name: "Mẹ", phone: "0901 234 567", relation: "mẹ" },
      { name: "Anh Minh", phone: "0912 000 111" },
    ],
  });

  await form.getByRole("button", { name: "Xóa người liên hệ 2" }).click();
  await expect(form.getByRole("button", { name: "Lưu" })).toBeVisible();
  await form.getByRole("button", { name: "Lưu" }).click();
  await expect(form.getByRole("button", { name: "Đã lưu" })).toBeVisible();
  await expect(page.getByText("Anh Minh: 0912 000 111")).toHaveCount(0);
  expect((await stored(preview, trip.id)).emergency.contacts).toEqual([{ name: "Mẹ", phone: "0901 234 567", relation: "mẹ" }]);
});

// The print helper, bundled as the product bundles it, on a page shaped like the app: a sidebar
// and a dialog holding a two-panel card.
async function loadPrintHelper(page: Page): Promise<void> {
  const built = await esbuild.build({
    stdin: {
      contents: 'import { printArea, PRINT_COLUMNS } from "../shell/lib/print"; Object.assign(window, { printArea, PRINT_COLUMNS });',
      resolveDir: fileURLToPath(new URL(".", import.meta.url)),
      loader: "ts",
    },
    bundle: true,
    write: false,
    outdir: "out",
    format: "iife",
    target: ["es2022"],
    logLevel: "silent",
  });
  for (const file of built.outputFiles) {
    if (file.path.endsWith(".css")) await page.addStyleTag({ content: file.text });
    else await page.addScriptTag({ content: file.text });
  }
}

test("printArea prints the marked area alone, panels side by side with dashed borders, and clears its marks", async ({
  page,
}) => {
  await page.setContent(`
    <div id="app">
      <nav id="sidebar" style="width:200px">Điều hướng</nav>
      <main id="content"><p id="other">Nội dung khác</p>
        <div class="modal-backdrop" style="position:fixed;inset:0;padding:80px">
          <div class="modal-panel" style="padding:24px;box-shadow:0 0 8px #000">
            <p id="form">Biểu mẫu</p>
            <div id="card"><section class="panel" style="border:1px dashed #000">Mặt trước</section><section class="panel" style="border:1px dashed #000">Câu nói</section></div>
          </div>
        </div>
      </main>
    </div>`);
  await loadPrintHelper(page);
  await page.emulateMedia({ media: "print" });
  const seen = await page.evaluate(() => {
    const w = window as unknown as { printArea: (e: HTMLElement) => void; PRINT_COLUMNS: string };
    const card = document.getElementById("card")!;
    card.classList.add(w.PRINT_COLUMNS);
    let atCall: Record<string, unknown> = {};
    window.print = () => {
      const [front, back] = Array.from(card.children).map((p) => p.getBoundingClientRect());
      const shown = (id: string) => getComputedStyle(document.getElementById(id)!).display !== "none";
      atCall = {
        printing: document.documentElement.classList.contains("kr-printing"),
        marked: card.hasAttribute("data-print-area"),
        sidebar: shown("sidebar"),
        other: shown("other"),
        form: shown("form"),
        cardTop: Math.round(card.getBoundingClientRect().top),
        gap: Math.round(back!.left - front!.right),
        sameRow: Math.round(front!.top) === Math.round(back!.top),
        equal: Math.abs(front!.width - back!.width) < 1,
        border: getComputedStyle(card.children[0]!).borderTopStyle,
      };
    };
    w.printArea(card);
    return { atCall, after: document.querySelectorAll("[data-print-area], [data-print-path], .kr-printing").length };
  });
  expect(seen.atCall).toEqual({
    printing: true,
    marked: true,
    sidebar: false,
    other: false,
    form: false,
    cardTop: 0,
    gap: 0,
    sameRow: true,
    equal: true,
    border: "dashed",
  });
  expect(seen.after).toBe(0);
});
