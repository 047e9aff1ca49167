// The budget tab of a trip, used as a traveller would: the estimate in two spending styles, the
// tracking table seeded from it, an amount paid and a currency typed in lower case.
import type { Locator } from "@playwright/test";
import { formatBudgetRange, formatMoney } from "../shell/lib/money";
import { currencyOf, estimateHeading, parseAmount } from "../trips/screens/budgetLogic";
import { test, expect, rpc } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 60_000 });

/** The low end of a shown range ("76.500.000 ₫ – 138.800.000 ₫" → 76500000). */
async function lowEnd(total: Locator): Promise<number> {
  const text = (await total.textContent()) ?? "";
  return Number(text.split("–")[0].replace(/[^\d]/g, ""));
}

test("budget amounts are rounded for display and typed cells are read strictly", () => {
  const vnd = (amount: number) => formatMoney(amount, "VND");
  const usd = (amount: number) => formatMoney(amount, "USD");
  const ranges: [number, number, string, string][] = [
    [76537208, 138755512.5, "VND", `${vnd(76500000)} – ${vnd(138800000)}`],
    [1966216.2, 1966216.7, "VND", vnd(1966000)],
    [1234.5, 1234.5, "USD", usd(1234.5)],
    [123, 456, "USD", `${usd(120)} – ${usd(460)}`],
    [0.2, 1.1, "VND", vnd(0)],
  ];
  for (const [low, high, currency, shown] of ranges) expect(formatBudgetRange(low, high, currency)).toBe(shown);

  const typed: [string, number | null | undefined][] = [
    ["1000000", 1000000], [" 12,5 ", 12.5], ["", null], ["-1", undefined], ["nhiều", undefined], ["1.000.000", undefined],
  ];
  for (const [text, value] of typed) expect(parseAmount(text)).toBe(value);
  expect([currencyOf("usd"), currencyOf("  ")]).toEqual(["USD", "VND"]);
  expect(estimateHeading({ adults: 2, children: 0, days: 7 })).toBe("Ước tính (2 người lớn, 7 ngày)");
  expect(estimateHeading({ adults: 1, children: 2, days: 1 })).toBe("Ước tính (1 người lớn, 2 trẻ em, 1 ngày)");
});

test("a Japan trip for two: styles change the estimate, the table is seeded once and tracks what is paid", async ({
  page,
  preview,
}) => {
  const trip = await rpc<{ id: string }>(preview, "createTrip", {
    destinations: ["JPN"],
    depart_date: "2027-03-20",
    return_date: "2027-03-26",
    self: { display_name: "Tôi", passport_country: "VNM", residence_country: "VNM", age: 30 },
  });
  const saved = await rpc<{ ok: boolean }>(preview, "saveMember", {
    member: { trip_id: trip.id, display_name: "Lan", relation: "spouse", passport_country: "VNM", residence_country: "VNM", age: 28, held_documents: [] },
  });
  expect(saved.ok).toBe(true);
  await page.goto(`${preview.address}#/trips/${trip.id}/budget`);
  // The first drawing waits for the page, the trip and its estimate to load.
  await expect(page.getByRole("heading", { name: "Ước tính (2 người lớn, 7 ngày)" })).toBeVisible({ timeout: 15_000 });

  const summary = page.getByRole("region", { name: "Tổng ước tính (khoảng)" });
  const total = summary.getByText(/–/).first();
  await expect(total).toBeVisible();
  const balanced = await lowEnd(total);
  expect(balanced).toBeGreaterThan(0);
  await expect(page.getByRole("radio", { name: "Cân bằng" })).toHaveAttribute("aria-checked", "true");
  await page.getByRole("radio", { name: "Tiết kiệm" }).click();
  await expect.poll(() => lowEnd(total)).toBeLessThan(balanced);
  await expect(page.getByRole("region", { name: "Phí hành chính bắt buộc" }).getByText("Chính thức").first()).toBeVisible();

  const budget = await rpc<{ estimate: { groups: unknown[] } }>(preview, "tripBudget", { trip_id: trip.id, profile: "saving" });
  const table = page.getByRole("table");
  await page.getByRole("button", { name: "Lấy từ ước tính" }).click();
  await expect(table.locator("tbody").getByRole("row")).toHaveCount(budget.estimate.groups.length);
  await expect(page.getByRole("button", { name: "Lấy từ ước tính" })).toHaveCount(0);
  await expect(table.getByRole("textbox", { name: /^Khoản \(/ }).first()).toHaveValue("Phí hành chính bắt buộc");

  const paid = table.getByRole("textbox", { name: "Đã trả" }).first();
  await paid.fill("1000000");
  await paid.press("Tab");
  const footer = table.getByRole("row", { name: /Tổng \(quy đổi VND\)/ });
  await expect(footer).toContainText("1.000.000");

  // Not a number: nothing stored, the cell shows what is stored.
  await paid.fill("nhiều");
  await paid.press("Tab");
  await expect(paid).toHaveValue("1000000");

  const currency = table.getByRole("textbox", { name: "Tiền tệ" }).first();
  await currency.fill("usd");
  await currency.press("Tab");
  await expect(currency).toHaveValue("USD");
  await expect
    .poll(async () => (await rpc<{ currency: string; paid?: number }[]>(preview, "listBudgetLines", { trip_id: trip.id })).filter((l) => l.currency === "USD").map((l) => l.paid))
    .toEqual([1000000]);
  // 1,000,000 USD paid now counts 26,300,000,000 đồng.
  await expect(footer).toContainText("26.300.000.000");

  // An emptied amount is removed from the line.
  await paid.fill("");
  await paid.press("Tab");
  await expect
    .poll(async () => (await rpc<{ paid?: number }[]>(preview, "listBudgetLines", { trip_id: trip.id })).some((l) => "paid" in l))
    .toBe(false);

  const rows = table.locator("tbody").getByRole("row");
  await page.getByRole("button", { name: "Thêm dòng" }).click();
  await expect(rows).toHaveCount(budget.estimate.groups.length + 1);
  await expect(rows.last().getByRole("textbox", { name: /^Khoản \(/ })).toHaveValue("Khoản mới");
  await page.getByRole("button", { name: "Xóa dòng (Khoản mới)" }).click();
  await expect(rows).toHaveCount(budget.estimate.groups.length);
});
