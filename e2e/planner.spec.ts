// The season and destination planner as a traveller uses it: where to go for a budget, four
// destinations side by side, the trip's weather tab; and the climate chart's geometry, read from
// the page.
import * as esbuild from "esbuild";
import type { Locator, Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { tmpdir } from "node:os";
import {
  climateColumns,
  COST_STYLES,
  DIFFICULTY_LEVELS,
  INTERESTS,
  keepLastChosen,
  nextMonth,
  plannerDays,
  RAIN_LEVELS,
  type ClimateMonth,
} from "../trips/screens/plannerLogic";
import { test, expect, rpc, type Preview } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 60_000 });

async function openTool(page: Page, preview: Preview, tool: string): Promise<void> {
  await page.goto(`${preview.address}#/tools/${tool}`);
  await expect(page.getByRole("link", { name: "Hải quan khi về VN" })).toBeVisible();
}

const card = (page: Page, country: string) => page.getByRole("article", { name: country, exact: true });

test("the filters' rules and labels are the core's", async ({ preview }) => {
  const cases: [string, number][] = [["", 2], ["abc", 2], ["1", 2], ["-4", 2], ["2", 2], ["7", 7], ["9.8", 9], ["61", 60]];
  for (const [text, days] of cases) expect(plannerDays(text), text).toBe(days);
  expect(nextMonth(new Date("2026-12-31T23:00:00Z"))).toBe(1);
  expect(nextMonth(new Date("2026-03-01T00:00:00Z"))).toBe(4);
  expect(keepLastChosen(["JPN", "KOR", "THA", "FRA", "SGP"])).toEqual(["KOR", "THA", "FRA", "SGP"]);

  type Labelled = { value: string; label_vi: string }[];
  const vocabulary = await rpc<{ interests: Labelled; cost_styles: Labelled; rain_levels: Labelled }>(preview, "vocabulary");
  const pairs = (list: Labelled) => list.map((e) => ({ value: e.value, label: e.label_vi }));
  expect(pairs(vocabulary.interests)).toEqual(INTERESTS);
  expect(pairs(vocabulary.cost_styles)).toEqual(COST_STYLES);
  expect(Object.fromEntries(vocabulary.rain_levels.map((e) => [e.value, e.label_vi]))).toEqual(RAIN_LEVELS);
  const levels = await rpc<{ level: number; label_vi: string; description_vi: string }[]>(preview, "difficultyLevels");
  expect(levels.map((l) => ({ level: l.level, label: l.label_vi, description: l.description_vi }))).toEqual(DIFFICULTY_LEVELS);
});

test("where-can-i-go with a budget of 20 million dims the costly places", async ({ page, preview }) => {
  await openTool(page, preview, "where-can-i-go");
  await expect(page.getByLabel("Tháng đi")).toHaveValue(String(nextMonth()));
  await expect(page.getByRole("article")).toHaveCount(50);
  await expect(page.getByText(/^Hộ chiếu phổ thông Việt Nam, cư trú tại Việt Nam\. .*Quy đổi theo tỷ giá tham khảo ngày/)).toBeVisible();
  await expect(card(page, "Hoa Kỳ (Mỹ)")).toContainText("Phù hợp");

  await page.getByLabel(/Ngân sách \/ người \(triệu VND\)/).fill("20");
  const usa = card(page, "Hoa Kỳ (Mỹ)");
  await expect(usa).toContainText("✕ Vượt ngân sách ước tính");
  await expect(usa).not.toContainText("Phù hợp");
  await expect(usa).toHaveCSS("opacity", "0.55");
  // Thailand fits (about 19.7 million), a basic guide has nothing to compare and is not failed.
  const thailand = card(page, "Thái Lan");
  await expect(thailand).toContainText("Trong ngân sách ước tính");
  await expect(thailand).toContainText(/Miễn visa, cần khai báo trước · ~[\d.]+\s₫ · -?\d+–-?\d+°C/);
  await expect(thailand).toHaveCSS("opacity", "1");
  const laos = card(page, "Lào");
  await expect(laos).toContainText("Chưa có dữ liệu chi phí để so ngân sách");
  await expect(laos).toContainText("chưa có dữ liệu chi phí");
  await expect(laos).not.toContainText("✕");
  // Matching destinations come first.
  await expect(page.getByRole("article").first()).toContainText("Phù hợp");
  await expect(page.getByRole("article").last()).not.toContainText("Phù hợp");

  // A day count below the input's minimum reads as 2.
  const days = page.getByLabel("Số ngày");
  await days.fill("1");
  await days.blur();
  await expect(days).toHaveValue("2");

  // How long the cards take to redraw after a filter change, measured in the page over five
  // months not asked before (reported, not asserted: the figure depends on the machine's load).
  const samples = await page.evaluate(async () => {
    const select = [...document.querySelectorAll("label")]
      .find((l) => l.textContent?.startsWith("Tháng đi"))!
      .querySelector("select")!;
    const cards = document.querySelector(".planner-cards")!;
    const times: number[] = [];
    for (const month of ["2", "4", "6", "8", "10"].filter((m) => m !== select.value).slice(0, 4)) {
      const changed = new Promise<void>((resolve) => {
        const observer = new MutationObserver(() => {
          observer.disconnect();
          resolve();
        });
        observer.observe(cards, { subtree: true, childList: true, characterData: true, attributes: true });
      });
      select.value = month;
      const start = performance.now();
      select.dispatchEvent(new Event("change", { bubbles: true }));
      await changed;
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      times.push(performance.now() - start);
    }
    return times;
  });
  const sorted = [...samples].sort((a, b) => a - b);
  const report = `median ${sorted[Math.floor(sorted.length / 2)]!.toFixed(1)} ms, samples ${samples.map((t) => t.toFixed(1)).join(", ")}`;
  test.info().annotations.push({ type: "where-can-i-go redraw", description: report });
  console.log(`where-can-i-go redraw after a filter change: ${report}`);
});

test("a fifth destination in compare drops the first chosen one", async ({ page, preview }) => {
  await openTool(page, preview, "compare");
  await expect(page.getByText("Chọn tối đa 4 điểm đến.")).toBeVisible();
  const chips = page.getByRole("group", { name: "Điểm đến" });
  const chip = (name: string) => chips.getByRole("button", { name });
  await expect(chip("🇯🇵 Nhật Bản")).toHaveAttribute("aria-pressed", "true");
  await expect(chip("🇰🇷 Hàn Quốc")).toHaveAttribute("aria-pressed", "true");
  const table = page.getByRole("table");
  await expect(table.getByRole("columnheader")).toHaveText(["Nhật Bản", "Hàn Quốc"].map((n) => new RegExp(`${n}$`)));

  for (const name of ["🇹🇭 Thái Lan", "🇫🇷 Pháp", "🇸🇬 Singapore"]) await chip(name).click();
  await expect(chip("🇯🇵 Nhật Bản")).toHaveAttribute("aria-pressed", "false");
  await expect(table.getByRole("columnheader")).toHaveText(["Hàn Quốc", "Thái Lan", "Pháp", "Singapore"].map((n) => new RegExp(`${n}$`)));
  const row = (label: string) => table.getByRole("row", { name: new RegExp(`^${label}`) }).getByRole("cell");
  const registration = "Miễn visa, cần khai báo trước";
  await expect(row("Visa")).toHaveText(["Phụ thuộc điều kiện", registration, "Cần visa", registration]);
  await expect(row("Bay từ Hà Nội / TP.HCM")).toHaveText(["4.5h / 5h", "2h / 1.5h", "13h / 13.5h", "3.5h / 2h"]);
  await expect(row("Ước tính 7 ngày/người \\(cân bằng\\)").nth(1)).toHaveText(/^\$[\d,]+$/);
  await expect(table.getByRole("row")).toHaveCount(15);
});

async function tripLeaving(preview: Preview, depart: string): Promise<string> {
  const trip = await rpc<{ id: string }>(preview, "createTrip", {
    destinations: ["JPN", "LAO", "ZZZ"],
    depart_date: depart,
    self: { display_name: "Tôi", passport_country: "VNM", residence_country: "VNM" },
  });
  return trip.id;
}

/** Where a column's bar sits in its track, as fractions of the track's height. */
async function barPlacement(column: Locator): Promise<{ top: number; height: number }> {
  const track = (await column.locator(".climate-track").boundingBox())!;
  const bar = (await column.locator(".climate-bar").boundingBox())!;
  return { top: (bar.y - track.y) / track.height, height: bar.height / track.height };
}

test("a trip leaving in August frames Th8 on the weather tab", async ({ page, preview }) => {
  const id = await tripLeaving(preview, "2027-08-10");
  await page.goto(`${preview.address}#/trips/${id}/weather`);
  await expect(page.getByRole("link", { name: "Thời tiết" })).toHaveAttribute("aria-current", "page");
  const japan = card(page, "Nhật Bản");
  await expect(page.getByRole("article")).toHaveCount(2); // ZZZ has no adapter
  await expect(japan).toContainText("Khí hậu trung bình theo tháng, để biết nên chuẩn bị gì. Không phải dự báo thời tiết.");
  await expect(japan).toContainText("Nhiệt độ trung bình thấp/cao (°C). Thanh xanh: mức mưa (đậm = mưa nhiều). Số liệu khí hậu tham khảo.");
  const august = japan.getByRole("img", { name: "Th8: 24–31°C, Mưa vừa" });
  await expect(august).toHaveAttribute("aria-current", "true");
  await expect(japan.locator("[aria-current]")).toHaveCount(1);
  const march = japan.getByRole("img", { name: "Th3: 5–14°C, Mưa vừa, mùa đẹp" });
  await expect(march).toContainText("Đẹp");
  await expect(march.locator(".climate-rain")).toHaveAttribute("title", "Mưa vừa");

  // Japan's year runs from 1° (January's low) to 31° (August's high): a span of 30 degrees.
  const top = await barPlacement(august);
  expect(top.top).toBeCloseTo(0, 2);
  expect(top.height).toBeCloseTo(7 / 30, 2);
  const spring = await barPlacement(march);
  expect(spring.top).toBeCloseTo(17 / 30, 2);
  expect(spring.height).toBeCloseTo(9 / 30, 2);
});

let harness: Promise<{ js: string; css: string }> | undefined;

async function mountChart(page: Page, climate: ClimateMonth[], width: number, highlight?: number, best?: number[]) {
  harness ??= esbuild
    .build({
      entryPoints: [fileURLToPath(new URL("./chart-harness.tsx", import.meta.url))],
      bundle: true,
      write: false,
      outdir: tmpdir(), // names the outputs; nothing is written
      format: "iife",
      target: ["es2022"],
      jsx: "automatic",
      jsxImportSource: "preact",
      logLevel: "silent",
    })
    .then((result) => ({
      js: result.outputFiles.find((file) => file.path.endsWith(".js"))!.text,
      css: result.outputFiles.find((file) => file.path.endsWith(".css"))?.text ?? "",
    }));
  const { js, css } = await harness;
  await page.getByRole("navigation", { name: "Điều hướng" }).waitFor();
  await page.addStyleTag({ content: css });
  await page.addScriptTag({ content: js });
  await page.waitForFunction(() => window.korvaneChartHarness !== undefined);
  await page.evaluate(([c, w, h, b]) => window.korvaneChartHarness.mountChart(c, w, h, b), [climate, width, highlight, best] as const);
}

const year = (temps: (m: number) => [number, number]): ClimateMonth[] =>
  Array.from({ length: 12 }, (_, i) => {
    const [min, max] = temps(i + 1);
    return { month: i + 1, temp_min_c: min, temp_max_c: max, rain: (["low", "medium", "high"] as const)[i % 3]! };
  });

test.describe("the chart on its own", () => {
  test.use({ bypassCSP: true }); // the harness is injected as an inline script

  test("a flat year draws twelve visible bars", async ({ app }) => {
    const flat = year(() => [20, 20]);
    expect(climateColumns(flat).every((c) => c.top === 0 && c.height === 6)).toBe(true);
    await mountChart(app, flat, 360);
    const columns = app.getByRole("img");
    await expect(columns).toHaveCount(12);
    for (const column of await columns.all()) {
      const bar = await barPlacement(column);
      expect(bar.height).toBeCloseTo(0.06, 2);
      expect(bar.top).toBeCloseTo(0, 2);
    }
    await expect(app.getByRole("img", { name: "Th1: 20–20°C, Ít mưa" })).toContainText("20°");
  });

  test("twelve columns of the widest numbers stay apart in a 360 px card", async ({ app }) => {
    await mountChart(app, year((m) => [-26 + m, 30 + m]), 360, 12, [10, 11, 12]);
    const columns = await app.getByRole("img").all();
    expect(columns).toHaveLength(12);
    const boxes = await Promise.all(columns.map((c) => c.boundingBox()));
    for (const [i, column] of columns.entries()) {
      const box = boxes[i]!;
      if (i > 0) expect(box.x).toBeGreaterThanOrEqual(boxes[i - 1]!.x + boxes[i - 1]!.width);
      // Every number and label lies inside its own column.
      for (const text of await column.locator(".climate-temp, .climate-month, .climate-best").all()) {
        const t = (await text.boundingBox())!;
        expect(t.x).toBeGreaterThanOrEqual(box.x - 0.5);
        expect(t.x + t.width).toBeLessThanOrEqual(box.x + box.width + 0.5);
      }
    }
    await expect(app.getByRole("img", { name: "Th12: -14–42°C, Mưa nhiều, mùa đẹp" })).toHaveAttribute("aria-current", "true");
  });
});
