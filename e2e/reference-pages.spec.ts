// The country list, a country page and a rule page as a traveller reads them, and how the rule
// page follows a signed data pack that no longer has the rule (throw-away key, trusted by this
// preview only). The drawing times of the list and of a full country page are reported, not
// asserted.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { Page } from "@playwright/test";
import { test, expect, rpc, type Preview } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 60_000 });

const THA_VISA = "THA.visa.vnm_ordinary_tourism";
const NOT_FOUND = "Không tìm thấy quy tắc.";

async function open(page: Page, preview: Preview, path: string): Promise<void> {
  await page.goto(`${preview.address}#${path}`);
}

const countryCard = (page: Page, iso3: string) => page.locator(`.country-card[data-iso3="${iso3}"]`);
const versions = (page: Page) => page.getByRole("list", { name: "Lịch sử phiên bản" }).getByRole("article");

/** Milliseconds from an in-app navigation to the moment `drawn` first holds in the page. */
async function drawingTime(page: Page, path: string, drawn: string): Promise<number> {
  return page.evaluate(
    ([target, test]) =>
      new Promise<number>((done) => {
        const start = performance.now();
        const check = () => (document.querySelectorAll(test).length > 0 ? done(performance.now() - start) : requestAnimationFrame(check));
        window.location.hash = target;
        requestAnimationFrame(check);
      }),
    [path, drawn] as const,
  );
}

test("the list shows every destination with the default traveller's verdict", async ({ page, preview }) => {
  await open(page, preview, "/countries");
  await expect(page.getByRole("heading", { name: "Quốc gia & vùng lãnh thổ", level: 1 })).toBeVisible();
  await expect(page.getByText("Hướng dẫn đầy đủ cho từng điểm đến, có sẵn offline.")).toBeVisible();
  await expect(page.locator(".country-card")).toHaveCount(50);

  const japan = countryCard(page, "JPN");
  await expect(japan.locator(".badge")).toHaveText("Cần visa");
  await expect(japan.locator(".badge")).toHaveClass(/tone-warn/);
  // Thailand's arrival card applies to everyone, so the free entry comes with a declaration.
  await expect(countryCard(page, "THA").locator(".badge")).toHaveText("Miễn visa, cần khai báo trước");
  await expect(countryCard(page, "THA").locator(".badge")).toHaveClass(/tone-ok/);
  await expect(countryCard(page, "AUT").locator(".country-card-region")).toHaveText(/ · Hướng dẫn cơ bản$/);
  await expect(japan.locator(".country-card-region")).not.toContainText("Hướng dẫn cơ bản");

  await japan.click();
  await expect(page.getByRole("heading", { name: "🇯🇵 Nhật Bản", level: 1 })).toBeVisible();
  await page.getByRole("link", { name: "← Quốc gia" }).click();
  await expect(page.locator(".country-card")).toHaveCount(50);
});

test("a full country page shows the verdict, documents, weather, customs, cities, laws and sources", async ({ page, preview }) => {
  await open(page, preview, "/countries/japan");
  await expect(page.getByRole("article", { name: "Nhật Bản: Cần visa" })).toBeVisible();
  const headings = page.locator(".reference-section-title");
  await expect(headings).toHaveText([
    "Giấy tờ",
    "Thời tiết",
    "Hải quan & thuốc",
    "Thành phố & điểm đến",
    "Luật & phong tục",
    "Nguồn chính thức",
  ]);
  await expect(page.getByText("Hướng dẫn cơ bản", { exact: false })).toHaveCount(0);
  // Read-only documents: no checkboxes, no progress.
  await expect(page.getByRole("heading", { name: "Yêu cầu chính thức" })).toBeVisible();
  await expect(page.getByRole("checkbox")).toHaveCount(0);
  await expect(page.getByRole("img", { name: /^Th4: .*, mùa đẹp$/ })).toBeVisible();

  const customs = page.locator(".customs-row").filter({ hasText: "Tiền mặt / ngoại tệ" });
  await expect(customs).toContainText("Trên 1.000.000 yên hoặc tương đương phải khai báo.");
  await expect(customs.locator(".badge")).toHaveText("Phải khai báo");

  const tokyo = page.getByRole("article").filter({ has: page.getByRole("heading", { name: "Tokyo" }) });
  await expect(tokyo.locator(".badge")).toHaveText("4 ngày");
  await expect(tokyo.getByRole("listitem").filter({ hasText: "Chùa Senso-ji" })).toHaveText(
    /^Chùa Senso-ji · ~0\s¥ — Ngôi chùa cổ nhất Tokyo ở Asakusa\.$/,
  );
  await expect(page.getByRole("listitem").filter({ hasText: "Luôn mang theo hộ chiếu" })).toContainText(
    "Luôn mang theo hộ chiếu — Người nước ngoài lưu trú ngắn hạn",
  );

  const mofa = page.getByRole("button", { name: /Bộ Ngoại giao Nhật Bản — Visa — Ministry of Foreign Affairs of Japan/ });
  await expect(mofa).toContainText("https://www.mofa.go.jp/j_info/visit/visa/index.html");
  await expect(mofa.locator(".source-tier")).toHaveText("A");
  await expect(mofa.locator(".source-tier")).toHaveAttribute("title", "Cơ quan nhà nước (quyết định)");
  // The preview opens web addresses in a new tab; catch the request there, without going online.
  await page.evaluate(() => {
    const opened: string[] = [];
    Object.assign(window, { opened });
    window.open = (url?: string | URL) => (opened.push(String(url)), null);
  });
  await mofa.click();
  await expect
    .poll(() => page.evaluate(() => (window as unknown as { opened: string[] }).opened))
    .toEqual(["https://www.mofa.go.jp/j_info/visit/visa/index.html"]);
});

test("a basic guide names its date and has no cities; an unknown slug finds nothing", async ({ page, preview }) => {
  await open(page, preview, "/countries/austria");
  await expect(
    page.getByText("Hướng dẫn cơ bản: thông tin nhập cảnh thiết yếu, cập nhật đến 08/10/2026.", { exact: true }),
  ).toBeVisible();
  await expect(page.getByRole("heading", { name: "Thành phố & điểm đến", level: 2 })).toBeVisible();
  await expect(page.locator(".city-card")).toHaveCount(0);

  await open(page, preview, "/countries/atlantis");
  await expect(page.getByText("Không tìm thấy quốc gia.", { exact: true })).toBeVisible();
});

test("a rule page lists every version newest first, the viewed one outlined, by plain or escaped id", async ({ page, preview }) => {
  for (const id of [THA_VISA, encodeURIComponent(THA_VISA).replace(/\./g, "%2E")]) {
    await open(page, preview, `/rules/${id}`);
    // As drawn, not only as stored: ids are case-sensitive, the eyebrow's capitals must not apply.
    await expect(page.locator("code.rule-id")).toHaveText(THA_VISA, { useInnerText: true });
    await expect(page.getByRole("heading", { name: "Miễn visa 30 ngày", level: 1 })).toBeVisible();
    await expect(page.getByRole("heading", { name: "Lịch sử phiên bản", level: 2 })).toBeVisible();
    const cards = versions(page);
    await expect(cards).toHaveCount(2);
    // Today lies after 15/09/2026 in this program's data: version 2 applies, version 1 has ended.
    await expect(cards.nth(0)).toHaveAccessibleName("v2");
    await expect(cards.nth(0)).toContainText("Đang hiệu lực");
    await expect(cards.nth(0)).toContainText("15/09/2026 – nay");
    await expect(cards.nth(0)).toHaveAttribute("aria-current", "true");
    await expect(cards.nth(1)).toHaveAccessibleName("v1");
    await expect(cards.nth(1)).toContainText("Hết hiệu lực");
    await expect(cards.nth(1)).toContainText("15/07/2024 – 14/09/2026");
    await expect(cards.nth(1)).not.toHaveAttribute("aria-current", "true");
    await expect(page.getByText("Thái Lan rút ngắn thời gian miễn thị thực đơn phương", { exact: false })).toBeVisible();
    const side = page.getByRole("complementary", { name: "Nguồn của quy tắc" });
    await expect(side.getByText("Phiên bản 2 · Hiệu lực 15/09/2026 – nay")).toBeVisible();
    await expect(side.getByRole("link", { name: "Báo thông tin sai" })).toHaveAttribute(
      "href",
      new RegExp(`/report\\?rule=${THA_VISA.replace(/\./g, "\\.")}$`),
    );
  }
});

test("a rule without reasoning shows its scope note alone", async ({ page, preview }) => {
  await open(page, preview, "/rules/IND.fee.etourist_30d_peak");
  await expect(page.locator(".rule-scope")).toHaveText(/^Chỉ một trong hai mức theo mùa được tính;/);
  await expect(page.locator(".rule-why")).toHaveCount(0);
});

test("ids that do not decode or name no rule find nothing", async ({ page, preview }) => {
  for (const id of ["%E0%A4%A", "THA.visa.none", "%00"]) {
    await open(page, preview, `/rules/${id}`);
    await expect(page.getByText(NOT_FOUND, { exact: true })).toBeVisible();
  }
});

test("the list and a full country page are drawn soon after navigation", async ({ page, preview }) => {
  await open(page, preview, "/");
  await expect(page.getByRole("link", { name: "Điểm đến" })).toBeVisible();
  const list = await drawingTime(page, "/countries", ".country-card");
  const country = await drawingTime(page, "/countries/japan", ".reference-section-title");
  test.info().annotations.push({ type: "drawn (ms)", description: `/countries ${list.toFixed(0)}, /countries/japan ${country.toFixed(0)}` });
  console.log(`drawn after navigation: /countries ${list.toFixed(0)} ms, /countries/japan ${country.toFixed(0)} ms`);
});

test.describe("after a data pack without the rule", () => {
  const work = mkdtempSync(join(tmpdir(), "korvane-e2e-reference-"));
  const tool = join(resolve(process.env.KORVANE_BUILD_DIR ?? "build"), "korvane-tool");
  const key = join(work, "publisher.pem");
  let publicKey = "";
  test.use({
    previewArgs: async ({}, use) => {
      publicKey = (JSON.parse(execFileSync(tool, ["keygen", "--out", key], { encoding: "utf8" })) as { public_key: string })
        .public_key;
      await use(["--trust-pack-key", publicKey]);
    },
  });
  test.afterAll(() => rmSync(work, { recursive: true, force: true }));

  // Thailand's adapter with both versions of the tourism visa rule taken out, signed as a newer pack.
  function packWithoutRule(): string {
    const adapters = join(work, "adapters");
    execFileSync("mkdir", ["-p", adapters]);
    const thailand = JSON.parse(readFileSync(resolve("data/adapters/tha.json"), "utf8")) as {
      entry_rules: { rule_id: string }[];
    };
    thailand.entry_rules = thailand.entry_rules.filter((rule) => !rule.rule_id.startsWith(THA_VISA));
    writeFileSync(join(adapters, "tha.json"), JSON.stringify(thailand));
    const file = join(work, "pack.json");
    execFileSync(tool, ["pack", "build", "--adapters", adapters, "--version", "2026.12.1", "--key", key, "--out", file], {
      stdio: "pipe",
    });
    return file;
  }

  test("an open rule page re-reads and finds nothing", async ({ page, preview }) => {
    await open(page, preview, `/rules/${THA_VISA}`);
    await expect(versions(page)).toHaveCount(2);
    const bytes_b64 = readFileSync(packWithoutRule()).toString("base64");
    const installed = await rpc<{ ok: boolean; message_vi: string }>(preview, "installPackFile", { bytes_b64 });
    expect(installed.ok, installed.message_vi).toBe(true);
    await expect(page.getByText(NOT_FOUND, { exact: true })).toBeVisible();
    await expect(versions(page)).toHaveCount(0);
  });
});
