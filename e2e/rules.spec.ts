// Rule data through the preview transport: the active set's information, lists and lookups, the
// vocabularies, and the frame's data line that shows where the rules come from.
import type { APIRequestContext } from "@playwright/test";
import { test, expect, type Preview } from "./fixtures";

async function rpc(request: APIRequestContext, preview: Preview, method: string, params: unknown = {}) {
  const response = await request.post(`${preview.origin}/rpc`, {
    headers: { "X-Korvane-Token": preview.token },
    data: { id: 1, method, params },
  });
  return (await response.json()) as { result?: any; error?: { message: string } };
}

test("the core serves the built-in rule set and its vocabularies", async ({ preview, request }) => {
  const call = (method: string, params: unknown = {}) => rpc(request, preview, method, params);
  const info = (await call("ruleInfo")).result;
  expect(info).toMatchObject({ source: "bundled", data_version: "2026.10.1", installed_at: null, pack_created_at: null });
  const list = (await call("listAdapters")).result as { iso3: string; name_vi: string }[];
  expect(list).toHaveLength(info.adapter_count);
  for (const item of list) {
    const adapter = (await call("getAdapter", { iso3: item.iso3 })).result;
    expect(adapter.country.name_vi).toBe(item.name_vi);
  }
  expect((await call("getAdapter", { iso3: "VNM" })).result).toBeNull();
  expect((await call("getAdapterBySlug", { slug: "TURKIYE" })).result).toBeNull();
  expect((await call("getRule", { rule_id: 42 })).error?.message).toContain("rule_id");
  const vocabulary = (await call("vocabulary")).result;
  expect(vocabulary.customs_items).toHaveLength(24);
  expect(vocabulary.visa_kinds[0]).toEqual({ value: "visa_free", label_vi: "Miễn visa", light_entry: true });
});

test("the frame's data line names the active rule data", async ({ app, preview, request }) => {
  const info = (await rpc(request, preview, "ruleInfo")).result;
  await expect(app.getByText(`Dữ liệu 2026.10.1 · đi kèm · ${info.adapter_count} nước`, { exact: true })).toBeVisible();
});
