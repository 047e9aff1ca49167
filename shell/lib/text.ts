// Text helpers for searching Vietnamese names.

/** Lower-cased, without diacritics (NFD, marks U+0300–U+036F removed), "đ" as "d". */
export function foldForSearch(text: string): string {
  return text.toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "").replace(/đ/g, "d");
}
