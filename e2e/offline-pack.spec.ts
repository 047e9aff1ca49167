// The offline trip pack: opened in real Chromium with every request refused, and exported from
// the trip's `pack` tab as a user would.
import { test, expect, rpc, type Preview } from "./fixtures";
import { REVIEW_STATUSES, VERDICTS } from "../engine/screens/labels";
import { BOOKING_KINDS, BOOKING_STATUSES } from "../trips/screens/BookingsTab";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 60_000 });

const HOSTILE = `<img src=x onerror=alert(1)> & "Huế"`;

async function packTrip(preview: Preview, title: string): Promise<string> {
  const trip = await rpc<{ id: string }>(preview, "createTrip", {
    title,
    destinations: ["JPN", "KOR"],
    depart_date: "2027-03-20",
    return_date: "2027-03-27",
    self: { display_name: "Lan", passport_country: "VNM", residence_country: "VNM", age: 34 },
  });
  return trip.id;
}

test("the pack shows a hostile title as text and works with the network refused", async ({ browser, preview }) => {
  const id = await packTrip(preview, HOSTILE);
  await rpc(preview, "saveBooking", {
    booking: { trip_id: id, kind: "hotel", title: "<b>Khách sạn</b>", status: "booked", member_ids: [] },
  });
  const { html } = await rpc<{ html: string }>(preview, "buildOfflinePack", { trip_id: id, include_doc_names: true });

  const context = await browser.newContext({ offline: true });
  const requests: string[] = [];
  await context.route("**", (route) => {
    requests.push(route.request().url());
    return route.abort();
  });
  const page = await context.newPage();
  const dialogs: string[] = [];
  const errors: string[] = [];
  page.on("dialog", (dialog) => {
    dialogs.push(dialog.message());
    void dialog.dismiss();
  });
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("request", (request) => requests.push(request.url()));
  await page.setContent(html, { waitUntil: "load" });

  await expect(page.getByRole("heading", { level: 1 })).toHaveText(HOSTILE);
  await expect(page).toHaveTitle(`${HOSTILE} — Gói chuyến đi Korvane`);
  await expect(page.getByRole("heading", { name: "Đặt chỗ" })).toBeVisible();
  await expect(page.getByRole("cell", { name: "<b>Khách sạn</b>" })).toBeVisible();
  await expect(page.getByRole("heading", { name: "Khẩn cấp" })).toBeVisible();
  await expect(page.getByRole("heading", { name: "Lịch trình" })).toHaveCount(0);
  await expect(page.getByRole("heading", { name: "Giấy tờ đã chuẩn bị" })).toHaveCount(0); // vault not open
  await expect(page.getByText("Tổng đài bảo hộ công dân Việt Nam: +84 981 84 84 84")).toBeVisible();
  await expect(page.locator("details")).toHaveCount(5);
  const guide = page.locator("details").first();
  const steps = guide.locator("ol");
  await expect(steps).toBeHidden();
  await guide.locator("summary").click();
  await expect(steps).toBeVisible();
  expect(await page.locator("script, img, link, iframe").count()).toBe(0);
  expect(dialogs).toEqual([]);
  expect(errors).toEqual([]);
  expect(requests).toEqual([]);
  await context.close();
});

test("the interface's verdict, review-status and booking labels are the pack's", async ({ preview }) => {
  const labels = await rpc<Record<string, { value: string; label_vi: string }[]>>(preview, "offlinePackLabels");
  const table = (list: { value: string; label_vi: string }[]) => Object.fromEntries(list.map((e) => [e.value, e.label_vi]));
  const plain = (entries: Record<string, { label: string }>) => Object.fromEntries(Object.entries(entries).map(([k, v]) => [k, v.label]));
  const listed = (entries: readonly { value: string; label: string }[]) => Object.fromEntries(entries.map((e) => [e.value, e.label]));
  expect(table(labels.verdicts)).toEqual(plain(VERDICTS));
  expect(table(labels.review_statuses)).toEqual(plain(REVIEW_STATUSES));
  expect(table(labels.booking_kinds)).toEqual(listed(BOOKING_KINDS));
  expect(table(labels.booking_statuses)).toEqual(listed(BOOKING_STATUSES));
});

test("the pack tab exports the HTML pack and the JSON copy", async ({ page, preview }) => {
  const id = await packTrip(preview, "Đà Lạt & Huế");
  await page.goto(`${preview.address}#/trips/${id}/pack`);
  await expect(page.getByRole("checkbox", { name: /Kèm danh sách tên giấy tờ/ })).not.toBeChecked();

  let download = page.waitForEvent("download");
  await page.getByRole("button", { name: "Xuất Gói chuyến đi (HTML)" }).click();
  expect((await download).suggestedFilename()).toBe("da-lat-hue-goi-chuyen-di.html");
  await expect(page.getByText("Đã xuất Gói chuyến đi. Mở tệp bằng trình duyệt bất kỳ — không cần mạng.")).toBeVisible();

  download = page.waitForEvent("download");
  await page.getByRole("button", { name: "Xuất JSON" }).click();
  expect((await download).suggestedFilename()).toBe("da-lat-hue.korvane.json");
  await expect(page.getByText("Đã xuất dữ liệu chuyến đi (JSON, không gồm giấy tờ).")).toBeVisible();
  await expect(page.getByText("Đã xuất Gói chuyến đi.", { exact: false })).toHaveCount(0);
});
