// The interface's date, money and file helpers, run in the browser. The date and money rules
// share one case table with the core (base/testdata/date_money_cases.json).
import { readFileSync } from "node:fs";
import { test, expect } from "./fixtures";
import { loadHarness } from "./shell-bundle";

interface Case {
  fn: string;
  args?: unknown[];
  now?: string;
  expect?: unknown;
  invalid?: boolean;
}

const table = JSON.parse(
  readFileSync(new URL("../base/testdata/date_money_cases.json", import.meta.url), "utf8"),
) as { reference_rates: unknown; cases: Case[] };

test.beforeEach(async ({ page }) => {
  await page.setContent('<!doctype html><html lang="vi"><body></body></html>');
  await loadHarness(page);
});

// A local-time slip shows only where the clock is not UTC+7, or where days are 23 or 25 hours.
for (const timezoneId of ["Asia/Ho_Chi_Minh", "Europe/Paris", "America/New_York"]) {
  test.describe(`in ${timezoneId}`, () => {
    test.use({ timezoneId });

    test("the helpers pass the case table shared with the core", async ({ page }) => {
      const results = await page.evaluate((cases: Case[]) => {
        const h = window.korvaneHarness as unknown as Record<string, (...args: unknown[]) => unknown>;
        return cases.map((c) => {
          const got = c.fn === "todayIso" ? h.todayIso!(Date.parse(c.now!)) : h[c.fn]!(...(c.args ?? []));
          // undefined does not survive the trip out of the page; it is "nothing", as null is.
          return { got: got === undefined ? null : got, nan: typeof got === "number" && Number.isNaN(got) };
        });
      }, table.cases);
      table.cases.forEach((c, i) => {
        const { got, nan } = results[i]!;
        const what = `${c.fn}(${JSON.stringify(c.args ?? c.now)})`;
        if (c.invalid) expect(got === "" || nan, `${what} must be refused, got ${JSON.stringify(got)}`).toBe(true);
        else if (typeof c.expect === "number") expect(got as number, what).toBeCloseTo(c.expect, 9);
        else expect(got, what).toEqual(c.expect);
      });
    });
  });
}

test("reference rates are the ones the core uses", async ({ page }) => {
  const rates = await page.evaluate(() => window.korvaneHarness.referenceRates);
  expect(rates).toEqual(table.reference_rates);
});

test("today follows the UTC calendar: 00:30 in Vietnam is still yesterday", async ({ page }) => {
  await page.clock.setFixedTime(new Date("2026-10-07T17:30:00.000Z"));
  expect(await page.evaluate(() => window.korvaneHarness.todayIso())).toBe("2026-10-07");
  await page.clock.setFixedTime(new Date("2026-10-08T00:00:00.000Z"));
  expect(await page.evaluate(() => window.korvaneHarness.todayIso())).toBe("2026-10-08");
});

test("money and time stamps are written the Vietnamese way", async ({ page }) => {
  const shown = await page.evaluate(() => {
    const h = window.korvaneHarness;
    return {
      usdCents: h.formatMoney(1234.5, "USD"),
      usdWhole: h.formatMoney(1234, "USD"),
      vnd: h.formatMoney(1234.5, "VND"),
      yen: h.formatMoney(980.4, "JPY"),
      unknown: h.formatMoney(1234.5, "ZZZZ"),
      rounded: h.formatVndRounded(1_234_567),
      stamp: h.formatDateTime("2026-10-08T09:15:00.000Z"),
      midnight: h.formatDateTime("2026-10-08T17:00:00.000Z"),
      emptyStamp: h.formatDateTime(""),
      notAStamp: h.formatDateTime("hôm qua"),
    };
  });
  expect(shown.usdCents).toMatch(/^1\.234,50\sUS\$$/);
  expect(shown.usdWhole).toMatch(/^1\.234\sUS\$$/);
  expect(shown.vnd).toMatch(/^1\.235\s₫$/);
  expect(shown.yen).toMatch(/^980\s(JP)?¥$/);
  expect(shown.unknown).toBe("1.234,50 ZZZZ");
  expect(shown.rounded).toMatch(/^1\.235\.000\s₫$/);
  expect(shown.stamp).toBe("16:15 08/10/2026");
  expect(shown.midnight).toBe("00:00 09/10/2026");
  expect(shown.emptyStamp).toBe("—");
  expect(shown.notAStamp).toBe("hôm qua");
});

test("file types and search folding", async ({ page }) => {
  const got = await page.evaluate(() => {
    const h = window.korvaneHarness;
    return {
      types: ["SCAN.JPG", "passport.jpeg", "ve.PDF", "note.txt", "anh.heic", "README", "hop-dong.docx", "a.b.png", "."].map(
        (name) => h.mediaTypeOf(name),
      ),
      folded: [h.foldForSearch("Đà Nẵng"), h.foldForSearch("  Việt Nam "), h.foldForSearch("CÔTE D’IVOIRE")],
    };
  });
  expect(got.types).toEqual([
    "image/jpeg",
    "image/jpeg",
    "application/pdf",
    "text/plain",
    "image/heic",
    "application/octet-stream",
    "application/octet-stream",
    "image/png",
    "application/octet-stream",
  ]);
  expect(got.folded).toEqual(["da nang", "  viet nam ", "cote d’ivoire"]);
});

test("a progress bar clamps its value and reports it rounded", async ({ page }) => {
  const bar = page.getByRole("progressbar", { name: "Tiến độ" });
  for (const [value, reported, width] of [
    [130, "100", "100%"],
    [-5, "0", "0%"],
    [42.6, "43", "42.6%"],
  ] as const) {
    await page.evaluate((v) => window.korvaneHarness.mountProgress(v), value);
    await expect(bar).toHaveAttribute("aria-valuenow", reported);
    expect(await bar.locator(".progress-fill").evaluate((el) => (el as HTMLElement).style.width)).toBe(width);
  }
});

test.describe("host bridge in the browser preview", () => {
  test("confirmation and message use the browser's own dialogs", async ({ page }) => {
    const seen: string[] = [];
    page.on("dialog", (dialog) => {
      seen.push(`${dialog.type()}:${dialog.message()}`);
      void (dialog.message().startsWith("Xóa") ? dialog.accept() : dialog.dismiss());
    });
    expect(await page.evaluate(() => window.korvaneHarness.confirmAction("Xóa chuyến đi?"))).toBe(true);
    expect(await page.evaluate(() => window.korvaneHarness.confirmAction("Rời trang?"))).toBe(false);
    await page.evaluate(() => window.korvaneHarness.showMessage("Đã lưu."));
    expect(seen).toEqual(["confirm:Xóa chuyến đi?", "confirm:Rời trang?", "alert:Đã lưu."]);
  });

  test("files are picked through a file chooser and saved as a download", async ({ page }) => {
    const chooser = page.waitForEvent("filechooser");
    const picked = page.evaluate(() =>
      window.korvaneHarness.pickFiles({ extensions: ["json", ".pdf"] }).then((files) =>
        files.map((f) => ({ name: f.name, mime: f.mime, text: new TextDecoder().decode(f.bytes) })),
      ),
    );
    const fileChooser = await chooser;
    expect(fileChooser.isMultiple()).toBe(true);
    expect(await fileChooser.element().getAttribute("accept")).toBe(".json,.pdf");
    await fileChooser.setFiles([
      { name: "goi.json", mimeType: "", buffer: Buffer.from('{"a":1}') },
      { name: "VE.PDF", mimeType: "application/pdf", buffer: Buffer.from("%PDF") },
    ]);
    expect(await picked).toEqual([
      { name: "goi.json", mime: "application/json", text: '{"a":1}' },
      { name: "VE.PDF", mime: "application/pdf", text: "%PDF" },
    ]);

    const download = page.waitForEvent("download");
    const saved = await page.evaluate(() =>
      window.korvaneHarness.saveFileAs("korvane-backup.json", new TextEncoder().encode("{}"), [
        { name: "JSON", extensions: ["json"] },
      ]),
    );
    expect(saved).toBe(true);
    const file = await download;
    expect(file.suggestedFilename()).toBe("korvane-backup.json");
  });

  test("only web addresses are opened outside", async ({ page }) => {
    for (const url of ["javascript:alert(1)", "file:///etc/passwd", "/learn/visa"]) {
      const error = await page.evaluate((u) => window.korvaneHarness.openExternal(u).then(() => "", (e: Error) => e.message), url);
      expect(error, url).toBe("only http and https addresses open externally");
    }
  });
});

test("inside the desktop host the wrappers call the native services with their wire parameters", async ({ page }) => {
  // A stand-in for the host's script-message bridge that answers like the native services.
  await page.evaluate(() => {
    const sent: unknown[] = [];
    const answers: Record<string, unknown> = {
      confirmAction: false,
      showMessage: null,
      openExternal: null,
      pickFiles: [{ name: "scan.jpg", mime: "image/jpeg", bytes_b64: "/9j/" }],
      saveFileAs: false,
    };
    (window as unknown as { sent: unknown[] }).sent = sent;
    (window as unknown as { webkit: unknown }).webkit = {
      messageHandlers: {
        rpc: {
          postMessage: async (text: string) => {
            const request = JSON.parse(text) as { id: number; method: string; params: unknown };
            sent.push({ method: request.method, params: request.params });
            return JSON.stringify({ id: request.id, result: answers[request.method] });
          },
        },
      },
    };
  });
  const results = await page.evaluate(async () => {
    const h = window.korvaneHarness;
    const files = await h.pickFiles({ multiple: false, title: "Chọn ảnh" });
    return [
      h.hostPresent(),
      await h.confirmAction("Xóa?"),
      await h.showMessage("Xong"),
      await h.openExternal("https://example.org/a"),
      files.map((f) => ({ name: f.name, mime: f.mime, bytes: Array.from(f.bytes) })),
      await h.saveFileAs("thu.txt", new Uint8Array([104, 105])),
    ];
  });
  expect(results).toEqual([true, false, undefined, undefined, [{ name: "scan.jpg", mime: "image/jpeg", bytes: [255, 216, 255] }], false]);
  expect(await page.evaluate(() => (window as unknown as { sent: unknown[] }).sent)).toEqual([
    { method: "pickFiles", params: { extensions: ["pdf", "jpg", "jpeg", "png", "webp", "txt"], multiple: false, title: "Chọn ảnh" } },
    { method: "confirmAction", params: { message: "Xóa?", title: "Xác nhận" } },
    { method: "showMessage", params: { message: "Xong", title: "Korvane" } },
    { method: "openExternal", params: { url: "https://example.org/a" } },
    { method: "saveFileAs", params: { default_name: "thu.txt", bytes_b64: "aGk=", filters: [] } },
  ]);
});

test("the desktop link context builds in-app paths and report addresses", async ({ page }) => {
  const [withSlash, withoutSlash] = await page.evaluate(() => [
    window.korvaneHarness.linkTargets("https://site.example/"),
    window.korvaneHarness.linkTargets("https://site.example"),
  ]);
  expect(withSlash).toEqual([
    "/rules/JPN.visa%2Fvnm%20ordinary%3Fx",
    "/countries/japan",
    "/learn/visa-basics",
    "/tools/compare",
    "https://site.example/report?rule=JPN.visa%261",
  ]);
  expect(withoutSlash).toEqual(withSlash);
});
