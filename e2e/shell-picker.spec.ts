// The country picker over the world list the core builds.
import type { Page } from "@playwright/test";
import { test, expect } from "./fixtures";
import { loadHarness } from "./shell-bundle";

test.use({ bypassCSP: true }); // the harness is injected as an inline script

async function openPicker(page: Page, pinned: string[] = ["VNM"]) {
  await page.getByRole("navigation", { name: "Điều hướng" }).waitFor();
  await loadHarness(page);
  await page.evaluate((p) => window.korvaneHarness.mountPicker(p), pinned);
  const field = page.getByRole("button", { name: "Quốc gia" });
  await field.click();
  return {
    field,
    search: page.getByRole("combobox", { name: "Tìm quốc gia" }),
    list: page.getByRole("listbox"),
    rows: page.getByRole("option"),
  };
}

async function names(page: Page): Promise<string[]> {
  return page.getByRole("option").locator(".picker-name").allTextContents();
}

test("pinned countries come first, then the world in Vietnamese order", async ({ app }) => {
  const { rows, search } = await openPicker(app, ["VNM", "JPN", "XXX"]);
  await expect(search).toBeFocused();
  await expect(rows).toHaveCount(217);
  const all = await names(app);
  expect(all.slice(0, 4)).toEqual(["Việt Nam", "Nhật Bản", "Ả Rập Xê-út", "Afghanistan"]);
  expect(all.filter((name) => name === "Việt Nam")).toHaveLength(1);
  await expect(rows.nth(1)).toHaveClass(/is-last-pinned/);
  // Vietnamese collation: "Đ" after every "D…" and before "E…".
  const d = all.indexOf("Djibouti");
  const dan = all.indexOf("Đan Mạch");
  expect(d).toBeGreaterThan(2);
  expect(dan).toBeGreaterThan(d);
  expect(all.indexOf("Ecuador")).toBeGreaterThan(dan);
});

test("search folds Vietnamese, ranks prefixes over word starts and finds ISO3 codes", async ({ app }) => {
  const { search, rows } = await openPicker(app);
  await search.fill("viet");
  await expect(rows.first()).toHaveText(/Việt Nam/);
  await search.fill("vnm");
  await expect(rows.first()).toHaveText(/Việt Nam/);
  await search.fill("nam");
  const found = await names(app);
  const vietnam = found.indexOf("Việt Nam"); // "Nam" starts a word of it
  expect(found.indexOf("Nam Phi")).toBeLessThan(vietnam); // "Nam Phi" starts with it
  expect(found.indexOf("Namibia")).toBeLessThan(vietnam);
  expect(found.indexOf("Panama")).toBeGreaterThan(vietnam); // only contains it
  await search.fill("dan mach");
  await expect(rows).toHaveText([/Đan Mạch/]);
  await search.fill("zzzz");
  await expect(rows).toHaveCount(0);
  await expect(app.getByText("Không tìm thấy quốc gia")).toBeVisible();
  await app.getByRole("button", { name: "Xóa tìm kiếm" }).click();
  await expect(search).toHaveValue("");
  await expect(rows).toHaveCount(217);
});

test("arrow keys and Enter choose; Escape and a press outside close", async ({ app }) => {
  const { field, search, rows } = await openPicker(app);
  await search.fill("ha");
  await expect(rows.first()).toHaveAttribute("aria-selected", "true");
  await search.press("ArrowDown");
  await search.press("ArrowDown");
  await search.press("ArrowUp");
  await search.press("ArrowUp");
  await search.press("ArrowUp"); // stops at the first row
  await search.press("ArrowDown");
  const second = await rows.nth(1).locator(".picker-name").textContent();
  await expect(rows.nth(1)).toHaveAttribute("aria-selected", "true");
  await search.press("Enter");
  await expect(app.getByRole("listbox")).toHaveCount(0);
  await expect(field.locator(".picker-name")).toHaveText(second!);
  await expect(field).toBeFocused();
  const chosen = await app.getByTestId("picked").textContent();
  expect(chosen).toMatch(/^[A-Z]{3}$/);

  await field.click();
  await expect(search).toHaveValue(""); // choosing cleared the query
  await expect(app.locator(".picker-row.is-chosen .picker-name")).toHaveText(second!);
  await search.press("Escape");
  await expect(app.getByRole("listbox")).toHaveCount(0);
  await expect(field).toBeFocused();

  await field.click();
  await app.mouse.click(1200, 800); // a press far from the picker
  await expect(app.getByRole("listbox")).toHaveCount(0);
  await expect(app.getByTestId("picked")).toHaveText(chosen!);
});

test("a row can be chosen with the mouse", async ({ app }) => {
  const { field, search, rows } = await openPicker(app);
  await search.fill("han quoc");
  await rows.first().hover();
  await expect(rows.first()).toHaveAttribute("aria-selected", "true");
  await rows.first().click();
  await expect(field).toHaveText("🇰🇷Hàn Quốc");
  await expect(app.getByTestId("picked")).toHaveText("KOR");
});

test("Enter right after the last keystroke picks from what was typed, not the list on screen", async ({ app }) => {
  const { search } = await openPicker(app);
  // Typing and Enter in one task: the list cannot have re-rendered in between.
  await search.evaluate((input: HTMLInputElement) => {
    input.value = "chad";
    input.dispatchEvent(new Event("input", { bubbles: true }));
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
  });
  await expect(app.getByTestId("picked")).toHaveText("TCD");
});
