// Trip share files as a user makes and opens them, and against an independent implementation of
// the format: Chromium's Web Crypto (PBKDF2 + AES-GCM) opens our file and builds one we import.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { test, expect, rpc, type Preview } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 90_000 });

const SENT =
  "Đã tạo tệp chuyến đi. Gửi tệp cho người thân, và báo mật khẩu qua một kênh khác (gọi điện, nhắn riêng).";
const PASSWORD = "mật khẩu đi Huế";

async function huéTrip(preview: Preview): Promise<string> {
  const trip = await rpc<{ id: string }>(preview, "createTrip", {
    title: "Đà Lạt & Huế",
    destinations: ["JPN"],
    depart_date: "2027-03-20",
    return_date: "2027-03-27",
    self: { display_name: "Lan", passport_country: "VNM", residence_country: "VNM", age: 34 },
  });
  return trip.id;
}

// Files of a test live in a folder of their own: the shared results folder is emptied by every
// Playwright run that starts meanwhile.
let folder = "";
test.beforeEach(() => {
  folder = mkdtempSync(join(tmpdir(), "korvane-share-"));
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

async function openTrips(page: Page, preview: Preview, path = "/trips"): Promise<void> {
  await page.goto(`${preview.address}#${path}`);
}

test("a trip is shared as a .krtrip file, refused with a wrong password and imported as a new trip", async ({ page, preview }) => {
  const id = await huéTrip(preview);
  await openTrips(page, preview, `/trips/${id}`);
  await page.getByRole("button", { name: "Chia sẻ tệp" }).click();
  const share = page.getByRole("dialog", { name: "Chia sẻ chuyến đi bằng tệp mã hóa" });
  await expect(share.getByRole("checkbox", { name: /Kèm thông tin cá nhân/ })).toBeChecked();
  await share.getByLabel("Mật khẩu cho tệp").fill("1234567");
  await share.getByLabel("Nhập lại mật khẩu").fill("1234567");
  await share.getByRole("button", { name: "Tạo tệp" }).click();
  await expect(share.getByText("Mật khẩu cần ít nhất 8 ký tự.")).toBeVisible();

  await share.getByLabel("Mật khẩu cho tệp").fill(PASSWORD);
  await share.getByLabel("Nhập lại mật khẩu").fill(PASSWORD);
  const messages: string[] = [];
  page.on("dialog", (dialog) => {
    messages.push(dialog.message());
    void dialog.accept();
  });
  const download = page.waitForEvent("download");
  await share.getByRole("button", { name: "Tạo tệp" }).click();
  await expect(share.getByRole("button", { name: "Đang mã hóa…" })).toBeDisabled();
  const file = await download;
  expect(file.suggestedFilename()).toBe("da-lat-hue.krtrip");
  await expect(share).toHaveCount(0);
  await expect.poll(() => messages).toEqual([SENT]);
  const path = join(folder, file.suggestedFilename());
  await file.saveAs(path);
  expect(JSON.parse(readFileSync(path, "utf8")).format).toBe("korvane.trip.v1");

  await openTrips(page, preview);
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Nhập từ tệp" }).click();
  await (await chooser).setFiles(path);
  const importer = page.getByRole("dialog", { name: "Nhập chuyến đi" });
  await expect(importer).toContainText(
    "Tệp da-lat-hue.krtrip sẽ được nhập thành một chuyến đi mới trên máy này; chuyến đi hiện có không bị thay đổi.",
  );
  const submit = importer.getByRole("button", { name: "Nhập chuyến đi" });
  await expect(submit).toBeDisabled();
  await importer.getByLabel("Mật khẩu của tệp").fill("sai mật khẩu");
  await importer.getByLabel("Mật khẩu của tệp").press("Enter");
  await expect(importer.getByText("Sai mật khẩu hoặc tệp đã bị thay đổi.")).toBeVisible();

  await importer.getByLabel("Mật khẩu của tệp").fill(PASSWORD);
  await submit.click();
  await expect(importer).toHaveCount(0);
  await expect(page).toHaveURL(/#\/trips\/[0-9a-f-]{36}$/);
  const newId = /#\/trips\/([0-9a-f-]{36})$/.exec(page.url())![1];
  expect(newId).not.toBe(id);
  await expect(page.getByRole("heading", { name: "Đà Lạt & Huế" })).toBeVisible();
  expect(await rpc<unknown[]>(preview, "listTrips")).toHaveLength(2);
});

test("a file over 20,000,000 bytes is refused unread", async ({ page, preview }) => {
  const path = join(folder, "lon.krtrip");
  writeFileSync(path, Buffer.alloc(20_000_001, 32));
  await openTrips(page, preview);
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Nhập từ tệp" }).click();
  await (await chooser).setFiles(path);
  await expect(page.getByText("Tệp quá lớn.")).toBeVisible();
  await expect(page.getByRole("dialog", { name: "Nhập chuyến đi" })).toHaveCount(0);
});

test("Chromium's Web Crypto opens our file and builds one our import opens", async ({ app, preview }) => {
  const id = await huéTrip(preview);
  const exported = await rpc<{ ok: boolean; text: string }>(preview, "exportTripFile", {
    trip_id: id,
    password: PASSWORD,
    confirm: PASSWORD,
    include_personal: true,
  });
  const opened = await app.evaluate(
    async ({ text, password }) => {
      const file = JSON.parse(text);
      const bytes = (b64: string) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const base = await crypto.subtle.importKey("raw", new TextEncoder().encode(password.normalize("NFKC")), "PBKDF2", false, [
        "deriveKey",
      ]);
      const key = await crypto.subtle.deriveKey(
        { name: "PBKDF2", hash: "SHA-256", salt: bytes(file.kdf.salt), iterations: file.kdf.iterations },
        base,
        { name: "AES-GCM", length: 256 },
        false,
        ["decrypt"],
      );
      const data = bytes(file.data);
      const plain = await crypto.subtle.decrypt({ name: "AES-GCM", iv: data.slice(0, 12), tagLength: 128 }, key, data.slice(12));
      return JSON.parse(new TextDecoder().decode(plain));
    },
    { text: exported.text, password: PASSWORD },
  );
  expect(opened.kind).toBe("korvane.trip.payload.v1");
  expect(opened.trip.title).toBe("Đà Lạt & Huế");
  expect(opened.members[0].age).toBe(34);

  // The sender types the password decomposed; the format's NFKC makes it the same key.
  const typed = PASSWORD.normalize("NFD");
  expect(typed).not.toBe(PASSWORD);
  const built = await app.evaluate(async ({ payload, password }) => {
    const b64 = (data: Uint8Array) => btoa(String.fromCharCode(...data));
    const salt = crypto.getRandomValues(new Uint8Array(16));
    const iv = crypto.getRandomValues(new Uint8Array(12));
    const base = await crypto.subtle.importKey("raw", new TextEncoder().encode(password.normalize("NFKC")), "PBKDF2", false, [
      "deriveKey",
    ]);
    const key = await crypto.subtle.deriveKey(
      { name: "PBKDF2", hash: "SHA-256", salt, iterations: 600000 },
      base,
      { name: "AES-GCM", length: 256 },
      false,
      ["encrypt"],
    );
    const sealed = new Uint8Array(await crypto.subtle.encrypt({ name: "AES-GCM", iv }, key, new TextEncoder().encode(JSON.stringify(payload))));
    const data = new Uint8Array(12 + sealed.length);
    data.set(iv);
    data.set(sealed, 12);
    return JSON.stringify({
      format: "korvane.trip.v1",
      created_at: new Date().toISOString(),
      kdf: { alg: "PBKDF2-SHA256", iterations: 600000, salt: b64(salt) },
      cipher: "AES-256-GCM",
      data: b64(data),
    });
  }, { payload: { ...opened, trip: { ...opened.trip, title: "Từ trình duyệt" } }, password: typed });
  const trip = await rpc<{ id: string; title: string }>(preview, "importTripFile", { text: built, password: typed });
  expect(trip.title).toBe("Từ trình duyệt");
  expect(trip.id).not.toBe(id);
  // The plain JSON export is no trip file.
  const json = await rpc<{ text: string }>(preview, "exportTripJson", { trip_id: id });
  await expect(rpc(preview, "importTripFile", { text: json.text, password: PASSWORD })).rejects.toThrow(
    "Tệp không phải tệp chuyến đi Korvane.",
  );
});
