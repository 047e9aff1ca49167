// The home screen as a traveller sees it: countdown badges and readiness of upcoming trips, alerts
// read one by one and all at once, the offline status card following the vault, a load that
// settles, and the alerts a newly installed data pack raises (and an older pack does not).
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import type { Page } from "@playwright/test";
import { test, expect, rpc, type Preview } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 60_000 });

interface StoredTrip {
  id: string;
  title: string;
}
interface StoredAlert {
  id: string;
  title: string;
  read: boolean;
  kind: string;
}

const DAY_MS = 86_400_000;
/** The UTC date `n` days from today, as the core counts days. */
const day = (n: number) => new Date(Date.now() + n * DAY_MS).toISOString().slice(0, 10);

const trip = (title: string, depart: number | null, extra: Record<string, unknown> = {}) => ({
  title,
  destinations: ["JPN"],
  ...(depart === null ? {} : { depart_date: day(depart), return_date: day(depart + 7) }),
  self: { display_name: "Lan", passport_country: "VNM", residence_country: "VNM", age: 30 },
  ...extra,
});

const card = (page: Page, title: string) => page.getByRole("article", { name: title });
const alertsCard = (page: Page) => page.getByRole("region", { name: "Cảnh báo" });

/** Counts the page's dashboardData calls. */
function countCalls(page: Page, method: string): { count: number } {
  const seen = { count: 0 };
  page.on("request", (request) => {
    if (request.url().endsWith("/rpc") && request.postData()?.includes(`"method":"${method}"`)) seen.count += 1;
  });
  return seen;
}

test("upcoming trips show their countdown, readiness and next steps", async ({ page, preview }) => {
  for (const [title, depart] of [
    ["Đang đi", -1],
    ["Đi hôm nay", 0],
    ["Ngày mai", 1],
    ["Hai tuần", 14],
    ["Mười lăm ngày", 15],
    ["Tháng sau", 40],
  ] as const)
    await rpc<StoredTrip>(preview, "createTrip", trip(title, depart));
  await rpc<StoredTrip>(preview, "createTrip", trip("Chưa chọn ngày", null));
  await page.goto(preview.address);

  const badges: [string, string, string][] = [
    ["Đang đi", "Đang diễn ra", "tone-neutral"],
    ["Đi hôm nay", "Hôm nay", "tone-warn"],
    ["Ngày mai", "Còn 1 ngày", "tone-warn"],
    ["Hai tuần", "Còn 14 ngày", "tone-warn"],
    ["Mười lăm ngày", "Còn 15 ngày", "tone-brand"],
    ["Tháng sau", "Còn 40 ngày", "tone-brand"],
  ];
  for (const [title, text, tone] of badges) {
    const badge = card(page, title).locator(".badge");
    await expect(badge).toHaveText(text);
    await expect(badge).toHaveClass(new RegExp(tone));
  }
  const undated = card(page, "Chưa chọn ngày");
  await expect(undated.locator(".badge")).toHaveCount(0);
  await expect(undated.getByRole("group", { name: "Mốc sắp tới" })).toContainText("Chưa có mốc");

  const later = card(page, "Tháng sau");
  await expect(later.getByRole("link", { name: "Tháng sau" })).toBeVisible();
  await expect(later.getByText(/Nhật Bản · \d\d\/\d\d\/\d{4} – \d\d\/\d\d\/\d{4} · 1 người$/)).toBeVisible();
  await expect(later.getByText("Mức sẵn sàng (mục bắt buộc)")).toBeVisible();
  await expect(later.getByRole("progressbar", { name: "Mức sẵn sàng" })).toHaveAttribute("aria-valuenow", "0");
  await expect(later.getByText(/^• /).first()).toBeVisible();
  await expect(later.getByRole("group", { name: "Việc tiếp theo" })).not.toContainText("Đã xong các mục bắt buộc");
  await expect(later.getByRole("group", { name: "Mốc sắp tới" })).toContainText(/\d\d\/\d\d\/\d{4} — /);

  // A tick on the trip's overview moves the home screen's meter.
  await later.getByRole("link", { name: "Tháng sau" }).click();
  const box = page.locator(".trip-member .checklist-view").getByRole("checkbox").first();
  await box.click();
  await expect(box).toBeChecked();
  await page.getByRole("navigation", { name: "Điều hướng" }).getByRole("link", { name: "Tổng quan" }).click();
  await expect(card(page, "Tháng sau").getByRole("progressbar", { name: "Mức sẵn sàng" })).not.toHaveAttribute(
    "aria-valuenow",
    "0",
  );
});

test("with no trip the home screen offers to create one; the status card follows the vault", async ({ page, preview }) => {
  await page.goto(preview.address);
  await expect(page.getByText("Mức sẵn sàng, việc cần làm tiếp theo và cảnh báo cho các chuyến đi của bạn.")).toBeVisible();
  await expect(page.getByText("Chưa có chuyến đi sắp tới")).toBeVisible();
  await expect(page.getByRole("link", { name: "Tạo chuyến đi" })).toHaveAttribute("href", "#/trips?new=1");
  await expect(page.getByRole("link", { name: "Kiểm tra nhanh" })).toHaveAttribute("href", "#/tools/visa-checker");
  await expect(alertsCard(page).getByText("Không có cảnh báo.")).toBeVisible();

  const status = page.getByRole("region", { name: "Sẵn sàng offline" });
  await expect(status.getByText(/^Dữ liệu quy tắc \S+ cho \d+ quốc gia đã có trên máy\. Đi kèm bản cài đặt\.$/)).toBeVisible();
  await expect(status.getByRole("link", { name: "Chế độ khẩn cấp" })).toHaveAttribute("href", "#/emergency");
  await expect(status.getByText("Kho bảo mật: chưa tạo")).toBeVisible();
  await rpc(preview, "init", { passphrase: "hoa-sen-2026-xanh" });
  await expect(status.getByText("Kho bảo mật: đang mở")).toBeVisible();
  await rpc(preview, "lock");
  await expect(status.getByText("Kho bảo mật: đang khóa")).toBeVisible();
});

test("alerts are read one at a time or all at once, and the load settles", async ({ page, preview }) => {
  const nearby = await rpc<StoredTrip>(preview, "createTrip", trip("Sắp đi", 3));
  // A passport that runs out before the trip: a passport alert besides the deadlines.
  await rpc<StoredTrip>(preview, "createTrip", trip("Hộ chiếu", 20, { self: { display_name: "Minh", passport_country: "VNM", passport_expiry: day(10) } }));
  const calls = countCalls(page, "dashboardData");
  await page.goto(preview.address);

  const alerts = alertsCard(page);
  const items = alerts.getByRole("listitem");
  await expect(items.first()).toBeVisible();
  const stored = await rpc<StoredAlert[]>(preview, "listAlerts");
  expect(stored.length).toBeGreaterThan(2);
  expect(stored.some((a) => a.kind === "document" && a.title === "Hộ chiếu của Minh chưa đạt yêu cầu")).toBe(true);
  await expect(items).toHaveCount(Math.min(stored.length, 20));
  const unread = alerts.locator(".badge");
  await expect(unread).toHaveText(String(stored.length));
  await expect(alerts.getByRole("link", { name: "Mở chuyến đi →" }).first()).toHaveAttribute("href", /#\/trips\//);
  await expect(items.filter({ hasText: "Sắp đi: Khởi hành" }).getByRole("link", { name: "Mở chuyến đi →" })).toHaveAttribute(
    "href",
    `#/trips/${nearby.id}`,
  );
  // The first load stored the alerts (and reloads at most once on that change); the reload
  // stores nothing, so no further loads follow.
  expect(calls.count).toBeLessThanOrEqual(2);

  const first = items.filter({ hasText: "Sắp đi: Khởi hành" });
  await first.getByRole("button", { name: "Đã đọc" }).click();
  await expect(first).toHaveClass(/is-read/);
  await expect(first.getByRole("button", { name: "Đã đọc" })).toHaveCount(0);
  await expect(unread).toHaveText(String(stored.length - 1));
  const settled = calls.count;
  expect(settled).toBeLessThanOrEqual(3);

  await alerts.getByRole("button", { name: "Đã đọc" }).first().click();
  await expect(unread).toHaveCount(0);
  await expect(alerts.getByRole("button", { name: "Đã đọc" })).toHaveCount(0);
  expect((await rpc<StoredAlert[]>(preview, "listAlerts")).every((a) => a.read)).toBe(true);
  // Marking them all is one write: one reload, and that run stores nothing new.
  await expect.poll(() => calls.count).toBe(settled + 1);
});

test.describe("after a data pack", () => {
  const buildDir = resolve(process.env.KORVANE_BUILD_DIR ?? "build");
  const tool = join(buildDir, "korvane-tool");

  // The shipped adapters with Japan's tourist visa rule one version up, signed by `key`.
  function buildPack(work: string, key: string, version: string): string {
    const adapters = join(work, `adapters-${version}`);
    cpSync(resolve("data/adapters"), adapters, { recursive: true });
    const japan = join(adapters, "jpn.json");
    const doc = JSON.parse(readFileSync(japan, "utf8")) as { entry_rules: { rule_id: string; version: number }[] };
    for (const rule of doc.entry_rules) if (rule.rule_id === "JPN.visa.vnm_ordinary_tourism") rule.version += 1;
    writeFileSync(japan, JSON.stringify(doc, null, 2));
    const file = join(work, `korvane-${version}.json`);
    execFileSync(tool, ["pack", "build", "--adapters", adapters, "--version", version, "--key", key, "--out", file], { stdio: "pipe" });
    return file;
  }

  let work: string;
  let child: ChildProcess;
  let preview: Preview;
  let packs: { newer: string; older: string };

  test.beforeEach(async () => {
    work = mkdtempSync(join(tmpdir(), "korvane-e2e-dashboard-"));
    const key = join(work, "publisher.pem");
    const made = JSON.parse(execFileSync(tool, ["keygen", "--out", key], { encoding: "utf8" })) as { public_key: string };
    packs = { newer: buildPack(work, key, "2099.01.1"), older: buildPack(work, key, "2000.01.1") };
    const dataDir = join(work, "data");
    child = spawn(join(buildDir, "korvane-preview"), ["--data-dir", dataDir, "--port", "0", "--trust-pack-key", made.public_key], {
      stdio: ["ignore", "pipe", "inherit"],
    });
    const line = await new Promise<string>((resolveLine) => createInterface({ input: child.stdout! }).once("line", resolveLine));
    const match = /^Korvane preview: (http:\/\/127\.0\.0\.1:\d+)\/\?t=([0-9a-f]+)$/.exec(line)!;
    preview = { address: `${match[1]}/?t=${match[2]}`, origin: match[1], token: match[2], dataDir };
  });
  test.afterEach(() => {
    child.kill("SIGTERM");
    rmSync(work, { recursive: true, force: true });
  });

  async function importPack(page: Page, file: string) {
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Nhập gói từ tệp" }).click();
    await (await chooser).setFiles(file);
  }

  test("a newer pack raises one alert per affected trip; an older one is refused and raises none", async ({ page }) => {
    await rpc<StoredTrip>(preview, "createTrip", trip("Tokyo", 60));
    await rpc<StoredTrip>(preview, "createTrip", trip("Osaka", 90));
    await rpc<number>(preview, "generateAlerts"); // whatever is due already is stored
    await page.goto(`${preview.address}#/updates`);
    const message = page.locator(".updates-message");

    await importPack(page, packs.newer);
    await expect(message).toHaveText(/^Đã cài dữ liệu 2099\.01\.1 \(\d+ quốc gia\)\. Đã tạo 2 cảnh báo cho chuyến đi bị ảnh hưởng\.$/);
    const changes = (await rpc<StoredAlert[]>(preview, "listAlerts")).filter((a) => a.kind === "rule_change");
    expect(changes.map((a) => a.title).sort()).toEqual(["Quy định thay đổi: Osaka", "Quy định thay đổi: Tokyo"]);

    const runs = countCalls(page, "generateAlerts");
    const before = (await rpc<StoredAlert[]>(preview, "listAlerts")).length;
    await importPack(page, packs.older);
    await expect(message.getByRole("alert")).toHaveText(/^Dữ liệu hiện tại \(2099\.01\.1\) đã mới bằng hoặc hơn gói này \(2000\.01\.1\)\.$/);
    expect(runs.count).toBe(0);
    expect((await rpc<StoredAlert[]>(preview, "listAlerts")).length).toBe(before);
  });
});
