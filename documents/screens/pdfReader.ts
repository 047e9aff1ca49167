// The PDF reader of the interface: the text layer of a PDF, and its pages drawn on canvases.
// The core reads no PDFs; the web view reads them here with pdf.js, loaded on first use from the
// app's own origin (pdfjs/, copied there by the build), never from elsewhere.
//
// A PDF document opened here must be released with destroy(); the caller owns it. Everything
// runs on the interface thread except the parsing, which pdf.js does in its worker.
import type * as PdfJs from "pdfjs-dist";
import { bytesToBase64 } from "../../shell/lib/base64";
import { call } from "../../shell/rpc";

type PdfJsModule = typeof PdfJs;
export type PdfDocument = PdfJs.PDFDocumentProxy;

export const MAX_TEXT_PAGES = 20;
const MIN_TEXT_CHARACTERS = 30;
const SCAN_SCALE = 2;
// A page drawn larger than this would exhaust the canvas memory of the web view; an oversized
// page is drawn smaller instead.
const MAX_CANVAS_PIXELS = 16_000_000;

let loading: Promise<PdfJsModule> | undefined;

function assetUrl(path: string): string {
  return new URL(`/pdfjs/${path}`, window.location.href).href;
}

function loadPdfJs(): Promise<PdfJsModule> {
  if (!loading) {
    const url = assetUrl("pdf.min.mjs");
    loading = (import(/* webpackIgnore: true */ url) as Promise<PdfJsModule>).then((module) => {
      module.GlobalWorkerOptions.workerSrc = assetUrl("pdf.worker.min.mjs");
      return module;
    });
    loading.catch(() => (loading = undefined));
  }
  return loading;
}

export function isPdf(name: string, mime: string): boolean {
  return mime === "application/pdf" || name.toLowerCase().endsWith(".pdf");
}

export async function openPdf(bytes: Uint8Array): Promise<PdfDocument> {
  const pdfjs = await loadPdfJs();
  return pdfjs.getDocument({
    data: bytes.slice(), // pdf.js hands its buffer to the worker; the caller's bytes stay whole
    isEvalSupported: false, // the content security policy allows no eval
    cMapUrl: assetUrl("cmaps/"),
    cMapPacked: true,
    standardFontDataUrl: assetUrl("standard_fonts/"),
    wasmUrl: assetUrl("wasm/"),
    iccUrl: assetUrl("iccs/"),
  }).promise;
}

/**
 * A page's text items joined by spaces, except where the reader marks the end of a printed line:
 * there a line feed, so a labelled value ("Insured person: ANNA MARIA ERIKSSON") does not run on
 * into the next line's words and become a name that matches no passport.
 */
export function joinTextItems(items: readonly ({ str: string; hasEOL?: boolean } | object)[]): string {
  let text = "";
  items.forEach((item, i) => {
    if (!("str" in item)) return;
    text += item.str;
    if (i < items.length - 1) text += item.hasEOL ? "\n" : " ";
  });
  return text;
}

/** The text of pages 1 to 20 (joinTextItems within a page, line feeds between pages). */
export async function pdfText(pdf: PdfDocument): Promise<string> {
  const pages: string[] = [];
  const last = Math.min(pdf.numPages, MAX_TEXT_PAGES);
  for (let n = 1; n <= last; n++) {
    const page = await pdf.getPage(n);
    const content = await page.getTextContent();
    pages.push(joinTextItems(content.items));
    page.cleanup();
  }
  return pages.join("\n");
}

export function hasTextLayer(text: string): boolean {
  return text.replace(/\s/g, "").length >= MIN_TEXT_CHARACTERS;
}

/** Draws a page (1-based) at `scale` times its natural size onto a new canvas. */
export async function drawPage(pdf: PdfDocument, number: number, scale: number): Promise<HTMLCanvasElement> {
  const page = await pdf.getPage(number);
  let viewport = page.getViewport({ scale });
  const pixels = viewport.width * viewport.height;
  if (pixels > MAX_CANVAS_PIXELS) viewport = page.getViewport({ scale: scale * Math.sqrt(MAX_CANVAS_PIXELS / pixels) });
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.floor(viewport.width));
  canvas.height = Math.max(1, Math.floor(viewport.height));
  await page.render({ canvas, viewport }).promise;
  page.cleanup();
  return canvas;
}

function canvasPng(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => {
      if (!blob) return reject(new Error("the page could not be encoded"));
      blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject);
    }, "image/png"),
  );
}

/**
 * The text of a PDF: its text layer when that holds enough visible characters, otherwise the
 * recognised text of page 1 (a scan). Any failure is an empty text.
 */
export async function extractPdfText(bytes: Uint8Array): Promise<string> {
  let pdf: PdfDocument | undefined;
  try {
    pdf = await openPdf(bytes);
    const text = await pdfText(pdf);
    if (hasTextLayer(text)) return text;
    const png = await canvasPng(await drawPage(pdf, 1, SCAN_SCALE));
    const answer = await call<{ text: string }>("recognizeText", { image_b64: bytesToBase64(png), mode: "general" });
    return typeof answer.text === "string" ? answer.text : "";
  } catch {
    return "";
  } finally {
    void pdf?.destroy();
  }
}
