// Calendar dates as "YYYY-MM-DD" text on the UTC calendar, and their display forms.
//
// "Today" is the UTC date of now, so deadlines agree whatever the machine's time zone or daylight
// saving rules. The arithmetic works on day numbers, never on local Date fields. The core has the
// same rules (base/dates.h); both pass base/testdata/date_money_cases.json. Refused input gives
// an empty text (dates) or NaN (numbers) instead of throwing, so a screen never breaks on a
// damaged record.

const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const MS_PER_DAY = 86_400_000;
const MONTH_LABELS = ["Th1", "Th2", "Th3", "Th4", "Th5", "Th6", "Th7", "Th8", "Th9", "Th10", "Th11", "Th12"];
// Four-digit years only: the dates the system writes must read back.
const FIRST_DAY = -719_528; // 0000-01-01
const LAST_DAY = 2_932_896; // 9999-12-31

// Days since 1970-01-01 of a proleptic Gregorian date.
function daysFromCivil(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yoe = y - era * 400;
  const doy = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
  return era * 146_097 + doe - 719_468;
}

function civilFromDays(days: number): [number, number, number] {
  const z = days + 719_468;
  const era = Math.floor(z / 146_097);
  const doe = z - era * 146_097;
  const yoe = Math.floor((doe - Math.floor(doe / 1460) + Math.floor(doe / 36_524) - Math.floor(doe / 146_096)) / 365);
  const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
  const mp = Math.floor((5 * doy + 2) / 153);
  const day = doy - Math.floor((153 * mp + 2) / 5) + 1;
  const month = mp < 10 ? mp + 3 : mp - 9;
  return [yoe + era * 400 + (month <= 2 ? 1 : 0), month, day];
}

function pad(value: number, width: number): string {
  return String(Math.abs(value)).padStart(width, "0");
}

function textOfDay(days: number): string {
  if (!Number.isFinite(days) || days < FIRST_DAY || days > LAST_DAY) return "";
  const [y, m, d] = civilFromDays(days);
  return `${pad(y, 4)}-${pad(m, 2)}-${pad(d, 2)}`;
}

// Day number of a real calendar date, or NaN.
function dayOf(date: string): number {
  const match = typeof date === "string" ? DATE.exec(date) : null;
  if (!match) return NaN;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const days = daysFromCivil(year, month, day);
  const [y, m, d] = civilFromDays(days);
  return y === year && m === month && d === day ? days : NaN;
}

function instantMs(instant: Date | number | string): number {
  if (instant instanceof Date) return instant.getTime();
  if (typeof instant === "number") return instant;
  return Date.parse(instant);
}

/** "YYYY-MM-DD" of the instant on the UTC calendar; "" for an invalid instant. */
export function isoOf(instant: Date | number | string): string {
  const ms = instantMs(instant);
  return Number.isFinite(ms) ? textOfDay(Math.floor(ms / MS_PER_DAY)) : "";
}

/** The current UTC calendar date. */
export function todayIso(now: Date | number = Date.now()): string {
  return isoOf(now);
}

/** Milliseconds since the epoch of UTC midnight of the date; NaN when it is no calendar date. */
export function parseIsoDate(date: string): number {
  return dayOf(date) * MS_PER_DAY;
}

/** The date n days later (n may be negative); "" for an invalid date or step. */
export function addDays(date: string, n: number): string {
  if (!Number.isInteger(n)) return "";
  return textOfDay(dayOf(date) + n);
}

/** Whole days from a to b, negative when b is earlier; NaN when either is no date. */
export function daysBetween(a: string, b: string): number {
  return Math.round((parseIsoDate(b) - parseIsoDate(a)) / MS_PER_DAY);
}

/** Month number 1-12 of a date; NaN when it is no date. */
export function monthOf(date: string): number {
  return Number.isNaN(dayOf(date)) ? NaN : Number(date.slice(5, 7));
}

/** Steps back one day at a time counting Monday to Friday until n are counted; n <= 0: the date. */
export function businessDaysBefore(date: string, n: number): string {
  let days = dayOf(date);
  if (Number.isNaN(days) || !Number.isInteger(n)) return "";
  if (n <= 0) return date;
  // Seven days back always pass exactly five working days; the last stretch walks day by day
  // so that it stops exactly where a walk from the start would.
  const weeks = Math.floor((n - 1) / 5);
  days -= 7 * weeks;
  let left = n - 5 * weeks;
  while (left > 0) {
    days -= 1;
    const weekday = (((days + 4) % 7) + 7) % 7; // 0 = Sunday; 1970-01-01 was a Thursday
    if (weekday !== 0 && weekday !== 6) left -= 1;
  }
  return textOfDay(days);
}

/** "Th1" … "Th12" at index (m − 1 + 12) mod 12; "Th " + m when there is no such label. */
export function monthLabel(m: number): string {
  return MONTH_LABELS[(m - 1 + 12) % 12] ?? `Th ${m}`;
}

/** dd/mm/yyyy of a date or time stamp; "—" when empty; text that is no date stays as it is. */
export function formatDate(value: string | null | undefined): string {
  if (!value) return "—";
  const head = value.slice(0, 10);
  if (!DATE.test(head)) return value;
  return `${head.slice(8, 10)}/${head.slice(5, 7)}/${head.slice(0, 4)}`;
}

const dateTimeFormat = new Intl.DateTimeFormat("vi-VN", {
  timeZone: "Asia/Ho_Chi_Minh",
  day: "2-digit",
  month: "2-digit",
  year: "numeric",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

/** Vietnamese date and time in Vietnam's time zone, 24-hour; "—" when empty. */
export function formatDateTime(stamp: string | null | undefined): string {
  if (!stamp) return "—";
  const ms = Date.parse(stamp);
  return Number.isFinite(ms) ? dateTimeFormat.format(ms) : stamp;
}
