// The follow-up panel's profile rules, run in Node: what an answer writes, what clearing leaves,
// how answers read and which answered entries are listed. The screen tests drive the same rules
// through the interface; these cover the cases the built-in data cannot reach (route segments).
import { expect, test } from "@playwright/test";
import {
  answeredEntries,
  answerText,
  applyAnswer,
  clampAge,
  clearAnswer,
  isAcceptedDate,
  readSeenMap,
  type PanelLabels,
  type TravellerProfile,
} from "../engine/screens/followUp";

const labels: PanelLabels = {
  heldDocuments: [
    { value: "VISA_USA", label_vi: "Visa Mỹ còn hạn" },
    { value: "PR_JPN", label_vi: "Thẻ cư trú Nhật Bản" },
  ],
  passportTypes: [{ value: "official", label_vi: "Công vụ" }],
  countryName: (iso3) => ({ KOR: "Hàn Quốc" })[iso3] ?? iso3,
};

const base: TravellerProfile = {
  passport_country: "VNM",
  destination_country: "JPN",
  route_segments: [{ via: "ICN" }, { via: "NRT" }, { via: "ICN", layover_hours: 3 }],
};

const selfTransfer = { key: "segment:ICN:self_transfer", field: "route_segments", prompt_vi: "Vé nối ở ICN?" };

test("a segment answer is written into, and cleared from, every segment with that airport", () => {
  const answered = applyAnswer(base, selfTransfer, true);
  expect(answered.route_segments).toEqual([
    { via: "ICN", self_transfer: true },
    { via: "NRT" },
    { via: "ICN", layover_hours: 3, self_transfer: true },
  ]);
  expect(answerText(selfTransfer, answered, labels)).toBe("Vé riêng / tự nối");
  expect(clearAnswer(answered, selfTransfer).route_segments).toEqual(base.route_segments);
  // A key of another form names no segment: nothing is written.
  const odd = { ...selfTransfer, key: "segment:icn:self_transfer" };
  expect(applyAnswer(base, odd, true)).toBe(base);
  expect(answerText(odd, answered, labels)).toBe("");
});

test("answers read as the traveller gave them", () => {
  const profile: TravellerProfile = {
    ...base,
    residence_country: "KOR",
    age: 7,
    trip_style: "package_tour",
    passport_type: "official",
    passport_expiry: "2031-02-03",
    held_documents: [{ code: "VISA_USA" }, { code: "PR_JPN" }],
    held_documents_declared: true,
    route_segments: [{ via: "ICN", baggage_recheck: false }],
    attestations: { yellow_fever: false },
  };
  const cases: [string, string, string][] = [
    ["residence_country", "residence_country", "Hàn Quốc"],
    ["age", "age", "7 tuổi"],
    ["trip_style", "trip_style", "Theo tour"],
    ["passport_type", "passport_type", "Công vụ"],
    ["passport_expiry", "passport_expiry", "03/02/2031"],
    ["held:VISA_USA", "held_documents", "Visa Mỹ còn hạn, Thẻ cư trú Nhật Bản"],
    ["segment:ICN:baggage_recheck", "route_segments", "Hành lý chuyển thẳng"],
    ["attest:yellow_fever", "attestation", "Không"],
    ["attest:other", "attestation", ""],
    ["return_date", "return_date", ""],
  ];
  for (const [key, field, text] of cases)
    expect(answerText({ key, field, prompt_vi: key }, profile, labels), key).toBe(text);
  const none = { key: "held_documents", field: "held_documents", prompt_vi: "" };
  expect(answerText(none, { ...base, held_documents: [], held_documents_declared: true }, labels)).toBe("Không có");
  expect(answerText(none, { ...base, held_documents: [], held_documents_declared: false }, labels)).toBe("");
});

test("clearing removes only the answer, and held documents become undeclared", () => {
  const profile: TravellerProfile = {
    ...base,
    age: 40,
    held_documents: [{ code: "VISA_USA", status: "valid" }],
    held_documents_declared: true,
    attestations: { a: true, b: false },
  };
  const age = clearAnswer(profile, { key: "age", field: "age", prompt_vi: "" });
  expect("age" in age).toBe(false);
  expect(age.held_documents).toEqual(profile.held_documents);
  const held = clearAnswer(profile, { key: "held:X", field: "held_documents", prompt_vi: "" });
  expect([held.held_documents, held.held_documents_declared]).toEqual([[], false]);
  const attest = clearAnswer(profile, { key: "attest:a", field: "attestation", prompt_vi: "" });
  expect(attest.attestations).toEqual({ b: false });
  expect(profile.attestations).toEqual({ a: true, b: false });
  const none = applyAnswer(profile, { key: "held:X", field: "held_documents", prompt_vi: "" }, []);
  expect([none.held_documents, none.held_documents_declared]).toEqual([[], true]);
});

test("the answered list: defaults, remembered questions, minus what is asked now and what is empty", () => {
  const seen = readSeenMap({
    residence_country: { key: "residence_country", field: "residence_country", prompt_vi: "Bạn đang cư trú ở quốc gia nào?" },
    age: { key: "age", field: "age", prompt_vi: "Người đi bao nhiêu tuổi vào ngày khởi hành?" },
    broken: "not an entry",
  });
  const profile: TravellerProfile = { ...base, residence_country: "KOR", age: 30, passport_expiry: "2030-01-01" };
  const asked = [{ key: "passport_expiry", field: "passport_expiry", prompt_vi: "", affects: [] }];
  const list = answeredEntries(seen, asked, profile, labels).map(({ entry, text }) => [entry.prompt_vi, text]);
  expect(list).toEqual([
    ["Người đi bao nhiêu tuổi vào ngày khởi hành?", "30 tuổi"],
    ["Bạn đang cư trú ở quốc gia nào?", "Hàn Quốc"],
  ]);
  expect(readSeenMap("{")).toEqual({});
  expect(answeredEntries({}, [], base, labels)).toEqual([]);
});

test("ages clamp to 0-120 and dates keep to the years 1900-2100", () => {
  expect([clampAge("150"), clampAge("-4"), clampAge("17.6"), clampAge(""), clampAge("abc")]).toEqual([
    120,
    0,
    18,
    undefined,
    undefined,
  ]);
  const dates: [string, boolean][] = [
    ["1900-01-01", true],
    ["2100-12-31", true],
    ["1899-12-31", false],
    ["2101-01-01", false],
    ["2027-02-30", false],
    ["20270-01-01", false],
  ];
  for (const [date, ok] of dates) expect(isAcceptedDate(date), date).toBe(ok);
});
