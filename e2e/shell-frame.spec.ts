// The frame: navigation highlighting, routes, the advisor entry, link handling and the splash.
import type { Page } from "@playwright/test";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { test, expect, type Preview } from "./fixtures";

const nav = (page: Page) => page.getByRole("navigation", { name: "Điều hướng" });
const currentEntries = (page: Page) => nav(page).locator('a[aria-current="page"]');

async function open(page: Page, preview: Preview, path: string): Promise<void> {
  await page.goto(`${preview.address}#${path}`);
  await expect(nav(page)).toBeVisible();
}

async function rpc(preview: Preview, page: Page, method: string, params: object): Promise<unknown> {
  const answer = await page.request.post(`${preview.origin}/rpc`, {
    headers: { "X-Korvane-Token": preview.token },
    data: { id: 1, method, params },
  });
  const body = (await answer.json()) as { result?: unknown; error?: { message: string } };
  if (body.error) throw new Error(body.error.message);
  return body.result;
}

test("navigation highlights exact and prefix entries", async ({ page, preview }) => {
  const cases: [string, string[]][] = [
    ["/", ["Tổng quan"]],
    ["/tools/compare", []], // "Công cụ" is exact and "Kiểm tra visa" is another tool
    ["/tools", ["Công cụ"]],
    ["/tools/visa-checker", ["Kiểm tra visa"]],
    ["/trips/abc/budget", ["Chuyến đi"]],
    ["/trips", ["Chuyến đi"]],
    ["/tripsx", []],
    ["/settings", ["Cài đặt & riêng tư"]],
  ];
  for (const [path, expected] of cases) {
    await open(page, preview, path);
    await expect(currentEntries(page), path).toHaveText(expected);
  }
});

test("the groups and entries are in order", async ({ app }) => {
  await expect(nav(app).locator(".nav-group-title")).toHaveText([
    "Chuyến đi",
    "Kiến thức offline",
    "An toàn",
    "Hệ thống",
  ]);
  await expect(nav(app).getByRole("link")).toHaveText([
    "Tổng quan",
    "Chuyến đi",
    "Kiểm tra visa",
    "Điểm đến",
    "Học",
    "Công cụ",
    "Kho bảo mật",
    "Khẩn cấp",
    "Cập nhật",
    "Cài đặt & riêng tư",
  ]);
});

test("the advisor entry follows ai_mode, and /advisor routes either way", async ({ page, preview }) => {
  await open(page, preview, "/advisor");
  await expect(nav(page).getByRole("link", { name: "Trợ lý AI" })).toHaveCount(0);
  await expect(page.getByRole("heading", { level: 1, name: "Trợ lý AI" })).toBeVisible();
  // Saving settings announces a change; the sidebar shows the entry without a reload. The
  // preview's event stream may still be connecting when the first save is announced, so the
  // (idempotent) save is repeated until an announcement arrives; the page is never reloaded.
  await expect(async () => {
    await rpc(preview, page, "saveSettings", { settings: { ai_mode: "local" } });
    await expect(nav(page).getByRole("link", { name: "Trợ lý AI" })).toBeVisible({ timeout: 1000 });
  }).toPass();
  await expect(currentEntries(page)).toHaveText(["Trợ lý AI"]);
  await rpc(preview, page, "saveSettings", { settings: { ai_mode: "off" } });
  await expect(nav(page).getByRole("link", { name: "Trợ lý AI" })).toHaveCount(0);
});

test("a path that matches no route leaves the content area empty", async ({ page, preview }) => {
  await open(page, preview, "/no/such/screen");
  await expect(page.getByRole("main")).toBeEmpty();
  await expect(currentEntries(page)).toHaveCount(0);
});

test("the tools screen highlights the current tool; an unknown key shows no tool", async ({ page, preview }) => {
  const tabs = page.getByRole("navigation", { name: "Công cụ" });
  await open(page, preview, "/tools");
  await expect(page.getByRole("heading", { level: 1, name: "Công cụ" })).toBeVisible();
  await expect(tabs.getByRole("link")).toHaveText([
    "Kiểm tra visa",
    "Tôi có thể đi đâu?",
    "So sánh",
    "Mang theo được không?",
    "Kiểm tra thuốc",
    "Mẫu giấy tờ",
    "Ảnh thẻ",
    "Hải quan khi về VN",
  ]);
  await expect(tabs.locator('[aria-current="page"]')).toHaveText("Kiểm tra visa");
  await tabs.getByRole("link", { name: "Ảnh thẻ" }).click();
  await expect(page).toHaveURL(/#\/tools\/photo$/);
  await expect(tabs.locator('[aria-current="page"]')).toHaveText("Ảnh thẻ");
  await expect(page.locator(".tool-content")).toHaveCount(1);

  await open(page, preview, "/tools/nope");
  await expect(tabs.getByRole("link")).toHaveCount(8);
  await expect(tabs.locator('[aria-current="page"]')).toHaveCount(0);
  await expect(page.locator(".tool-content")).toHaveCount(0);
});

test("web links open outside and leave the screen; in-app links navigate", async ({ page, preview, context }) => {
  await context.route("https://example.org/**", (route) => route.fulfill({ contentType: "text/plain", body: "ok" }));
  await open(page, preview, "/countries");
  await page.getByRole("main").evaluate((main) => {
    main.insertAdjacentHTML(
      "beforeend",
      '<p><a href="https://example.org/visa"><span>Trang chính thức</span></a> <a href="#/learn/visa-la-gi">Bài học</a></p>',
    );
  });
  const opened = context.waitForEvent("page");
  await page.getByText("Trang chính thức").click();
  const external = await opened;
  expect(external.url()).toBe("https://example.org/visa");
  await expect(page).toHaveURL(/#\/countries$/);
  await expect(page.getByRole("heading", { level: 1, name: "Quốc gia & vùng lãnh thổ" })).toBeVisible();

  await page.getByRole("link", { name: "Bài học" }).click();
  await expect(page).toHaveURL(/#\/learn\/visa-la-gi$/);
  await expect(page.getByRole("heading", { level: 1, name: "Visa là gì?" })).toBeVisible();
  await expect(currentEntries(page)).toHaveText(["Học"]);
  expect(context.pages()).toHaveLength(2);
});

test("the splash covers the first screen, then goes", async ({ app }) => {
  await expect(nav(app)).toBeVisible();
  await expect(app.getByTestId("splash")).toBeVisible();
  await expect(app.getByTestId("splash")).toHaveCount(0, { timeout: 3_000 });
});

test.describe("with reduced motion", () => {
  test.use({ reducedMotion: "reduce" });

  test("the first screen has no splash and the logo stands still", async ({ app }) => {
    await expect(nav(app)).toBeVisible();
    await expect(app.getByTestId("splash")).toHaveCount(0);
    await expect(app.locator(".sidebar .logo.is-animated")).toHaveCount(0);
  });
});

test("the footer tells the preview apart; every control has a name; focus is visible", async ({ app }) => {
  await expect(app.getByText("Chế độ trình duyệt (xem trước giao diện)")).toBeVisible();
  await expect(app.getByText("Không có cảnh báo.")).toBeVisible();
  const unnamed = await app.evaluate(() =>
    Array.from(document.querySelectorAll<HTMLElement>("a[href], button, input, select, [role=radio]"))
      .filter((el) => !(el.getAttribute("aria-label") || el.textContent?.trim() || el.getAttribute("title")))
      .map((el) => el.outerHTML.slice(0, 80)),
  );
  expect(unnamed).toEqual([]);
  await app.keyboard.press("Tab");
  const outline = await app.evaluate(() => {
    const el = document.activeElement as HTMLElement;
    const style = getComputedStyle(el);
    return { tag: el.tagName, width: style.outlineWidth, style: style.outlineStyle, color: style.outlineColor };
  });
  expect(outline).toEqual({ tag: "A", width: "2px", style: "solid", color: "rgb(31, 134, 165)" });
});

test("a record store that cannot be opened stops start-up with a clear message", async ({ page, preview }) => {
  // A folder where the database file belongs: the store cannot open it, and nothing is changed.
  mkdirSync(join(preview.dataDir, "korvane.db", "blocked"), { recursive: true });
  await page.goto(preview.address);
  await expect(page.getByRole("heading", { level: 1, name: "Korvane chưa khởi động được" })).toBeVisible();
  await expect(page.getByRole("alert")).toBeVisible();
  await expect(nav(page)).toHaveCount(0);
  await expect(page.getByRole("button", { name: "Thử lại" })).toBeVisible();
});

test("the vault line shows the vault's state and locks an open vault", async ({ page, preview }) => {
  await open(page, preview, "/");
  const footer = page.locator(".sidebar-footer");
  await expect(footer.getByRole("button", { name: "Chưa tạo kho bảo mật" })).toBeVisible();
  await rpc(preview, page, "init", { passphrase: "Hà Nội 2026" });
  const open_ = footer.getByRole("button", { name: "Kho đang mở · bấm để khóa" });
  await expect(open_).toBeVisible();
  await expect(open_).toHaveAttribute("title", "Khóa kho ngay");
  await open_.click();
  await expect(footer.getByRole("button", { name: "Kho đang khóa" })).toBeVisible();
  expect(await rpc(preview, page, "refreshState", {})).toBe("locked");
});
