// Which rows the country picker lists for a query, in which order.
import type { PickerOption } from "../lib/countries";
import { foldForSearch } from "../lib/text";

const NO_MATCH = 9;
const WORD_BREAK = /[\s()\-]+/;

function scoreName(name: string, q: string): number {
  if (!name) return NO_MATCH;
  if (name.startsWith(q)) return 0;
  if (name.split(WORD_BREAK).some((word) => word.startsWith(q))) return 1;
  if (name.includes(q)) return 2;
  return NO_MATCH;
}

/** 0 prefix or ISO3, 1 word start, 2 anywhere, 9 no match. */
export function scoreOption(option: PickerOption, q: string): number {
  let score = NO_MATCH;
  for (const name of [option.name_vi, option.name ?? ""]) {
    score = Math.min(score, scoreName(foldForSearch(name), q));
  }
  return option.iso3.toLowerCase() === q ? 0 : score;
}

export interface PickerRows {
  rows: PickerOption[];
  /** How many leading rows are the pinned section. */
  pinnedCount: number;
}

export function pickerRows(options: readonly PickerOption[], pinned: readonly string[], query: string): PickerRows {
  const q = foldForSearch(query.trim());
  if (!q) {
    const pinnedRows = pinned
      .map((iso3) => options.find((option) => option.iso3 === iso3))
      .filter((option): option is PickerOption => option !== undefined);
    const rest = options.filter((option) => !pinnedRows.includes(option));
    return { rows: [...pinnedRows, ...rest], pinnedCount: pinnedRows.length };
  }
  const scored = options
    .map((option, index) => ({ option, index, score: scoreOption(option, q) }))
    .filter((entry) => entry.score < NO_MATCH);
  scored.sort((a, b) => a.score - b.score || a.index - b.index);
  return { rows: scored.map((entry) => entry.option), pinnedCount: 0 };
}
