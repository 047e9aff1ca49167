// The budget answers of the core (docs/rpc.md: tripBudget, seedBudgetFromEstimate), the budget
// line record, and the pure rules of the budget tab's heading and cells.
import type { Provenance } from "../../engine/screens/types";

export interface EstimateLine {
  key: string;
  group: string;
  label_vi: string;
  amount: number;
  currency: string;
  basis: "official" | "estimate";
  provenance?: Provenance;
  note_vi?: string;
  converted: number;
  low: number;
  high: number;
}

export interface GroupTotal {
  group: string;
  total: number;
  low: number;
  high: number;
}

export interface Estimate {
  currency: string;
  lines: EstimateLine[];
  groups: GroupTotal[];
  total: number;
  total_low: number;
  total_high: number;
  per_person: number;
  per_person_low: number;
  per_person_high: number;
  has_travel_estimates: boolean;
  official_total: number;
  rates_as_of: string;
  disclaimer_vi: string;
}

export interface CostGroup {
  key: string;
  label_vi: string;
  description_vi: string;
}

export interface TrackingTotals {
  estimated: number;
  booked: number;
  paid: number;
  actual: number;
}

export interface TripBudget {
  adults: number;
  children: number;
  days: number;
  estimate: Estimate | null;
  tracking: TrackingTotals;
  bookings_vnd: number;
  cost_groups: CostGroup[];
  styles: { key: string; label_vi: string }[];
}

export interface BudgetLine {
  id: string;
  trip_id: string;
  group: string;
  label: string;
  currency: string;
  estimated?: number;
  booked?: number;
  paid?: number;
  actual?: number;
}

export type AmountField = "estimated" | "booked" | "paid" | "actual";

export const AMOUNT_COLUMNS: readonly { field: AmountField; label: string }[] = [
  { field: "estimated", label: "Dự kiến" },
  { field: "booked", label: "Đã đặt" },
  { field: "paid", label: "Đã trả" },
  { field: "actual", label: "Thực chi" },
];

/** "Ước tính (2 người lớn, 1 trẻ em, 7 ngày)"; the children only when there are some. */
export function estimateHeading(budget: Pick<TripBudget, "adults" | "children" | "days">): string {
  const children = budget.children > 0 ? `, ${budget.children} trẻ em` : "";
  return `Ước tính (${budget.adults} người lớn${children}, ${budget.days} ngày)`;
}

/** A typed amount: a number ≥ 0, null for an emptied cell, undefined when the text is neither. */
export function parseAmount(text: string): number | null | undefined {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const value = Number(trimmed.replace(",", "."));
  return Number.isFinite(value) && value >= 0 ? value : undefined;
}

/** The currency as stored: upper-case, VND when empty. */
export function currencyOf(text: string): string {
  const code = text.trim().toUpperCase();
  return code === "" ? "VND" : code;
}
