// Printing one area of the screen (a letter page, the wallet card's two panels) through the web
// view's own print dialog. The page keeps a single document, so instead of copying the area into a
// new window we mark it and its ancestors; the print style sheet (print.css) then hides every
// other branch of the tree and lays the area out on one A4 portrait page.
//
// Marks: `data-print-area` on the element, `data-print-path` on each of its ancestors and the
// class `kr-printing` on <html>. They are cleared on `afterprint` and again once `window.print()`
// returns (some engines return before printing ends, others fire no `afterprint` when the dialog is
// cancelled), so a later print of another area never sees stale marks.
//
// Give the area the class PRINT_COLUMNS to print its direct children side by side in equal columns
// with no gap between them (cut-out cards whose dashed borders meet).
import "./print.css";

export const PRINT_COLUMNS = "print-columns";

const PRINTING_CLASS = "kr-printing";
const AREA_ATTR = "data-print-area";
const PATH_ATTR = "data-print-path";

function clearMarks(): void {
  document.documentElement.classList.remove(PRINTING_CLASS);
  for (const node of Array.from(document.querySelectorAll(`[${AREA_ATTR}], [${PATH_ATTR}]`))) {
    node.removeAttribute(AREA_ATTR);
    node.removeAttribute(PATH_ATTR);
  }
}

function markArea(element: HTMLElement): void {
  element.setAttribute(AREA_ATTR, "");
  for (let node = element.parentElement; node && node !== document.documentElement; node = node.parentElement) {
    node.setAttribute(PATH_ATTR, "");
  }
  document.documentElement.classList.add(PRINTING_CLASS);
}

/** Prints `element` alone, on an A4 portrait page. */
export function printArea(element: HTMLElement): void {
  clearMarks();
  markArea(element);
  const onAfterPrint = () => {
    window.removeEventListener("afterprint", onAfterPrint);
    clearMarks();
  };
  window.addEventListener("afterprint", onAfterPrint);
  try {
    window.print();
  } finally {
    onAfterPrint();
  }
}
