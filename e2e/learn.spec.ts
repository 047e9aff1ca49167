// The learning library as a traveller reads it: the index by level, one article with every kind
// of block and its side column, and an address that names no article.
import type { Page } from "@playwright/test";
import { test, expect, type Preview } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 60_000 });

async function open(page: Page, preview: Preview, path: string): Promise<void> {
  await page.goto(`${preview.address}#${path}`);
}

test("the index shows five levels in order with their article cards", async ({ page, preview }) => {
  await open(page, preview, "/learn");
  await expect(page.getByRole("heading", { level: 1, name: "Học du lịch quốc tế" })).toBeVisible();
  await expect(page.getByText("5 cấp độ, có sẵn offline.")).toBeVisible();
  const levels: [string, number][] = [
    ["1. Nhập môn", 7],
    ["2. Cơ bản", 10],
    ["3. Trung cấp", 7],
    ["4. Nâng cao", 6],
    ["5. Chuyên sâu", 5],
  ];
  for (const [name, count] of levels) {
    await expect(page.getByRole("region", { name, exact: true }).getByRole("link")).toHaveCount(count);
  }
  await expect(page.getByRole("heading", { level: 2 })).toHaveText(levels.map(([name]) => name));
  const entry = page.getByRole("region", { name: "1. Nhập môn" });
  await expect(entry).toContainText("Hộ chiếu, visa, miễn visa, eVisa, visa tại cửa khẩu, quá cảnh cơ bản");

  await entry.getByRole("link", { name: /^Hộ chiếu là gì\?/ }).click();
  await expect(page).toHaveURL(/#\/learn\/ho-chieu-la-gi$/);
  await expect(page.getByRole("heading", { level: 1, name: "Hộ chiếu là gì?" })).toBeVisible();
});

test("an article shows its level, time, key points, body blocks and side column", async ({ page, preview }) => {
  await open(page, preview, "/learn/evisa-la-gi");
  await expect(page.getByRole("heading", { level: 1, name: "eVisa (visa điện tử) hoạt động thế nào?" })).toBeVisible();
  const main = page.getByRole("main");
  await expect(main.getByText("Nhập môn", { exact: true })).toBeVisible();
  await expect(main.getByText("5 phút", { exact: true })).toBeVisible();

  const points = page.getByRole("list", { name: "Ý chính" });
  await expect(points.getByRole("listitem")).toHaveCount(4);
  await expect(points.getByRole("img", { name: "Đã nắm" })).toHaveCount(4);

  // The steps are a numbered list.
  const steps = main.getByRole("list").filter({ hasText: "Tìm đúng cổng eVisa chính thức" });
  await expect(steps.getByRole("listitem")).toHaveCount(5);
  expect(await steps.evaluate((list) => [list.tagName, getComputedStyle(list).listStyleType])).toEqual(["OL", "decimal"]);

  // A callout with a title shows it first; one without shows its text alone.
  await expect(page.getByRole("note").filter({ hasText: "Cẩn thận với trang giả mạo" })).toContainText(
    "Cẩn thận với trang giả mạoCó nhiều trang web",
  );
  const untitled = page.getByRole("note").filter({ hasText: "Đặt lịch nộp eVisa sớm" });
  await expect(untitled).toHaveText(
    "Đặt lịch nộp eVisa sớm hơn thời gian xử lý công bố vài ngày. Dùng công cụ lịch chuẩn bị để Korvane tính hạn nộp muộn nhất cho bạn.",
  );
  await expect(page.getByRole("note").filter({ hasText: "Tại sao?" })).toContainText("eVisa giúp nước đến xử lý hồ sơ nhanh");

  const table = page.getByRole("table");
  await expect(table.getByRole("columnheader")).toHaveText(["eVisa", "Visa dán"]);
  await expect(table.getByRole("rowheader")).toHaveText(["Nơi nộp", "Nhận kết quả", "Cần gửi hộ chiếu gốc"]);
  await expect(table.getByRole("row", { name: /Nơi nộp/ }).getByRole("cell")).toHaveText([
    "Trực tuyến",
    "Đại sứ quán, lãnh sự quán hoặc VAC",
  ]);
  await expect(main.getByText("Xin eVisa đi Ấn Độ", { exact: true })).toHaveCSS("font-variant-caps", "small-caps");

  const side = page.getByRole("complementary", { name: "Thuật ngữ và bài liên quan" });
  await expect(side.getByRole("article")).toHaveText([/^Visa điện tử \(eVisa\)Visa được xin/, /^Visa \(thị thực\)Sự cho phép/]);
  await expect(side.getByRole("article", { name: "Visa (thị thực)" })).toBeVisible();
  const related = side.getByRole("navigation", { name: "Bài liên quan" }).getByRole("link");
  await expect(related).toHaveText([
    "→ Visa là gì?",
    "→ Visa tại cửa khẩu (VOA) là gì?",
    "→ ETA và giấy phép du lịch điện tử khác visa thế nào?",
    "→ So sánh lộ trình nộp hồ sơ: eVisa, VAC, đại lý hay tour",
  ]);
  await related.first().click();
  await expect(page.getByRole("heading", { level: 1, name: "Visa là gì?" })).toBeVisible();
  await page.getByRole("link", { name: "← Học" }).click();
  await expect(page.getByRole("heading", { level: 1, name: "Học du lịch quốc tế" })).toBeVisible();
});

test("an address naming no article shows only that it was not found", async ({ page, preview }) => {
  await open(page, preview, "/learn/khong-co-bai-nay");
  const main = page.getByRole("main");
  await expect(main).toHaveText("Không tìm thấy bài viết.");
  await expect(main.getByRole("heading")).toHaveCount(0);
  await expect(main.getByRole("link")).toHaveCount(0);
});
