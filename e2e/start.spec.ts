import { test, expect } from "./fixtures";

test("the first screen is the overview; settings show the data folder the core reports", async ({ app, preview }) => {
  await expect(app).toHaveTitle("Korvane");
  await expect(app.getByRole("heading", { name: "Tổng quan", level: 1 })).toBeVisible();
  await expect(app.getByText("Chưa có chuyến đi sắp tới")).toBeVisible();
  await expect(app.getByText("Chế độ trình duyệt (xem trước giao diện)")).toBeVisible();
  await expect(app.getByRole("heading", { name: "Thư mục dữ liệu" })).toHaveCount(0);

  await app.getByRole("navigation", { name: "Điều hướng" }).getByRole("link", { name: "Cài đặt & riêng tư" }).click();
  await expect(app.getByRole("heading", { name: "Dữ liệu của bạn" })).toBeVisible();
  await expect(app.getByText(preview.dataDir, { exact: true })).toBeVisible();
});

test("the preview refuses calls without the token; the interface files need none", async ({ preview, request }) => {
  const page = await request.get(`${preview.origin}/`);
  expect(page.status()).toBe(200);
  expect(page.headers()["set-cookie"]).toBeUndefined();
  const rpc = await request.post(`${preview.origin}/rpc`, { data: { id: 1, method: "app_paths" } });
  expect(rpc.status()).toBe(403);
  const events = await request.get(`${preview.origin}/events`);
  expect(events.status()).toBe(403);
});
