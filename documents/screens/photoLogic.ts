// What the photo checker screen shows and sends, worked out from the core's answers: the photo
// types as the core lists them, the texts of the choice list and summary card, the step the user
// is on, the print sheet's copy count and the conversion of a click into image pixels.
import { formatDate } from "../../shell/lib/dates";
import type { SourceRecord } from "../../engine/screens/types";

export interface PhotoDigital {
  min_width_px: number;
  min_height_px: number;
  max_width_px: number | null;
  max_height_px: number | null;
  max_kb: number | null;
  format: string;
}

export interface PhotoType {
  id: string;
  title_vi: string;
  document_vi: string;
  countries: string[];
  width_mm: number;
  height_mm: number;
  head_min_mm: number | null;
  head_max_mm: number | null;
  crown_definition: "top_of_hair" | "top_of_head";
  background_vi: string;
  max_age_months: number | null;
  digital: PhotoDigital | null;
  notes_vi: string[];
  source_ids: string[];
  scope_note: string | null;
}

export interface PhotoTypesAnswer {
  compiled_at: string;
  source_registry: SourceRecord[];
  specs: PhotoType[];
  initial_id: string | null;
}

export interface Point {
  x: number;
  y: number;
}

export interface EncodedImage {
  width: number;
  height: number;
  media_type: string;
  bytes_b64: string;
}

export interface LoadedImage {
  width: number;
  height: number;
  display: EncodedImage;
}

export type CheckLevel = "ok" | "warn" | "fail";

export interface PhotoCheck {
  key: string;
  level: CheckLevel;
  message_vi: string;
}

export interface Evaluation {
  type_id: string;
  target: { head_mm: number; crown_y_mm: number };
  checks: PhotoCheck[];
  preview: EncodedImage;
}

export interface PhotoExport {
  file_name: string;
  media_type: string;
  bytes_b64: string;
  width: number;
  height: number;
}

export type ExportKind = "single" | "sheet" | "digital";

export interface Marks {
  crown?: Point;
  chin?: Point;
}

export const STEPS = ["Chọn ảnh", "Đánh dấu đỉnh đầu và cằm", "Căn chỉnh và lưu"] as const;

/** 1 without an image, 2 until both marks are set, then 3. */
export function currentStep(hasImage: boolean, marks: Marks): 1 | 2 | 3 {
  if (!hasImage) return 1;
  return marks.crown && marks.chin ? 3 : 2;
}

export function typeOptionLabel(type: PhotoType): string {
  return `${type.title_vi} · ${type.width_mm}×${type.height_mm} mm`;
}

export function sizeLine(type: PhotoType): string {
  let line = `${type.width_mm}×${type.height_mm} mm`;
  if (type.head_min_mm !== null) line += ` · đầu ${type.head_min_mm}–${type.head_max_mm ?? "…"} mm`;
  line += ` · ${type.background_vi}`;
  if (type.max_age_months !== null) line += ` · chụp trong ${type.max_age_months} tháng`;
  return line;
}

export function digitalLine(digital: PhotoDigital): string {
  const size = `Ảnh số: tối thiểu ${digital.min_width_px}×${digital.min_height_px} px`;
  return digital.max_kb !== null ? `${size}, tối đa ${digital.max_kb} KB` : size;
}

export function crownPrompt(type: PhotoType): string {
  return type.crown_definition === "top_of_head"
    ? "Bấm vào đỉnh đầu — không tính phần tóc bồng (quy cách này đo đến đỉnh hộp sọ)."
    : "Bấm vào đỉnh đầu (đỉnh tóc, không phải trán).";
}

export const CHIN_PROMPT = "Giờ bấm vào điểm thấp nhất của cằm.";

// The 10 × 15 cm sheet the print shop prints at 100 %.
const SHEET = { width_mm: 101.6, height_mm: 152.4, gap_mm: 2, margin_mm: 3 };

/** How many copies of the photo fit on the print sheet (the core lays them out the same way). */
export function sheetCopies(type: PhotoType): number {
  const fit = (sheetMm: number, photoMm: number) =>
    Math.max(0, Math.floor((sheetMm - 2 * SHEET.margin_mm + SHEET.gap_mm) / (photoMm + SHEET.gap_mm)));
  return fit(SHEET.width_mm, type.width_mm) * fit(SHEET.height_mm, type.height_mm);
}

export function sheetButtonLabel(type: PhotoType): string {
  return `Lưu tờ in 10×15 cm (${sheetCopies(type)} ảnh)`;
}

/** The type's sources in its own order; ids the registry lacks are left out. */
export function typeSources(type: PhotoType, registry: readonly SourceRecord[]): SourceRecord[] {
  const found: SourceRecord[] = [];
  for (const id of type.source_ids) {
    const source = registry.find((entry) => entry.id === id);
    if (source) found.push(source);
  }
  return found;
}

export function sourcesFooter(compiledAt: string, type: PhotoType): string {
  const scope = type.scope_note ? ` · ${type.scope_note}` : "";
  return (
    `Dữ liệu biên soạn ${formatDate(compiledAt)}, chưa qua người duyệt${scope}. ` +
    "Công cụ kiểm tra kích thước và nền; biểu cảm, ánh sáng và độ nét bạn cần tự kiểm tra. " +
    "Nhiều trung tâm tiếp nhận (VFS…) chụp ảnh tại chỗ."
  );
}

/**
 * A click on the image as drawn (its box on screen) in the image's own pixels; the drawn copy is
 * reduced, so the box is scaled up to the full size. Clicks on the box's edge stay inside.
 */
export function clickToImage(
  click: { clientX: number; clientY: number },
  box: { left: number; top: number; width: number; height: number },
  image: { width: number; height: number },
): Point {
  const clamp = (value: number, max: number) => Math.min(Math.max(value, 0), max);
  const x = box.width > 0 ? ((click.clientX - box.left) / box.width) * image.width : 0;
  const y = box.height > 0 ? ((click.clientY - box.top) / box.height) * image.height : 0;
  return { x: clamp(x, image.width), y: clamp(y, image.height) };
}

export function dataUrl(image: EncodedImage): string {
  return `data:${image.media_type};base64,${image.bytes_b64}`;
}
