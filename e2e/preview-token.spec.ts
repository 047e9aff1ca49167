// The preview's token stays with the preview: it leaves the address bar, survives a reload in the
// same tab, and no other server on 127.0.0.1 ever receives it.
import { createServer, type IncomingHttpHeaders } from "node:http";
import type { AddressInfo } from "node:net";
import { test, expect } from "./fixtures";

test("the token leaves the address bar and a reload still reaches the core", async ({ app, preview }) => {
  // The settings screen shows the data folder, which only the core can tell.
  await app.getByRole("navigation", { name: "Điều hướng" }).getByRole("link", { name: "Cài đặt & riêng tư" }).click();
  await expect(app.getByText(preview.dataDir, { exact: true })).toBeVisible();
  expect(app.url()).not.toContain(preview.token);
  expect(new URL(app.url()).search).toBe("");

  await app.reload();
  await expect(app.getByText(preview.dataDir, { exact: true })).toBeVisible();
  expect(app.url()).not.toContain(preview.token);
  expect(await app.context().cookies()).toEqual([]);
});

test("a route in the address keeps working once the token is gone", async ({ page, preview }) => {
  await page.goto(`${preview.address}#/tools/visa-checker`);
  const nav = page.getByRole("navigation", { name: "Điều hướng" });
  const entry = nav.getByRole("link", { name: "Kiểm tra visa" });
  await expect(entry).toHaveAttribute("aria-current", "page");
  expect(page.url()).toBe(`${preview.origin}/#/tools/visa-checker`);
});

test("another server on 127.0.0.1 receives no token", async ({ app, preview }) => {
  const seen: { url: string; headers: IncomingHttpHeaders }[] = [];
  const other = createServer((request, response) => {
    seen.push({ url: request.url ?? "", headers: request.headers });
    response.setHeader("Content-Type", "text/html; charset=utf-8");
    response.end("<!doctype html><title>Máy chủ khác</title><h1>Máy chủ khác</h1>");
  });
  await new Promise<void>((resolve) => other.listen(0, "127.0.0.1", resolve));
  try {
    // The overview's alerts come from the core: the page has used its token by now.
    await expect(app.getByText("Không có cảnh báo.")).toBeVisible();
    const { port } = other.address() as AddressInfo;
    await app.goto(`http://127.0.0.1:${port}/`);
    await expect(app.getByRole("heading", { name: "Máy chủ khác" })).toBeVisible();
    expect(seen.length).toBeGreaterThan(0);
    for (const request of seen) {
      expect(JSON.stringify(request)).not.toContain(preview.token);
      expect(request.headers.cookie).toBeUndefined();
    }
  } finally {
    await new Promise((resolve) => other.close(resolve));
  }
});

test("calls and event streams without the token are refused", async ({ app, preview }) => {
  const statuses = await app.evaluate(async () => {
    const rpc = await fetch("/rpc", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ id: 1, method: "app_paths", params: {} }),
    });
    const events = await fetch("/events");
    return [rpc.status, events.status];
  });
  expect(statuses).toEqual([403, 403]);
  expect(preview.token).not.toBe("");
});
