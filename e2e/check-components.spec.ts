// The check screens' display components: the rules they derive (stat tiles, "Hôm nay" marker,
// progress text) in node, and the components themselves mounted in the preview over real
// assessments from the core, some altered to show cases the shipped data does not have.
import type { APIRequestContext, Page } from "@playwright/test";
import {
  checklistProgress,
  statusDescription,
  todayMarkerIndex,
  validityText,
  verdictStats,
} from "../engine/screens/checkLogic";
import * as labels from "../engine/screens/labels";
import type { DestinationAssessment, Milestone, Provenance, Timeline, TripAssessment } from "../engine/screens/types";
import { test, expect, type Preview } from "./fixtures";
import { loadCheckHarness } from "./check-bundle";

const NOW = "2026-10-01T00:00:00.000Z";
const PROFILE = { passport_country: "VNM", residence_country: "VNM", trip_style: "independent", travel_date: "2026-12-20" };

async function rpc(request: APIRequestContext, preview: Preview, method: string, params: unknown = {}) {
  const response = await request.post(`${preview.origin}/rpc`, {
    headers: { "X-Korvane-Token": preview.token },
    data: { id: 1, method, params },
  });
  const answer = (await response.json()) as { result?: any; error?: { message: string } };
  if (answer.error) throw new Error(answer.error.message);
  return answer.result;
}

function assess(request: APIRequestContext, preview: Preview, destination: string): Promise<TripAssessment> {
  return rpc(request, preview, "assessTrip", { profile: { ...PROFILE, destination_country: destination }, now: NOW });
}

async function mountAssessment(page: Page, trip: TripAssessment) {
  await page.getByRole("navigation", { name: "Điều hướng" }).waitFor();
  await loadCheckHarness(page);
  await page.evaluate((t) => window.korvaneCheckHarness.mountAssessment(t), trip);
}

test.describe("derived texts", () => {
  const base = {
    routes: [],
    visa_summary: { visa_required: false },
    stay: { max_stay_days: 90, stay_window_days: 180 },
    documents: [],
    admin_cost: { official: [], service: [] },
  } as unknown as DestinationAssessment;

  test("stat tiles: suggested route, stay, documents, fees per currency", () => {
    const tiles = (d: Partial<DestinationAssessment>) => verdictStats({ ...base, ...d });
    // Visa-free without routes or government fees.
    expect(tiles({}).map((t) => [t.value, t.hint])).toEqual([
      ["Miễn visa", undefined],
      ["90 ngày", "trong 180 ngày"],
      ["0 bắt buộc", undefined],
      ["Không có phí chính phủ", undefined],
    ]);
    // A EUR government fee with a VND service fee: the EUR amount is the value, VND the hint.
    const fees = tiles({
      admin_cost: {
        official: [{ amount: 80, currency: "EUR" }, { amount: 10, currency: "EUR" }],
        service: [{ amount: 500000, currency: "VND" }],
      },
    })[3]!;
    expect(fees.value.replace(/\s/g, " ")).toBe("90 €");
    expect(fees.hint!.replace(/\s/g, " ")).toBe("+ phí dịch vụ 500.000 ₫");
    // Documents: required ones that apply, and conditional or maybe ones as the hint.
    const doc = (level: string, applies: string) => ({ applies, rule: { document: { level } } });
    const documents = [doc("required", "yes"), doc("required", "maybe"), doc("conditional", "yes"), doc("recommended", "yes")];
    expect(tiles({ documents } as unknown as DestinationAssessment)[2]).toMatchObject({ value: "1 bắt buộc", hint: "2 có điều kiện" });
    // A possible route only when none applies; without a visa-free summary and no route: "—".
    const route = (name: string, applicability: string) => ({ applicability, rule: { route: { name_vi: name, channel: "online" } } });
    const routes = [route("A", "not_applicable"), route("B", "possible"), route("C", "applicable")];
    expect(tiles({ routes } as unknown as DestinationAssessment)[0]).toMatchObject({ value: "C", hint: "Trực tuyến" });
    expect(tiles({ routes: routes.slice(0, 2) } as unknown as DestinationAssessment)[0]).toMatchObject({
      value: "B",
      hint: "Cần xác nhận điều kiện",
    });
    expect(tiles({ visa_summary: null })[0]!.value).toBe("—");
  });

  test("provenance texts: open-ended validity and a stale verified rule", () => {
    const provenance = {
      rule_id: "JPN.visa.x",
      version: 3,
      review_status: "verified",
      effective_review_status: "official_outdated_risk",
      valid_from: "2026-01-15",
      valid_until: null,
      sources: [],
    } as unknown as Provenance;
    expect(validityText(provenance)).toBe("Phiên bản 3 · Hiệu lực 15/01/2026 – nay");
    expect(validityText({ ...provenance, valid_until: "2026-12-31" })).toBe("Phiên bản 3 · Hiệu lực 15/01/2026 – 31/12/2026");
    expect(statusDescription(provenance)).toBe(
      "Nguồn chưa được kiểm tra lại đúng hạn hoặc tạm thời không truy cập được. (Trạng thái gốc: Đã xác minh.)",
    );
    expect(statusDescription({ ...provenance, effective_review_status: "verified" })).toBe(
      "Đã được người duyệt đối chiếu với nguồn chính thức.",
    );
  });

  test("the 'Hôm nay' marker and the checklist progress", () => {
    const at = (...statuses: Milestone["status"][]) => statuses.map((status) => ({ status }) as Milestone);
    const cases: [Milestone[], number][] = [
      [at("past", "due_soon", "upcoming"), 1],
      [at("past", "today", "upcoming"), -1], // never above a milestone that is today
      [at("past", "past"), -1], // nothing ahead
      [at("upcoming"), 0],
      [[], -1],
    ];
    for (const [milestones, index] of cases) expect(todayMarkerIndex(milestones)).toBe(index);

    const items = [{ key: "a" }, { key: "b" }] as never[];
    expect(checklistProgress(items, { a: true }).text).toBe("Đã xong 1/2 việc");
    expect(checklistProgress(items, { a: true, b: true }).text).toBe("Đã xong 2/2 việc · Sẵn sàng");
    expect(checklistProgress([], {}).text).toBe("Đã xong 0/0 việc");
  });
});

test("the labels are the core's vocabulary", async ({ preview, request }) => {
  const vocabulary = await rpc(request, preview, "vocabulary");
  const table = (list: { value: string; label_vi: string }[]) => Object.fromEntries(list.map((e) => [e.value, e.label_vi]));
  expect(table(vocabulary.visa_kinds)).toEqual(labels.VISA_KINDS);
  expect(table(vocabulary.entry_counts)).toEqual(labels.ENTRY_COUNTS);
  expect(table(vocabulary.channels)).toEqual(labels.CHANNELS);
  expect(table(vocabulary.tiers)).toEqual(labels.TIERS);
  expect(table(vocabulary.customs_items)).toEqual(labels.CUSTOMS_ITEMS);
  const withTone = (entries: Record<string, { label: string }>) =>
    Object.fromEntries(Object.entries(entries).map(([k, v]) => [k, v.label]));
  expect(table(vocabulary.document_levels)).toEqual(withTone(labels.DOCUMENT_LEVELS));
  expect(table(vocabulary.customs_statuses)).toEqual(withTone(labels.CUSTOMS_STATUSES));
  expect(table(vocabulary.review_statuses)).toEqual(withTone(labels.REVIEW_STATUSES));
  for (const status of vocabulary.review_statuses as { value: keyof typeof labels.REVIEW_STATUSES; description_vi: string }[])
    expect(labels.REVIEW_STATUSES[status.value].description).toBe(status.description_vi);
  for (const status of vocabulary.customs_statuses as { value: keyof typeof labels.CUSTOMS_STATUSES; tone: string }[])
    expect(labels.CUSTOMS_STATUSES[status.value].tone).toBe(status.tone);
});

test.describe("mounted in the preview", () => {
  test.use({ bypassCSP: true }); // the harness is injected as an inline script

  test("Japan: verdict card, routes, sources one click away", async ({ app, preview, request }) => {
    await mountAssessment(app, await assess(request, preview, "JPN"));
    const card = app.getByRole("article", { name: "Nhật Bản: Cần visa" });
    await expect(card.getByRole("heading", { name: "Cần visa" })).toBeVisible();
    await expect(card).toContainText("Nhật Bản · Tình trạng nhập cảnh");
    await expect(card).toContainText("Phí hành chính");
    await expect(card).toContainText("+ phí dịch vụ");
    await expect(card).toContainText("Hộ chiếu:");
    const jvac = app.getByRole("article", { name: /JVAC/ });
    await expect(jvac).toContainText("Phù hợp với bạn");
    await expect(jvac).toContainText("5–10 ngày làm việc");
    await expect(jvac).toContainText("Khung nộp hồ sơ");
    // The visa rule's sources open beneath the chip, with the rule page and the error report.
    const chip = card.getByRole("button", { name: /^Nguồn quy tắc visa · / });
    await expect(chip).toHaveAttribute("aria-expanded", "false");
    await chip.click();
    await expect(chip).toHaveAttribute("aria-expanded", "true");
    const history = card.getByRole("link", { name: "Lịch sử phiên bản quy tắc" });
    await expect(history).toHaveAttribute("href", /^#\/rules\/JPN\./);
    const report = card.getByRole("link", { name: "Báo thông tin sai" });
    await expect(report).toHaveAttribute("href", /^https:\/\/korvane\.example\/report\?rule=JPN\./);
    await expect(card.getByRole("link", { name: "Xem nguồn chính thức" }).first()).toHaveAttribute("href", /^https:\/\//);
    await expect(card).toContainText(/Hiệu lực \d\d\/\d\d\/\d{4} – /);
    // Sections in their order; the checklist has no ticks without a toggle.
    const titles = await app.locator(".check-section-title").allTextContents();
    const order = ["Visa & điều kiện nhập cảnh", "Lộ trình nộp hồ sơ", "Hộ chiếu & thời gian lưu trú", "Khai báo nhập cảnh"];
    expect(titles.filter((t) => order.includes(t))).toEqual(order);
    await expect(app.getByRole("checkbox")).toHaveCount(0);
  });

  test("a conflict shows the disagreeing sources before the visa section", async ({ app, preview, request }) => {
    const trip = await assess(request, preview, "JPN");
    const japan = trip.destinations[0]!;
    const route = japan.routes[0]!;
    japan.overall = "conflict";
    japan.visa.conflicting = [
      { rule: { ...route.rule, title_vi: "Nguồn thứ nhất" }, provenance: route.provenance },
      { rule: { ...route.rule, rule_id: "JPN.other", title_vi: "Nguồn thứ hai" }, provenance: route.provenance },
    ];
    await mountAssessment(app, trip);
    const titles = await app.locator(".check-section-title").allTextContents();
    expect(titles.indexOf("Các nguồn đang mâu thuẫn")).toBeGreaterThanOrEqual(0);
    expect(titles.indexOf("Các nguồn đang mâu thuẫn")).toBeLessThan(titles.indexOf("Visa & điều kiện nhập cảnh"));
    const conflict = app.getByRole("region", { name: "Các nguồn đang mâu thuẫn" });
    await expect(conflict).toContainText("Korvane không tự chọn giữa các nguồn chính thức.");
    await expect(conflict).toContainText("Nguồn thứ nhất");
    await expect(conflict).toContainText("Nguồn thứ hai");
    await expect(conflict.getByRole("button", { name: /^Nguồn · / })).toHaveCount(2);
  });

  test("a verified rule past its review date reads as possibly outdated", async ({ app, preview, request }) => {
    const trip = await assess(request, preview, "THA");
    const provenance = trip.destinations[0]!.visa.provenance!;
    provenance.review_status = "verified";
    provenance.effective_review_status = "official_outdated_risk";
    await mountAssessment(app, trip);
    const card = app.getByRole("article", { name: /^Thái Lan: / });
    await card.getByRole("button", { name: /^Nguồn quy tắc visa · Có thể đã cũ · / }).click();
    await expect(card).toContainText("(Trạng thái gốc: Đã xác minh.)");
    await expect(card.locator(".review-badge")).toHaveText("Có thể đã cũ");
  });

  test("ticking every checklist item says ready", async ({ app, preview, request }) => {
    const trip = await assess(request, preview, "THA");
    const items = trip.checklist.slice(0, 3);
    await app.getByRole("navigation", { name: "Điều hướng" }).waitFor();
    await loadCheckHarness(app);
    await app.evaluate((i) => window.korvaneCheckHarness.mountChecklist(i), items);
    const progress = app.locator(".checklist-progress-text");
    await expect(progress).toHaveText(`Đã xong 0/${items.length} việc`);
    for (const item of items) await app.getByRole("checkbox", { name: item.label_vi, exact: true }).check();
    await expect(progress).toHaveText(`Đã xong ${items.length}/${items.length} việc · Sẵn sàng`);
    await app.getByRole("checkbox", { name: items[0]!.label_vi, exact: true }).uncheck();
    await expect(progress).toHaveText(`Đã xong ${items.length - 1}/${items.length} việc`);
  });

  test("timeline: Japan planned on a tight date, today's marker", async ({ app, preview, request }) => {
    const plan = (now: string): Promise<Timeline> =>
      rpc(request, preview, "buildTimeline", { profile: { ...PROFILE, destination_country: "JPN" }, now });
    const timeline = await plan("2026-11-10T00:00:00.000Z");
    timeline.assumed_processing = true;
    await app.getByRole("navigation", { name: "Điều hướng" }).waitFor();
    await loadCheckHarness(app);
    await app.evaluate((t) => window.korvaneCheckHarness.mountTimeline(t), timeline);
    await expect(app.getByRole("alert").filter({ hasText: "Khá sát" })).toContainText("nên nộp hồ sơ trước 22/11/2026");
    await expect(app.getByRole("alert").filter({ hasText: "Thời gian xử lý là giả định" })).toBeVisible();
    const list = app.getByRole("list", { name: "Các mốc chuẩn bị" });
    const marker = list.getByRole("listitem", { name: "Hôm nay", exact: true });
    await expect(marker).toHaveCount(1);
    // The marker sits after the past milestones, right above the appointment two days ahead.
    await expect(app.locator(".timeline-today + li")).toContainText("12/11/2026");
    await expect(app.locator(".timeline-today + li")).toContainText("Sắp đến");
    await expect(app.locator("li:has(+ .timeline-today)")).toContainText("Đã qua");
    const appointment = list.getByRole("listitem").filter({ hasText: "Đặt lịch hẹn nộp hồ sơ" });
    await expect(appointment.getByRole("button", { name: /^Nguồn · / })).toHaveCount(0); // a recommendation, no rule
    await expect(list.getByRole("listitem").filter({ hasText: "Sớm nhất được nộp hồ sơ" }).getByRole("button", { name: /^Nguồn · / })).toHaveCount(1);
    // On the appointment day the milestone itself says "Hôm nay"; no marker above it.
    await app.evaluate((t) => window.korvaneCheckHarness.mountTimeline(t), await plan("2026-11-12T00:00:00.000Z"));
    await expect(marker).toHaveCount(0);
    await expect(appointment).toContainText("Hôm nay");
  });
});
