// Intake of picked files: each file's text (the PDF reader here, the core for images and plain
// text), its classification and fields, as a pending document waiting for the user's review.
//
// Files are processed one after another: the core has one recognition engine, and its settings
// are made per recognition, so recognitions must never overlap. A run that is cancelled (the
// user left the tab) stops the core's recognition and yields no pending documents.
import type { PickedFile } from "../../shell/lib/hostBridge";
import { bytesToBase64 } from "../../shell/lib/base64";
import { call, onEvent } from "../../shell/rpc";
import { type DocFields } from "./docFields";
import { kindLabel } from "./docKinds";
import { extractPdfText, isPdf } from "./pdfReader";
import type { VaultDocMeta } from "./vault";

export interface PendingDocument {
  file: PickedFile;
  text: string;
  kind: string;
  reason: string;
  label: string;
  member_id: string;
  fields: DocFields;
}

export class IntakeRun {
  cancelled = false;

  /** Stops the run; the recognition under way in the core is abandoned. */
  cancel(): void {
    if (this.cancelled) return;
    this.cancelled = true;
    call<null>("cancelRecognition").catch(() => undefined); // nothing left to stop is fine
  }
}

export interface ExtractedText {
  text: string;
  /** The core read the machine-readable zone only after correcting it from its own check digits. */
  mrzRepaired: boolean;
}

/** The text of one file; every failure is an empty text. `onStep` receives each progress text. */
export async function extractDocumentText(file: PickedFile, onStep: (step: string) => void): Promise<ExtractedText> {
  if (isPdf(file.name, file.mime)) {
    onStep("Đang đọc PDF…");
    const text = await followRecognition(onStep, () => extractPdfText(file.bytes), "");
    return { text, mrzRepaired: false };
  }
  return followRecognition(
    onStep,
    async () => {
      const answer = await call<{ text: string; mrz_repaired?: boolean }>("extractDocumentText", {
        name: file.name,
        mime: file.mime,
        bytes_b64: bytesToBase64(file.bytes),
      });
      return { text: typeof answer?.text === "string" ? answer.text : "", mrzRepaired: answer?.mrz_repaired === true };
    },
    { text: "", mrzRepaired: false },
  );
}

async function followRecognition<T>(onStep: (step: string) => void, work: () => Promise<T>, failed: T): Promise<T> {
  const stop = onEvent((event) => {
    if (event.event === "progress" && event.task === "ocr" && typeof event.step_vi === "string") onStep(event.step_vi);
  });
  try {
    return await work();
  } catch {
    return failed;
  } finally {
    stop();
  }
}

export async function fieldsFor(kind: string, text: string): Promise<DocFields> {
  return call<DocFields>("extractFields", { kind, text });
}

/** Reads, classifies and fills one picked file; null when the run was cancelled meanwhile. */
export async function pendingDocument(
  file: PickedFile,
  firstMemberId: string,
  run: IntakeRun,
  onProgress: (text: string) => void,
): Promise<PendingDocument | null> {
  onProgress(`Đang xử lý ${file.name}…`);
  const { text, mrzRepaired } = await extractDocumentText(file, (step) => !run.cancelled && onProgress(`${file.name}: ${step}`));
  if (run.cancelled) return null;
  const classified = await call<{ kind: string; reason_vi: string }>("classifyDocument", { name: file.name, text });
  const fields = await fieldsFor(classified.kind, text);
  const mrz = fields.mrz as Record<string, unknown> | undefined;
  if (mrzRepaired && mrz && typeof mrz === "object") mrz.mrz_repaired = true;
  if (run.cancelled) return null;
  return {
    file,
    text,
    kind: classified.kind,
    reason: classified.reason_vi,
    label: `${kindLabel(classified.kind)} — ${file.name}`,
    member_id: firstMemberId,
    fields,
  };
}

export function recordOf(pending: PendingDocument, tripId: string): VaultDocMeta {
  return {
    trip_id: tripId,
    member_id: pending.member_id === "" ? null : pending.member_id,
    kind: pending.kind,
    label: pending.label,
    file_name: pending.file.name,
    mime: pending.file.mime,
    fields: pending.fields,
    text: pending.text,
    confirmed: true,
  };
}
