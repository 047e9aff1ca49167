// The photo checker as a user drives it on the tools screen: the type chosen from the first trip,
// loading a portrait, marking the crown and the chin on the reduced copy, the checks, zooming out
// until the frame shows white, dragging the preview, a refused file, saving the three JPEG files
// and the photo freed when the tool is left; first, the copy counts and summaries over the shipped
// dataset, run in Node.
import type { Page } from "@playwright/test";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { sheetButtonLabel, sizeLine, type PhotoType } from "../documents/screens/photoLogic";
import { test, expect, rpc, type Preview } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 60_000 });

// 1500 × 2000 pixels, light background; the top of the hair at (750, 350), the chin at (750, 1125).
// Larger than the reduced copy the core hands back for marking, so clicks must be scaled up twice.
const PORTRAIT = fileURLToPath(new URL("./testdata/photo/portrait.png", import.meta.url));
const PORTRAIT_SIZE = { width: 1500, height: 2000 };
const CROWN = { x: 750, y: 350 };
const CHIN = { x: 750, y: 1125 };

interface Evaluation {
  placement: { pivot: { x: number; y: number }; target: { x: number; y: number } };
  target: { crown_y_mm: number };
}

async function openPhoto(page: Page, preview: Preview) {
  await page.goto(`${preview.address}#/tools/photo`);
  const choice = page.getByRole("combobox", { name: "Loại ảnh" });
  await expect(choice).toBeVisible();
  return choice;
}

async function pickPortrait(page: Page, button: string, file: string | { name: string; mimeType: string; buffer: Buffer }) {
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: button }).click();
  await (await chooser).setFiles(file);
}

/** Clicks a point given in the portrait's own pixels on the portrait as the screen draws it. */
async function clickPortrait(page: Page, point: { x: number; y: number }) {
  const image = page.getByRole("img", { name: "Ảnh chân dung — bấm để đánh dấu" });
  const box = (await image.boundingBox())!;
  expect(box.height).toBeLessThanOrEqual(560.5);
  await image.click({
    position: { x: (point.x / PORTRAIT_SIZE.width) * box.width, y: (point.y / PORTRAIT_SIZE.height) * box.height },
  });
}

async function markHead(page: Page) {
  await clickPortrait(page, CROWN);
  await expect(page.getByText("Giờ bấm vào điểm thấp nhất của cằm.")).toBeVisible();
  await clickPortrait(page, CHIN);
  await expect(page.getByRole("img", { name: "Xem trước ảnh thẻ — kéo để di chuyển" })).toBeVisible();
  // The frame shows at once; the placement exists once the core has answered with its checks.
  await expect(page.getByRole("list", { name: "Kết quả kiểm tra" }).getByRole("listitem").first()).toBeVisible();
}

/** Width and height from a JPEG's start-of-frame segment. */
function jpegSize(bytes: Buffer): { width: number; height: number } {
  expect(bytes.readUInt16BE(0)).toBe(0xffd8);
  let at = 2;
  while (at + 9 < bytes.length) {
    expect(bytes[at]).toBe(0xff);
    const marker = bytes[at + 1]!;
    const startOfFrame = marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker);
    if (startOfFrame) return { height: bytes.readUInt16BE(at + 5), width: bytes.readUInt16BE(at + 7) };
    at += 2 + bytes.readUInt16BE(at + 2);
  }
  throw new Error("no start-of-frame segment");
}

async function save(page: Page, name: string) {
  const download = page.waitForEvent("download");
  await page.getByRole("button", { name, exact: true }).click();
  const file = await download;
  const bytes = Buffer.concat(await (await file.createReadStream()).toArray());
  return { name: file.suggestedFilename(), ...jpegSize(bytes) };
}

test("the sheet button counts the copies that fit; the summary leaves out what a type does not set", () => {
  const dataset = JSON.parse(readFileSync(new URL("../data/photo_types.json", import.meta.url), "utf8")) as { specs: PhotoType[] };
  const byId = new Map(dataset.specs.map((type) => [type.id, type]));
  const copies: [string, number][] = [
    ["schengen_icao_35x45", 6],
    ["usa_visa_2x2", 2],
    ["vnm_passport_4x6", 4],
    ["chn_visa_33x48", 4],
    ["hkg_visit_visa_40x50", 4],
  ];
  for (const [id, count] of copies) expect(sheetButtonLabel(byId.get(id)!)).toBe(`Lưu tờ in 10×15 cm (${count} ảnh)`);
  expect(sizeLine(byId.get("hkg_visit_visa_40x50")!)).toMatch(/^40×50 mm · [^·]+$/);
});

test("the first type without a trip, the US photo for a trip to the US, with summary and sources", async ({ page, preview }) => {
  const choice = await openPhoto(page, preview);
  await expect(choice).toHaveValue("schengen_icao_35x45");
  await expect(page.getByText("35×45 mm · đầu 32–36 mm · Nền trắng hoặc sáng màu, trơn · chụp trong 6 tháng")).toBeVisible();
  await expect(page.getByText(/^Ảnh số:/)).toHaveCount(0);
  await expect(page.getByRole("listitem").filter({ hasText: "1. Chọn ảnh" })).toHaveAttribute("aria-current", "step");
  await expect(page.getByText("Hướng dẫn ảnh hộ chiếu/thị thực của Đại sứ quán Đức tại Việt Nam")).toBeVisible();
  await expect(
    page.getByText(/^Dữ liệu biên soạn 16\/12\/2026, chưa qua người duyệt · Áp dụng chung cho các nước Schengen/),
  ).toBeVisible();

  await rpc(preview, "createTrip", {
    title: "Mỹ mùa hè",
    destinations: ["USA"],
    depart_date: "2027-06-01",
    return_date: "2027-06-20",
    self: { display_name: "Lan", passport_country: "VNM", residence_country: "VNM", age: 30 },
  });
  await page.reload();
  await expect(choice).toHaveValue("usa_visa_2x2");
  await expect(page.getByRole("option", { name: "Thị thực Mỹ (2 × 2 inch) · 50.8×50.8 mm", selected: true })).toHaveCount(1);
  await expect(page.getByText("Ảnh số: tối thiểu 600×600 px, tối đa 240 KB")).toBeVisible();
  await expect(page.getByText("Photo Requirements — U.S. Visas")).toBeVisible();
  await expect(page.getByText("Hướng dẫn ảnh hộ chiếu/thị thực của Đại sứ quán Đức tại Việt Nam")).toHaveCount(0);
  await expect(page.getByText(/^Dữ liệu biên soạn 16\/12\/2026, chưa qua người duyệt\. Công cụ kiểm tra/)).toBeVisible();
});

test("a US photo: marked, checked, zoomed out until the frame shows white, and saved as three files", async ({ page, preview }) => {
  await rpc(preview, "createTrip", {
    title: "Mỹ",
    destinations: ["USA"],
    depart_date: "2027-06-01",
    return_date: "2027-06-20",
    self: { display_name: "Lan", passport_country: "VNM", residence_country: "VNM", age: 30 },
  });
  await openPhoto(page, preview);
  await pickPortrait(page, "Chọn ảnh chân dung", PORTRAIT);
  await expect(page.getByText("Bấm vào đỉnh đầu (đỉnh tóc, không phải trán).")).toBeVisible();
  await expect(page.getByRole("listitem").filter({ hasText: "2. Đánh dấu đỉnh đầu và cằm" })).toHaveAttribute("aria-current", "step");
  await markHead(page);
  await expect(page.getByRole("listitem").filter({ hasText: "3. Căn chỉnh và lưu" })).toHaveAttribute("aria-current", "step");

  // The clicks reach the core in the portrait's own pixels, not the reduced copy's.
  const placed = await rpc<Evaluation>(preview, "photoEvaluate");
  expect(placed.placement.pivot.x).toBeCloseTo(CROWN.x, -1);
  expect(placed.placement.pivot.y).toBeCloseTo(CROWN.y, -1);

  const checks = page.getByRole("list", { name: "Kết quả kiểm tra" });
  await expect(checks).toContainText(/Chiều cao đầu \(cằm → đỉnh tóc\) 30,[12] mm; yêu cầu 25,4–34,9 mm\./);
  await expect(checks).toContainText("Ảnh phủ kín khung.");
  await expect(checks).toContainText("Đầu thẳng.");
  await expect(checks).toContainText("Nền sáng và đều.");
  await expect(page.getByRole("heading", { name: "Yêu cầu khác (kiểm tra bằng mắt)" })).toBeVisible();
  const warning = page.getByText("Ảnh chưa đạt một số yêu cầu. Bạn vẫn có thể lưu, nhưng nơi nhận hồ sơ có thể từ chối.");
  await expect(warning).toHaveCount(0);

  const uncovered = checks.getByText("Ảnh không phủ kín khung — có góc bị trống. Chụp xa hơn hoặc thu nhỏ.");
  for (let step = 0; step < 30 && !(await uncovered.isVisible()); step++) {
    const before = await checks.textContent();
    await page.getByRole("button", { name: "Thu nhỏ" }).click();
    await expect(checks).not.toHaveText(before ?? "");
  }
  await expect(uncovered).toBeVisible();
  await expect(warning).toBeVisible();

  expect(await save(page, "Lưu 1 ảnh (600 dpi)")).toEqual({ name: "anh-the-50.8x50.8mm.jpg", width: 1200, height: 1200 });
  expect(await save(page, "Lưu tờ in 10×15 cm (2 ảnh)")).toEqual({ name: "to-in-10x15-2-anh.jpg", width: 1200, height: 1800 });
  expect(await save(page, "Lưu ảnh số để nộp online")).toEqual({ name: "anh-so-1200x1200.jpg", width: 1200, height: 1200 });
  await expect(page.getByText("In tờ 10×15 cm ở tiệm ảnh với tùy chọn “không co giãn / 100%”, rồi cắt theo viền.")).toBeVisible();
});

test("dragging moves the photo by the whole pointer path; marks redo; a bad file keeps the photo; leaving frees it", async ({ page, preview }) => {
  await openPhoto(page, preview);
  await pickPortrait(page, "Chọn ảnh chân dung", PORTRAIT);
  await expect(page.getByText("Bấm vào đỉnh đầu — không tính phần tóc bồng (quy cách này đo đến đỉnh hộp sọ).")).toBeVisible();
  await clickPortrait(page, { x: 700, y: 250 });
  await page.getByRole("button", { name: "Đánh dấu lại" }).click();
  await expect(page.getByText(/^Bấm vào đỉnh đầu — không tính phần tóc bồng/)).toBeVisible();
  await markHead(page);
  expect((await rpc<Evaluation>(preview, "photoEvaluate")).placement.pivot.y).toBeCloseTo(CROWN.y, -1);

  // 35 mm shown 280 px wide: 80 px of pointer travel, in many small moves, is 10 mm.
  const frame = page.getByRole("img", { name: "Xem trước ảnh thẻ — kéo để di chuyển" });
  const box = (await frame.boundingBox())!;
  expect(box.width).toBeCloseTo(280, 0);
  const start = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x + 80, start.y + 40, { steps: 40 });
  await page.mouse.up();
  const targetOf = async () => (await rpc<Evaluation>(preview, "photoEvaluate")).placement.target;
  await expect.poll(async () => (await targetOf()).x).toBeCloseTo(17.5 + 10, 1);
  const dragged = await rpc<Evaluation>(preview, "photoEvaluate");
  expect(dragged.placement.target.y - dragged.target.crown_y_mm).toBeCloseTo(5, 1);

  await page.getByRole("button", { name: "Căn lại tự động" }).click();
  await expect.poll(async () => (await targetOf()).x).toBeCloseTo(17.5, 5);

  await page.getByRole("button", { name: "Đánh dấu lại" }).click();
  await pickPortrait(page, "Chọn ảnh khác", { name: "hong.png", mimeType: "image/png", buffer: Buffer.from("not a picture") });
  await expect(page.getByRole("alert")).toHaveText(
    "Không đọc được ảnh — hãy chọn một tệp ảnh JPEG, PNG hoặc WebP còn nguyên vẹn.",
  );
  await expect(page.getByRole("img", { name: "Ảnh chân dung — bấm để đánh dấu" })).toBeVisible();
  await markHead(page);
  await expect(page.getByRole("alert")).toHaveCount(0);

  await page.getByRole("link", { name: "Mẫu giấy tờ" }).click();
  await expect(page.getByRole("combobox", { name: "Mẫu" })).toBeVisible();
  await expect.poll(() => rpc(preview, "photoEvaluate").catch((failure: Error) => failure.message)).toBe(
    "Chưa có ảnh — hãy chọn một ảnh chân dung trước.",
  );
});
