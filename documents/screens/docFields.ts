// The review form's rules for a document's fields: which fields each kind shows, how the two
// comma-list fields of a ticket read, and how a document number is masked for display.
// Pure functions (run in Node by the end-to-end logic tests).

export type DocFields = Record<string, unknown>;

export interface FieldSpec {
  key: string;
  label: string;
  type: "text" | "date";
}

const FORM_FIELDS: Readonly<Record<string, readonly FieldSpec[]>> = {
  passport: [
    { key: "full_name", label: "Họ tên (như trên hộ chiếu)", type: "text" },
    { key: "document_number", label: "Số hộ chiếu", type: "text" },
    { key: "birth_date", label: "Ngày sinh", type: "date" },
    { key: "expiry_date", label: "Ngày hết hạn", type: "date" },
  ],
  national_id: [
    { key: "full_name", label: "Họ tên", type: "text" },
    { key: "document_number", label: "Số giấy tờ", type: "text" },
    { key: "expiry_date", label: "Ngày hết hạn", type: "date" },
  ],
  visa: [
    { key: "document_number", label: "Số hộ chiếu ghi trên visa", type: "text" },
    { key: "valid_from", label: "Hiệu lực từ", type: "date" },
    { key: "valid_until", label: "Hiệu lực đến", type: "date" },
  ],
  hotel_booking: [
    { key: "check_in", label: "Nhận phòng", type: "date" },
    { key: "check_out", label: "Trả phòng", type: "date" },
  ],
  insurance: [
    { key: "coverage_start", label: "Bảo hiểm từ", type: "date" },
    { key: "coverage_end", label: "Bảo hiểm đến", type: "date" },
  ],
};

export function formFields(kind: string): readonly FieldSpec[] {
  return FORM_FIELDS[kind] ?? [];
}

/** Names typed with commas between them: each trimmed, empty parts dropped. */
export function parseNameList(text: string): string[] {
  return text
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "");
}

/** Dates typed with commas between them: only parts written exactly YYYY-MM-DD remain. */
export function parseDateList(text: string): string[] {
  return text
    .split(",")
    .map((part) => part.trim())
    .filter((part) => /^\d{4}-\d{2}-\d{2}$/.test(part));
}

export function listText(value: unknown): string {
  return Array.isArray(value) ? value.filter((item) => typeof item === "string").join(", ") : "";
}

/** A copy of the fields with `key` set, or removed when the value is empty. */
export function withField(fields: DocFields, key: string, value: string | readonly string[]): DocFields {
  const next = { ...fields };
  if (value.length === 0) delete next[key];
  else next[key] = value;
  return next;
}

/** A number for display: a bullet for every character but the last three; short ones hide whole. */
export function maskNumber(number: string): string {
  const characters = Array.from(number); // code points, as the core counts them
  if (characters.length <= 3) return "•••";
  return "•".repeat(characters.length - 3) + characters.slice(-3).join("");
}

export interface MrzSummary {
  valid: boolean;
  repaired: boolean;
}

/** The MRZ the fields hold, or null. */
export function mrzOf(fields: DocFields): MrzSummary | null {
  const mrz = fields.mrz;
  if (!mrz || typeof mrz !== "object") return null;
  const record = mrz as Record<string, unknown>;
  return { valid: record.valid === true, repaired: record.mrz_repaired === true };
}

/** Fields of a new kind: the recomputed ones, keeping the MRZ already read. */
export function refilledFields(recomputed: DocFields, previous: DocFields): DocFields {
  return previous.mrz === undefined ? recomputed : { ...recomputed, mrz: previous.mrz };
}
