// The packing and SIM tabs of the trip screen, used as a traveller would.
import type { Page } from "@playwright/test";
import { test, expect, rpc, type Preview } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 60_000 });

async function japanTrip(preview: Preview): Promise<string> {
  const trip = await rpc<{ id: string }>(preview, "createTrip", {
    destinations: ["JPN"],
    depart_date: "2027-01-10",
    return_date: "2027-01-21",
    self: { display_name: "Tôi", passport_country: "VNM", residence_country: "VNM", age: 30 },
  });
  return trip.id;
}

async function openTab(page: Page, preview: Preview, id: string, tab: string): Promise<void> {
  await page.goto(`${preview.address}#/trips/${id}/${tab}`);
  await expect(page.getByRole("navigation", { name: "Mục chuyến đi" })).toBeVisible();
}

test("a ticked passport survives a reload and the chips and toggles reshape the list", async ({ page, preview }) => {
  const id = await japanTrip(preview);
  await openTab(page, preview, id, "packing");
  await expect(page.getByText("Tháng 1 tại Nhật Bản: khoảng")).toBeVisible();
  await expect(page.getByText("Chuyến 12 ngày / 11 đêm.", { exact: false })).toBeVisible();
  await expect(page.getByRole("button", { name: "Thành phố" })).toHaveAttribute("aria-pressed", "true");

  const passport = page.getByRole("checkbox", { name: "Hộ chiếu (bản gốc)" });
  await expect(passport).not.toBeChecked();
  await passport.check();
  await expect.poll(async () => (await rpc<{ key: string; done: boolean }[]>(preview, "listMarks", { trip_id: id })).map((m) => [m.key, m.done])).toEqual([
    ["pack:documents:passport", true],
  ]);
  await page.reload();
  await expect(page.getByRole("checkbox", { name: "Hộ chiếu (bản gốc)" })).toBeChecked();

  const snowgear = page.getByRole("checkbox", { name: "Quần áo trượt tuyết / chống nước, kính chống chói" });
  await expect(snowgear).toHaveCount(0);
  await page.getByRole("button", { name: "Tuyết" }).click();
  await expect(snowgear).toBeVisible();
  await page.getByRole("checkbox", { name: "Mang thuốc cá nhân" }).check();
  await expect(page.getByText("Kiểm tra Medication Checker: một số thuốc cần giấy phép trước.")).toBeVisible();
  // Switching choices rebuilds the list but keeps the stored tick.
  await expect(page.getByRole("checkbox", { name: "Hộ chiếu (bản gốc)" })).toBeChecked();
});

test("a trip without members shows its list with boxes that cannot be ticked", async ({ page, preview }) => {
  const id = await japanTrip(preview);
  for (const member of await rpc<{ id: string }[]>(preview, "listMembers", { trip_id: id }))
    await rpc(preview, "removeRecord", { table: "members", id: member.id });
  await openTab(page, preview, id, "packing");
  await expect(page.getByRole("checkbox", { name: "Hộ chiếu (bản gốc)" })).toBeDisabled();
  await expect(page.getByText("Chuyến đi chưa có thành viên nên chưa thể đánh dấu hành lý.", { exact: false })).toBeVisible();
});

test("Japan's SIM tab lists the pocket wifi, the plugs and the money habits", async ({ page, preview }) => {
  const id = await japanTrip(preview);
  await openTab(page, preview, id, "sim");
  const japan = page.getByRole("region", { name: "Nhật Bản" });
  await expect(japan.getByText("POCKET WIFI", { exact: true })).toBeVisible();
  await expect(japan.getByText(/^~35\s?US\$$|^~35\s?USD$/)).toBeVisible();
  await expect(japan.getByText(/^Loại A, B · 100V .* · 50Hz$/)).toBeVisible();
  await expect(japan.getByText(/^Yên Nhật \(JPY\)\. /)).toBeVisible();
});
