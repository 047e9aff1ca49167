// Trips as a traveller uses them: the list and the new-trip dialog, the trip screen's overview,
// visa and timeline tabs, and a trip made from the quick check.
import type { Locator, Page } from "@playwright/test";
import { test, expect, rpc, type Preview } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 60_000 });

interface StoredTrip {
  id: string;
  title: string;
}

const japanTrip = (extra: Record<string, unknown> = {}) => ({
  destinations: ["JPN"],
  depart_date: "2027-03-20",
  return_date: "2027-03-27",
  self: { display_name: "Lan", passport_country: "VNM", residence_country: "VNM", age: 30 },
  ...extra,
});

async function openTrip(page: Page, preview: Preview, id: string, tab = ""): Promise<void> {
  await page.goto(`${preview.address}#/trips/${id}${tab ? `/${tab}` : ""}`);
  await expect(page.getByRole("navigation", { name: "Mục chuyến đi" })).toBeVisible();
}

async function choose(scope: Locator, picker: string, query: string, option: RegExp): Promise<void> {
  await scope.getByRole("button", { name: picker, exact: true }).click();
  await scope.page().getByRole("combobox", { name: "Tìm quốc gia" }).fill(query);
  await scope.page().getByRole("listbox", { name: picker }).getByRole("option", { name: option }).first().click();
}

async function typeDate(field: Locator, text: string): Promise<void> {
  await field.getByRole("textbox", { name: "Ngày" }).click();
  await field.page().keyboard.type(text);
  await field.page().keyboard.press("Tab");
}

const meter = (page: Page) => page.getByRole("progressbar", { name: "Mức sẵn sàng" });

test("a trip is created in the dialog, archived, shown again and deleted", async ({ page, preview }) => {
  await page.goto(`${preview.address}#/trips`);
  await expect(page.getByText("Chưa có chuyến đi")).toBeVisible();
  await page.getByRole("button", { name: "Tạo chuyến đi đầu tiên" }).click();
  const dialog = page.getByRole("dialog", { name: "Chuyến đi mới" });
  await expect(dialog).toBeVisible();

  await dialog.getByRole("button", { name: "Tạo chuyến đi" }).click();
  await expect(dialog.getByText("Chọn ít nhất một điểm đến.")).toBeVisible();
  await choose(dialog, "Điểm đến", "jpn", /^Nhật Bản/);
  await typeDate(dialog.getByRole("group", { name: "Ngày đi" }), "20032027");
  await typeDate(dialog.getByRole("group", { name: "Ngày về" }), "19032027");
  await dialog.getByRole("button", { name: "Tạo chuyến đi" }).click();
  await expect(dialog.getByText("Ngày về phải sau ngày đi.")).toBeVisible();
  await expect(dialog.getByText("Chọn ít nhất một điểm đến.")).toHaveCount(0);

  await typeDate(dialog.getByRole("group", { name: "Ngày về" }), "27032027");
  await dialog.getByRole("button", { name: "Tạo chuyến đi" }).click();
  await expect(page.getByRole("heading", { name: "Nhật Bản", level: 1 })).toBeVisible();
  const tabs = page.getByRole("navigation", { name: "Mục chuyến đi" });
  await expect(tabs.getByRole("link", { name: "Tổng quan" })).toHaveAttribute("aria-current", "page");
  await expect(page.getByText("20/03/2027 – 27/03/2027 · 1 người")).toBeVisible();

  await page.goto(`${preview.address}#/trips`);
  const card = page.getByRole("article", { name: "Nhật Bản" });
  await expect(card).toContainText("20/03/2027 – 27/03/2027 · 1 người");
  await card.getByRole("button", { name: "Lưu trữ" }).click();
  await expect(card).toHaveCount(0);
  await expect(page.getByText("Chưa có chuyến đi")).toBeVisible();
  await page.getByRole("button", { name: "Hiện đã lưu trữ" }).click();
  await expect(card.getByText("Đã lưu trữ")).toBeVisible();
  await expect(page.getByRole("button", { name: "Ẩn đã lưu trữ" })).toBeVisible();

  const asked: string[] = [];
  page.once("dialog", (confirm) => {
    asked.push(confirm.message());
    void confirm.accept();
  });
  await card.getByRole("button", { name: "Xóa" }).click();
  await expect(page.getByText("Chưa có chuyến đi")).toBeVisible();
  expect(asked).toEqual([
    'Xóa vĩnh viễn chuyến đi "Nhật Bản" cùng thành viên, đặt chỗ, ngân sách, lịch trình và giấy tờ gắn với chuyến đi (nếu kho đang mở)? Không thể hoàn tác.',
  ]);
  expect(await rpc(preview, "listTrips")).toEqual([]);
});

test("/trips?new=1 opens the dialog and closing it leaves /trips", async ({ page, preview }) => {
  await page.goto(`${preview.address}#/trips?new=1`);
  const dialog = page.getByRole("dialog", { name: "Chuyến đi mới" });
  await expect(dialog).toBeVisible();
  await dialog.getByRole("button", { name: "Đóng" }).click();
  await expect(dialog).toHaveCount(0);
  await expect(page).toHaveURL(/#\/trips$/);
});

test("ticking a checklist item moves the readiness meter", async ({ page, preview }) => {
  const trip = await rpc<StoredTrip>(preview, "createTrip", japanTrip());
  await openTrip(page, preview, trip.id);
  await expect(meter(page)).toHaveAttribute("aria-valuenow", "0");
  const member = page.getByRole("region", { name: "Lan" });
  const official = member.locator(".checklist-view").getByRole("checkbox").first();
  await expect(official).toBeVisible();
  // Measured in the page: from the click to the meter's new value.
  const elapsed = await page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const bar = document.querySelector('[role="progressbar"][aria-label="Mức sẵn sàng"]')!;
        const box = document.querySelector<HTMLInputElement>(".trip-member .checklist-view input[type=checkbox]")!;
        const started = performance.now();
        new MutationObserver(() => resolve(performance.now() - started)).observe(bar, { attributeFilter: ["aria-valuenow"] });
        box.click();
      }),
  );
  test.info().annotations.push({ type: "tick → meter", description: `${Math.round(elapsed)} ms` });
  await expect(meter(page)).not.toHaveAttribute("aria-valuenow", "0");
  await expect(official).toBeChecked();
  await expect(member.getByText(/^1\/\d+ mục · \d+%$/)).toBeVisible();
});

test("a route through ICN is saved and reaches the transit stops", async ({ page, preview }) => {
  const trip = await rpc<StoredTrip>(preview, "createTrip", japanTrip());
  await openTrip(page, preview, trip.id, "visa");
  const editor = page.getByRole("region", { name: "Điểm quá cảnh" });
  await editor.getByRole("button", { name: "Thêm điểm quá cảnh" }).click();
  await editor.getByRole("combobox", { name: "Mã sân bay" }).fill("icnx");
  await expect(editor.getByRole("combobox", { name: "Mã sân bay" })).toHaveValue("ICN");
  await editor.getByRole("textbox", { name: "Nối chuyến (giờ)" }).fill("3");
  await editor.getByRole("textbox", { name: "Nối chuyến (giờ)" }).blur();
  await expect(page.locator(".transit-stops")).toHaveCount(0); // nothing stored yet
  await editor.getByRole("button", { name: "Lưu hành trình" }).click();
  await expect(page.locator(".transit-stop").getByRole("heading", { name: /^ICN/ })).toBeVisible();
  const stored = await rpc<{ route_segments: unknown[] }>(preview, "getTrip", { id: trip.id });
  expect(stored.route_segments).toEqual([{ via: "ICN", layover_hours: 3 }]);
});

test("the timeline tab exports the calendar file", async ({ page, preview }) => {
  const trip = await rpc<StoredTrip>(preview, "createTrip", japanTrip());
  await openTrip(page, preview, trip.id, "timeline");
  await expect(page.getByText(/^Mốc sắp tới hiện trong Tổng quan/)).toBeVisible();
  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: "Xuất vào lịch (.ics)" }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe("korvane-japan.ics");

  const undated = await rpc<StoredTrip>(preview, "createTrip", { ...japanTrip(), depart_date: "", return_date: "" });
  await openTrip(page, preview, undated.id, "timeline");
  await expect(page.getByText("Thêm ngày đi cho chuyến đi để lập lịch hồ sơ.")).toBeVisible();
});

test("the quick check turns its result into a trip", async ({ page, preview }) => {
  await page.goto(`${preview.address}#/tools/visa-checker`);
  await choose(page.getByRole("region", { name: "Chuyến đi của bạn" }), "Điểm đến", "jpn", /^Nhật Bản/);
  await page.getByRole("button", { name: "Tạo chuyến đi từ kết quả" }).click();
  await expect(page.getByRole("heading", { name: "Nhật Bản", level: 1 })).toBeVisible();
  await expect(page.getByRole("region", { name: "Tôi" })).toBeVisible();
  const trips = await rpc<StoredTrip[]>(preview, "listTrips");
  expect(trips.map((t) => t.title)).toEqual(["Nhật Bản"]);
});

test("an unknown trip and an unknown tab", async ({ page, preview }) => {
  await page.goto(`${preview.address}#/trips/no-such-trip`);
  await expect(page.getByText("Không tìm thấy chuyến đi.")).toBeVisible();
  const trip = await rpc<StoredTrip>(preview, "createTrip", japanTrip());
  await openTrip(page, preview, trip.id, "nowhere");
  await expect(page.locator(".trip-body")).toBeEmpty();
  await page.getByRole("navigation", { name: "Mục chuyến đi" }).getByRole("link", { name: "Giấy tờ" }).click();
  await expect(page.getByText("Giấy tờ chuyến đi nằm trong Kho bảo mật mã hóa. Mở khóa để xem và thêm.")).toBeVisible();
});
