// The planner tools' fixed vocabulary and the rules their filters follow. The labels are the
// core's (the `vocabulary` and `difficultyLevels` methods; a test keeps the two equal); plain data
// and pure functions, so node-side tests can read them too.

export interface LabelledValue<V extends string = string> {
  value: V;
  label: string;
}

export const INTERESTS: readonly LabelledValue[] = [
  { value: "culture", label: "Văn hóa" },
  { value: "food", label: "Ẩm thực" },
  { value: "nature", label: "Thiên nhiên" },
  { value: "beach", label: "Biển" },
  { value: "city", label: "Thành phố" },
  { value: "shopping", label: "Mua sắm" },
  { value: "history", label: "Lịch sử" },
  { value: "nightlife", label: "Về đêm" },
  { value: "adventure", label: "Phiêu lưu" },
  { value: "snow", label: "Tuyết" },
  { value: "theme_park", label: "Công viên giải trí" },
  { value: "art", label: "Nghệ thuật" },
];

export type CostStyle = "saving" | "balanced" | "comfort" | "premium";

export const COST_STYLES: readonly LabelledValue<CostStyle>[] = [
  { value: "saving", label: "Tiết kiệm" },
  { value: "balanced", label: "Cân bằng" },
  { value: "comfort", label: "Thoải mái" },
  { value: "premium", label: "Cao cấp" },
];

export type RainLevel = "low" | "medium" | "high";

export const RAIN_LEVELS: Readonly<Record<RainLevel, string>> = {
  low: "Ít mưa",
  medium: "Mưa vừa",
  high: "Mưa nhiều",
};

/** Entry difficulty 1–4 and what each level stands for. */
export const DIFFICULTY_LEVELS: readonly { level: number; label: string; description: string }[] = [
  { level: 1, label: "Rất dễ", description: "Miễn visa (có thể cần khai báo nhập cảnh online)" },
  { level: 2, label: "Dễ", description: "Xin trực tuyến (eVisa/ETA/giấy phép điện tử)" },
  { level: 3, label: "Trung bình", description: "Nộp hồ sơ giấy tờ chứng minh" },
  { level: 4, label: "Phức tạp", description: "Nộp hồ sơ, lấy sinh trắc học/phỏng vấn trực tiếp" },
];

export const PLANNER_NOTE =
  "Hộ chiếu phổ thông Việt Nam, cư trú tại Việt Nam. Chi phí ước tính gồm vé máy bay, ăn ở và phí visa; chỉ có ở hướng dẫn đầy đủ. ";

export const MIN_DAYS = 2;
export const MAX_DAYS = 60;
export const MAX_COMPARED = 4;
export const FIRST_COMPARED: readonly string[] = ["JPN", "KOR"];

/** The UTC month 1–12 of an instant. */
export function utcMonth(now: Date = new Date()): number {
  return now.getUTCMonth() + 1;
}

/** The month after the current UTC month; December is followed by January. */
export function nextMonth(now: Date = new Date()): number {
  return (utcMonth(now) % 12) + 1;
}

/** The day count the planner is given: a value below 2 or unreadable is 2, above 60 is 60. */
export function plannerDays(text: string): number {
  const days = Math.floor(Number(text.trim().replace(",", ".")));
  if (text.trim() === "" || !Number.isFinite(days) || days < MIN_DAYS) return MIN_DAYS;
  return Math.min(days, MAX_DAYS);
}

/** Millions of đồng per person as typed, in đồng; nothing when empty, unreadable or negative. */
export function budgetVnd(millions: string): number | undefined {
  const text = millions.trim().replace(",", ".");
  if (text === "") return undefined;
  const value = Number(text);
  return Number.isFinite(value) && value >= 0 ? value * 1_000_000 : undefined;
}

/** Only the last four chosen destinations remain. */
export function keepLastChosen(codes: readonly string[]): string[] {
  return codes.slice(-MAX_COMPARED);
}

/** "5–14°C". */
export function temperatureRange(min: number, max: number): string {
  return `${min}–${max}°C`;
}

/** One month of an adapter's `climate_by_month`. */
export interface ClimateMonth {
  month: number;
  temp_min_c: number;
  temp_max_c: number;
  rain: RainLevel;
  note_vi?: string;
}

export interface ClimateColumn {
  month: number;
  min: number;
  max: number;
  rain: RainLevel;
  /** Distance of the bar's top below the track's top, in % of the track. */
  top: number;
  /** The bar's height in % of the track: at least 6 so that a steady month still shows. */
  height: number;
}

export const MIN_BAR_PCT = 6;

/**
 * The year's warmest maximum is the track's top, its coldest minimum the bottom (a span of at
 * least one degree, so a flat year still draws); each month's bar is placed in proportion.
 */
export function climateColumns(climate: readonly ClimateMonth[]): ClimateColumn[] {
  const months = climate.filter((m) => Number.isFinite(m.temp_min_c) && Number.isFinite(m.temp_max_c));
  if (months.length === 0) return [];
  const top = Math.max(...months.map((m) => m.temp_max_c));
  const bottom = Math.min(...months.map((m) => m.temp_min_c));
  const span = Math.max(1, top - bottom);
  return months.map((m) => {
    const height = Math.max(MIN_BAR_PCT, ((m.temp_max_c - m.temp_min_c) / span) * 100);
    // A raised minimum height must not push the bar out of the bottom of its track.
    const offset = Math.min(((top - m.temp_max_c) / span) * 100, 100 - height);
    return { month: m.month, min: m.temp_min_c, max: m.temp_max_c, rain: m.rain, top: Math.max(0, offset), height };
  });
}

export interface DestinationRef {
  iso3: string;
  name_vi: string;
  flag: string;
  slug: string;
}

/** One destination of planDestinations, as the core sends it. */
export interface PlannerResult {
  destination: DestinationRef;
  overall: string;
  complexity: number | null;
  est_cost_usd: number | null;
  est_cost_vnd: number | null;
  climate: { min: number; max: number; rain: RainLevel } | null;
  flight_hours: number | null;
  matched_interests: string[];
  in_best_season: boolean;
  reasons_vi: string[];
  fails_vi: string[];
  matches: boolean;
  evaluation_date: string;
}

export interface Comparison {
  evaluation_date: string;
  columns: { destination: DestinationRef; overall: string }[];
  rows: { key: string; label_vi: string; values: string[] }[];
}
