// Money values, the reference exchange rates and their Vietnamese display.
//
// Conversions go through the fixed reference table (units per 1 USD); a currency outside the
// table converts to nothing rather than to a guess. The core has the same rules (base/money.h);
// both pass base/testdata/date_money_cases.json.
import { formatDate } from "./dates";

export interface Money {
  amount: number;
  currency: string;
}

export const referenceRates = {
  as_of: "2026-09-30",
  note_vi: "Tỷ giá tham khảo để ước tính, không phải tỷ giá giao dịch.",
  per_usd: {
    USD: 1, VND: 26300, EUR: 0.86, GBP: 0.75, JPY: 148, KRW: 1390, CNY: 7.15, TWD: 30.5, HKD: 7.8,
    SGD: 1.29, MYR: 4.25, THB: 32.5, IDR: 16400, AUD: 1.52, NZD: 1.7, CAD: 1.38, AED: 3.6725,
    TRY: 41.5, CHF: 0.8, QAR: 3.64, SAR: 3.75, BND: 1.29, MOP: 8.034, MVR: 15.42, INR: 88.8,
    PHP: 57.75, MXN: 18.35, BRL: 5.32, ZAR: 17.29, MAD: 9.02, RUB: 83, KZT: 538.6, MNT: 3573,
  } as Readonly<Record<string, number>>,
} as const;

const WHOLE_UNIT_CURRENCIES = new Set(["VND", "JPY", "KRW", "IDR", "TWD"]);

function rateOf(rates: Readonly<Record<string, number>>, currency: string): number | undefined {
  return Object.prototype.hasOwnProperty.call(rates, currency) ? rates[currency] : undefined;
}

/** amount ÷ rate(source) × rate(target); undefined when either rate is unknown. */
export function convertMoney(
  money: Money,
  target: string,
  rates: Readonly<Record<string, number>> = referenceRates.per_usd,
): number | undefined {
  const from = rateOf(rates, money.currency);
  const to = rateOf(rates, target);
  if (from === undefined || to === undefined || from === 0) return undefined;
  return (money.amount / from) * to;
}

export function toUsd(money: Money): number | undefined {
  return convertMoney(money, "USD");
}

/** One value per currency, in the order in which the currencies first appear. */
export function sumByCurrency(values: readonly Money[]): Money[] {
  const sums: Money[] = [];
  for (const value of values) {
    const same = sums.find((sum) => sum.currency === value.currency);
    if (same) same.amount += value.amount;
    else sums.push({ amount: value.amount, currency: value.currency });
  }
  return sums;
}

/**
 * Vietnamese currency formatting. VND, JPY, KRW, IDR and TWD and every whole amount are shown
 * without decimals, other amounts with two. A code the platform refuses is written after the
 * number.
 */
export function formatMoney(amount: number, currency: string, locale = "vi-VN"): string {
  const whole = WHOLE_UNIT_CURRENCIES.has(currency) || Number.isInteger(amount);
  const digits = whole ? 0 : 2;
  const options = { minimumFractionDigits: digits, maximumFractionDigits: digits };
  try {
    return new Intl.NumberFormat(locale, { style: "currency", currency, ...options }).format(amount);
  } catch {
    return `${new Intl.NumberFormat(locale, options).format(amount)} ${currency}`;
  }
}

/** The amount rounded to the nearest 1,000 đồng. */
export function formatVndRounded(amount: number): string {
  return formatMoney(Math.round(amount / 1000) * 1000, "VND");
}

/**
 * A budget amount as the estimate shows it. Ends less than 1 apart read as one exact amount (VND
 * to the nearest 1,000, other currencies as they are); a range rounds its ends more coarsely (VND
 * to the nearest 100,000, others to the nearest 10), since an estimate is no more precise than
 * that: "<low> – <high>".
 */
export function formatBudgetRange(low: number, high: number, currency: string): string {
  const vnd = currency === "VND";
  if (Math.abs(high - low) < 1) return formatMoney(vnd ? Math.round(low / 1000) * 1000 : low, currency);
  const step = vnd ? 100000 : 10;
  const end = (amount: number) => formatMoney(Math.round(amount / step) * step, currency);
  return `${end(low)} – ${end(high)}`;
}

/** "Quy đổi theo tỷ giá tham khảo ngày dd/mm/yyyy, không phải tỷ giá giao dịch." */
export function ratesNote(date: string = referenceRates.as_of): string {
  const shown = /^\d{4}-\d{2}-\d{2}/.test(date) ? formatDate(date) : date;
  return `Quy đổi theo tỷ giá tham khảo ngày ${shown}, không phải tỷ giá giao dịch.`;
}
