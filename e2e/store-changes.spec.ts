// Writes through the core reach an open page as one "changes" event each; reads send none.
import { test, expect } from "./fixtures";

declare global {
  interface Window {
    __storeEvents?: string[];
  }
}

test("every stored write arrives in the page as one changes event", async ({ app, preview }) => {
  const answers = await app.evaluate(async (token) => {
    window.__storeEvents = [];
    const source = new EventSource(`/events?t=${encodeURIComponent(token)}`);
    source.onmessage = (message) => {
      if (JSON.parse(String(message.data)).event === "changes") window.__storeEvents?.push("changes");
    };
    await new Promise((resolve) => (source.onopen = resolve));
    const rpc = (method: string, params: Record<string, unknown>) =>
      fetch("/rpc", {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Korvane-Token": token },
        body: JSON.stringify({ id: 1, method, params }),
      }).then((response) => response.json());
    return [
      await rpc("getSettings", {}),
      await rpc("saveSettings", { settings: { ai_mode: "local" } }),
      await rpc("listMembers", { trip_id: "t1" }),
      await rpc("exportAllData", {}),
      await rpc("putRecord", { table: "members", record: { id: "m1", trip_id: "t1", display_name: "Lan" } }),
    ];
  }, preview.token);
  expect(answers.map((answer) => answer.error)).toEqual([undefined, undefined, undefined, undefined, undefined]);
  expect(answers[1].result.ai_mode).toBe("local");
  // Events arrive in order, so once the second write's event is here any event of the reads
  // in between would be too.
  await expect.poll(() => app.evaluate(() => window.__storeEvents?.length)).toBeGreaterThanOrEqual(2);
  await app.waitForTimeout(200);
  expect(await app.evaluate(() => window.__storeEvents?.length)).toBe(2);
});
