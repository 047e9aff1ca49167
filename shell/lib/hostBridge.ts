// Thin wrappers over the host's dialogs, file pickers and system browser.
//
// Inside the desktop program the native host answers these calls; in the browser preview the
// ordinary browser equivalents stand in. Failures of the host's dialogs and file services reach
// the caller unchanged; a cancelled dialog is no failure (an empty list, false).
import { call, hostPresent } from "../rpc";
import { base64ToBytes, bytesToBase64 } from "./base64";
import { mediaTypeOf } from "./media";

export { hostPresent };

export interface PickedFile {
  name: string;
  mime: string;
  bytes: Uint8Array;
  /** Set when the file is larger than `max_bytes`: it was not read and `bytes` is empty. */
  too_large?: boolean;
  size?: number;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface PickOptions {
  extensions?: string[];
  multiple?: boolean;
  title?: string;
  /** Larger files are answered with `too_large` instead of being read. */
  max_bytes?: number;
}

const DEFAULT_EXTENSIONS = ["pdf", "jpg", "jpeg", "png", "webp", "txt"];

/** True exactly when the user chose "Đồng ý". */
export async function confirmAction(message: string, title = "Xác nhận"): Promise<boolean> {
  if (hostPresent()) return (await call<boolean>("confirmAction", { message, title })) === true;
  return window.confirm(message);
}

export async function showMessage(message: string, title = "Korvane"): Promise<void> {
  if (hostPresent()) {
    await call<null>("showMessage", { message, title });
    return;
  }
  window.alert(message);
}

export function isWebAddress(url: string): boolean {
  return /^https?:\/\//i.test(url);
}

/** Opens a web address in the system's default browser (in the preview: a new tab). */
export async function openExternal(url: string): Promise<void> {
  // Only web addresses leave the program; other schemes could start local programs.
  if (!isWebAddress(url)) throw new Error("only http and https addresses open externally");
  if (hostPresent()) {
    await call<null>("openExternal", { url });
    return;
  }
  window.open(url, "_blank", "noopener,noreferrer");
}

export async function pickFiles(options: PickOptions = {}): Promise<PickedFile[]> {
  const extensions = options.extensions ?? DEFAULT_EXTENSIONS;
  const multiple = options.multiple ?? true;
  if (hostPresent()) {
    const picked = await call<{ name: string; mime: string; bytes_b64: string; size?: number; too_large?: boolean }[]>(
      "pickFiles",
      { extensions, multiple, title: options.title ?? "", ...(options.max_bytes !== undefined ? { max_bytes: options.max_bytes } : {}) },
    );
    return picked.map((file) =>
      file.too_large
        ? { name: file.name, mime: file.mime, bytes: new Uint8Array(), too_large: true, size: file.size }
        : { name: file.name, mime: file.mime, bytes: base64ToBytes(file.bytes_b64) },
    );
  }
  const files = await browserFileChooser(extensions, multiple);
  return Promise.all(
    files.map(async (file) => {
      const mime = file.type || mediaTypeOf(file.name);
      // The size is known without reading: a huge file never enters memory.
      if (options.max_bytes !== undefined && file.size > options.max_bytes)
        return { name: file.name, mime, bytes: new Uint8Array(), too_large: true, size: file.size };
      return { name: file.name, mime, bytes: new Uint8Array(await file.arrayBuffer()) };
    }),
  );
}

function browserFileChooser(extensions: string[], multiple: boolean): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.multiple = multiple;
    input.accept = extensions.map((ext) => `.${ext.replace(/^\./, "")}`).join(",");
    input.hidden = true;
    const finish = (files: File[]) => {
      input.remove();
      resolve(files);
    };
    input.addEventListener("change", () => finish(Array.from(input.files ?? [])));
    input.addEventListener("cancel", () => finish([]));
    document.body.append(input);
    input.click();
  });
}

/** true when written, false when cancelled. */
export async function saveFileAs(defaultName: string, bytes: Uint8Array, filters: FileFilter[] = []): Promise<boolean> {
  if (hostPresent()) {
    const written = await call<boolean>("saveFileAs", {
      default_name: defaultName,
      bytes_b64: bytesToBase64(bytes),
      filters,
    });
    return written === true;
  }
  const blob = new Blob([bytes as BlobPart], { type: mediaTypeOf(defaultName) });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = defaultName;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // The download has its own copy once started; keep the address a moment for slow starts.
  setTimeout(() => URL.revokeObjectURL(url), 30_000);
  return true;
}
