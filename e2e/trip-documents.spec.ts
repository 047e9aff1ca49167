// The trip's documents tab, used as a traveller would: unlocking, adding a passport photo, a
// hotel booking and PDFs (text layer and scan), the review, the cards with their masked numbers,
// the cross-check findings, viewing, exporting, deleting, and leaving the tab mid-recognition.
// The number masking shares its case table with the core (documents/testdata/mask_number_cases.json).
import { readFileSync } from "node:fs";
import type { Page } from "@playwright/test";
import { maskNumber, parseDateList, parseNameList } from "../documents/screens/docFields";
import { hasTextLayer, isPdf, joinTextItems } from "../documents/screens/pdfReader";
import { test, expect, rpc, type Preview } from "./fixtures";

test.use({ reducedMotion: "reduce" });
test.describe.configure({ timeout: 120_000 });

const CODE = "Hà Nội 2026";
const fixture = (name: string) => new URL(`./testdata/documents/${name}`, import.meta.url).pathname;

interface VaultDocRecord {
  id: string;
  label: string;
  kind: string;
  member_id: string | null;
  fields: Record<string, unknown>;
}

async function twoMemberTrip(preview: Preview): Promise<{ id: string; self: string; lan: string }> {
  const trip = await rpc<{ id: string }>(preview, "createTrip", {
    title: "Nhật Bản tháng 3",
    destinations: ["JPN"],
    depart_date: "2027-03-09",
    return_date: "2027-03-16",
    self: { display_name: "Anna Maria Eriksson", passport_country: "VNM", residence_country: "VNM", age: 40 },
  });
  await rpc(preview, "saveMember", {
    member: { trip_id: trip.id, display_name: "Lan", relation: "spouse", passport_country: "VNM", residence_country: "VNM", age: 38, held_documents: [] },
  });
  const members = await rpc<{ id: string; display_name: string }[]>(preview, "listMembers", { trip_id: trip.id });
  return { id: trip.id, self: members[0]!.id, lan: members.find((m) => m.display_name === "Lan")!.id };
}

/** A created, locked vault: the traveller unlocks it in the tab. */
async function lockedVault(preview: Preview): Promise<void> {
  await rpc(preview, "init", { passphrase: CODE });
  await rpc(preview, "lock");
}

async function openDocumentsTab(page: Page, preview: Preview, tripId: string): Promise<void> {
  await page.goto(`${preview.address}#/trips/${tripId}/documents`);
  await expect(page.getByRole("link", { name: "Giấy tờ", exact: true })).toHaveAttribute("aria-current", "page");
}

async function unlock(page: Page): Promise<void> {
  await expect(page.getByText("Giấy tờ chuyến đi nằm trong Kho bảo mật mã hóa. Mở khóa để xem và thêm.")).toBeVisible();
  await page.getByLabel("Mã PIN hoặc mật khẩu", { exact: true }).fill(CODE);
  await page.getByRole("button", { name: "Mở khóa", exact: true }).click();
}

async function addFiles(page: Page, names: string[]): Promise<void> {
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Thêm giấy tờ" }).click();
  await (await chooser).setFiles(names.map(fixture));
}

const docs = (preview: Preview, tripId: string) => rpc<VaultDocRecord[]>(preview, "docs", { trip_id: tripId });

test("a passport photo and a hotel booking are reviewed, stored with the member, masked and cross-checked", async ({ page, preview }) => {
  const trip = await twoMemberTrip(preview);
  await lockedVault(preview);
  await openDocumentsTab(page, preview, trip.id);
  await unlock(page);
  await expect(page.getByText("Chưa có giấy tờ cho chuyến đi này")).toBeVisible();

  await addFiles(page, ["passport.png", "hotel.txt"]);
  const review = page.getByRole("dialog", { name: "Xác nhận giấy tờ (còn 2)" });
  await expect(review).toBeVisible({ timeout: 60_000 });
  await expect(page.getByRole("button", { name: "Thêm giấy tờ" })).toBeEnabled();
  await expect(review.getByText(/^passport\.png · /)).toBeVisible();
  await expect(review.getByText("Đọc MRZ thành công — check digit hợp lệ")).toBeVisible();
  await expect(review.getByLabel("Loại giấy tờ")).toHaveValue("passport");
  await expect(review.getByLabel("Số hộ chiếu")).toHaveValue("L898902C3");
  await expect(review.getByLabel("Của thành viên")).toHaveValue(trip.self);
  await expect(review.getByLabel("Tên hiển thị")).toHaveValue("Hộ chiếu — passport.png");
  await expect(review.getByText(/chỉ lưu trên máy này \(giấy tờ nhạy cảm\)\.$/)).toBeVisible();

  // A kind change recomputes the fields from the text: the typed name is gone, the MRZ stays.
  const name = review.getByLabel("Họ tên (như trên hộ chiếu)");
  const readName = await name.inputValue();
  await name.fill("Tên gõ tay");
  await review.getByLabel("Loại giấy tờ").selectOption({ label: "Khác" });
  await expect(review.getByLabel("Số hộ chiếu")).toHaveCount(0);
  await expect(review.getByText("Đọc MRZ thành công — check digit hợp lệ")).toBeVisible();
  await expect(review.getByText(/chỉ lưu trên máy này\.$/)).toBeVisible();
  await review.getByLabel("Loại giấy tờ").selectOption({ label: "Hộ chiếu" });
  await expect(name).toHaveValue(readName);
  await review.getByRole("button", { name: "Lưu vào kho" }).click();

  const hotel = page.getByRole("dialog", { name: "Xác nhận giấy tờ", exact: true });
  await expect(hotel.getByText(/^hotel\.txt · /)).toBeVisible();
  await expect(hotel.getByLabel("Loại giấy tờ")).toHaveValue("hotel_booking");
  await expect(hotel.getByRole("group", { name: "Nhận phòng" }).getByRole("textbox", { name: "Ngày" })).toHaveValue("10");
  await expect(hotel.getByRole("alert")).toHaveCount(0); // no MRZ, no MRZ alert
  await hotel.getByLabel("Của thành viên").selectOption({ label: "Lan" });
  await hotel.getByRole("button", { name: "Lưu vào kho" }).click();
  await expect(page.getByRole("dialog")).toHaveCount(0);

  const stored = await docs(preview, trip.id);
  expect(stored.map((d) => [d.kind, d.member_id])).toEqual([
    ["passport", trip.self],
    ["hotel_booking", trip.lan],
  ]);
  expect(stored[0]!.fields.full_name).toBe(readName);

  const passportCard = page.locator(".doc-card", { hasText: "Hộ chiếu — passport.png" });
  await expect(passportCard.getByText("Số: ••••••2C3")).toBeVisible();
  await expect(passportCard.getByText("L898902C3")).toHaveCount(0);
  await expect(passportCard.getByText("MRZ: hợp lệ")).toBeVisible();
  await expect(passportCard.getByText("Hết hạn: 15/04/2012")).toBeVisible();
  await expect(passportCard.getByText(/^Anna Maria Eriksson · \d+ KB$/)).toBeVisible();
  await expect(passportCard.getByText("Nhạy cảm")).toBeVisible();
  const hotelCard = page.locator(".doc-card", { hasText: "hotel.txt" });
  await expect(hotelCard.getByText("Lan · 0 KB")).toBeVisible();
  await expect(hotelCard.getByText("Nhận phòng: 10/03/2027")).toBeVisible();
  // A text file is shown as its text (as a picture it would be a broken image).
  await hotelCard.getByRole("button", { name: "Xem" }).click();
  await expect(page.getByRole("dialog", { name: "Đặt phòng khách sạn — hotel.txt" }).getByText(/Check-out: 2027-03-15/)).toBeVisible();
  await page.keyboard.press("Escape");

  // Both members have documents, so each group of findings carries the member's name.
  const findings = await rpc<{ display_name: string; findings: { message_vi: string }[] }[]>(preview, "tripDocumentFindings", { trip_id: trip.id });
  expect(findings.flatMap((m) => m.findings).length).toBeGreaterThan(0); // the specimen passport expired in 2012
  const panel = page.locator(".trip-docs-findings");
  await expect(panel.getByRole("heading", { name: "Kiểm tra khớp giấy tờ" })).toBeVisible();
  for (const member of findings) {
    await expect(panel.getByRole("heading", { name: member.display_name })).toBeVisible();
    for (const finding of member.findings) await expect(panel.getByText(finding.message_vi, { exact: true })).toBeVisible();
  }

  // The vault page lists them under the trip's title.
  await page.getByRole("link", { name: "Kho bảo mật" }).click();
  await expect(page.getByText("2 giấy tờ đã mã hóa")).toBeVisible();
  await expect(page.getByText(/^Nhật Bản tháng 3 · \d+ KB · /)).toHaveCount(2);
});

test("PDFs are read in the interface, a scan through recognition; documents are viewed, exported and deleted", async ({ page, preview }) => {
  const trip = await twoMemberTrip(preview);
  await lockedVault(preview);
  await openDocumentsTab(page, preview, trip.id);
  await unlock(page);
  page.on("dialog", (dialog) => void dialog.accept());

  await addFiles(page, ["insurance.pdf", "hotel-scan.pdf"]);
  const first = page.getByRole("dialog", { name: "Xác nhận giấy tờ (còn 2)" });
  await expect(first).toBeVisible({ timeout: 60_000 });
  await expect(first.getByLabel("Loại giấy tờ")).toHaveValue("insurance");
  await expect(first.getByRole("group", { name: "Bảo hiểm đến" }).getByRole("textbox", { name: "Ngày" })).toHaveValue("31");
  await first.getByLabel("Của thành viên").selectOption({ label: "Lan" });
  await first.getByRole("button", { name: "Lưu vào kho" }).click();
  const scan = page.getByRole("dialog", { name: "Xác nhận giấy tờ", exact: true });
  await expect(scan.getByLabel("Loại giấy tờ")).toHaveValue("hotel_booking");
  await expect(scan.getByRole("group", { name: "Trả phòng" }).getByRole("textbox", { name: "Ngày" })).toHaveValue("15");
  await scan.getByRole("button", { name: "Bỏ qua" }).click();
  await expect(page.getByRole("dialog")).toHaveCount(0);
  const insurance = await docs(preview, trip.id);
  expect(insurance.map((d) => d.kind)).toEqual(["insurance"]);
  // The PDF's printed lines stay lines: the insured name does not run on into "Period of cover".
  expect(insurance[0]!.fields.passenger_names).toEqual(["ANNA MARIA ERIKSSON"]);

  // An image stored meanwhile (any vault change redraws the tab).
  const png = readFileSync(fixture("passport.png"));
  await rpc(preview, "addDoc", {
    bytes_b64: png.toString("base64"),
    meta: { trip_id: trip.id, member_id: null, kind: "photo", label: "Ảnh hộ chiếu", file_name: "passport.png", mime: "image/png", fields: {}, text: "", confirmed: true },
  });
  const photoCard = page.locator(".doc-card", { hasText: "Ảnh hộ chiếu" });
  await expect(photoCard.getByText("Chung · 14 KB", { exact: true })).toBeVisible();

  await page.locator(".doc-card", { hasText: "insurance.pdf" }).getByRole("button", { name: "Xem" }).click();
  let viewer = page.getByRole("dialog", { name: "Bảo hiểm du lịch — insurance.pdf" });
  await expect(viewer.getByRole("img", { name: "Trang 1" })).toBeVisible({ timeout: 20_000 }); // pdf.js starts its worker on first use
  await viewer.getByRole("button", { name: "Đóng" }).click();

  await photoCard.getByRole("button", { name: "Xem" }).click();
  viewer = page.getByRole("dialog", { name: "Ảnh hộ chiếu" });
  const image = viewer.getByRole("img", { name: "Ảnh hộ chiếu" });
  await expect(image).toBeVisible();
  expect(await image.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(1000);
  await page.keyboard.press("Escape");
  await expect(viewer).toHaveCount(0);

  const download = page.waitForEvent("download");
  await photoCard.getByRole("button", { name: "Xuất" }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe("passport.png");
  expect(readFileSync(await file.path())).toEqual(png);

  await photoCard.getByRole("button", { name: "Xóa" }).click();
  await expect(photoCard).toHaveCount(0);
  expect((await docs(preview, trip.id)).map((d) => d.label)).toEqual(["Bảo hiểm du lịch — insurance.pdf"]);
});

test("leaving the tab mid-recognition stores nothing and leaves the recogniser free", async ({ page, preview }) => {
  const trip = await twoMemberTrip(preview);
  await rpc(preview, "init", { passphrase: CODE });
  await openDocumentsTab(page, preview, trip.id);
  await addFiles(page, ["passport.png"]);
  await expect(page.getByText(/^(Đang xử lý passport\.png…|passport\.png: .+)$/)).toBeVisible();
  await expect(page.getByRole("button", { name: "Thêm giấy tờ" })).toBeDisabled();
  const cancel = page.waitForRequest((request) => request.url().endsWith("/rpc") && /"method":"cancelRecognition"/.test(request.postData() ?? ""));
  await page.getByRole("navigation", { name: "Mục chuyến đi" }).getByRole("link", { name: "Tổng quan" }).click();
  await cancel;

  // The recogniser answers the next request, and the tab comes back empty, with no review.
  const text = await rpc<{ text: string }>(preview, "extractDocumentText", {
    name: "hotel.txt",
    mime: "text/plain",
    bytes_b64: readFileSync(fixture("hotel.txt")).toString("base64"),
  });
  expect(text.text).toContain("Check-in: 2027-03-10");
  await page.getByRole("link", { name: "Giấy tờ", exact: true }).click();
  await expect(page.getByText("Chưa có giấy tờ cho chuyến đi này")).toBeVisible();
  await expect(page.getByRole("dialog")).toHaveCount(0);
  expect(await docs(preview, trip.id)).toEqual([]);
});

test("masked numbers and the ticket's comma lists read as the core reads them", () => {
  const table = JSON.parse(readFileSync(new URL("../documents/testdata/mask_number_cases.json", import.meta.url), "utf8")) as {
    cases: { args: [string]; expect: string }[];
  };
  for (const c of table.cases) expect(maskNumber(c.args[0]), JSON.stringify(c.args)).toBe(c.expect);

  expect(parseDateList("2026-10-01, 1/10/2026")).toEqual(["2026-10-01"]);
  expect(parseDateList(" 2026-10-01 ,2026-10-08,, 2026-1-9")).toEqual(["2026-10-01", "2026-10-08"]);
  expect(parseNameList(" Anna Eriksson,, Lan ,")).toEqual(["Anna Eriksson", "Lan"]);
});

test("a PDF is known by its media type or its name in any case; under 30 visible characters it is a scan", () => {
  const pdfs: [string, string, boolean][] = [
    ["REPORT.PDF", "application/octet-stream", true],
    ["scan", "application/pdf", true],
    ["ve.pdf.png", "image/png", false],
    ["SCAN.TXT", "", false],
  ];
  for (const [name, mime, expected] of pdfs) expect(isPdf(name, mime), name).toBe(expected);

  const visible = (n: number) => "x ".repeat(n) + "\n\t\u00a0 ";
  expect([hasTextLayer(visible(29)), hasTextLayer(visible(30)), hasTextLayer(" \n".repeat(100))]).toEqual([false, true, false]);

  const items = [{ str: "Insured person:" }, { str: "ANNA", hasEOL: false }, { type: "beginMarkedContent" },
    { str: "ERIKSSON", hasEOL: true }, { str: "Period of cover" }];
  expect(joinTextItems(items)).toBe("Insured person: ANNA ERIKSSON\nPeriod of cover");
});
