// What the advisor screen says about an answer and the mode it was asked in. Kept apart from the
// screen so the wording is in one place and the screen only arranges it.
import type { Settings } from "../../shell/frame/coreState";

export type AiMode = Settings["ai_mode"];
export type AnswerSource = "deterministic" | "local" | "cloud";

export interface Violation {
  code: string;
  severity: "block" | "warn";
  detail: string;
}

/** What answerQuestion returns for a trip that can be assessed. */
export interface Answer {
  text: string;
  source: AnswerSource;
  blocked: boolean;
  violations: Violation[];
  note_vi?: string;
}

export const MODE_LABELS: Record<AiMode, string> = {
  off: "Tắt AI — giải thích từ quy tắc",
  local: "AI trên máy (Ollama)",
  cloud: "AI đám mây (Claude)",
};

export const SOURCE_LABELS: Record<AnswerSource, string> = {
  deterministic: "quy tắc có cấu trúc (không dùng AI)",
  local: "AI trên máy",
  cloud: "Claude (đám mây)",
};

/** At a glance, beside each answer: did a model write it, or the rules? */
export const SOURCE_BADGES: Record<AnswerSource, string> = {
  deterministic: "Quy tắc có cấu trúc",
  local: "AI trên máy",
  cloud: "Claude (đám mây)",
};

export const EMPTY_QUESTION_TITLE = "Giải thích chuyến đi";

/** The line under an answer: where it came from, how to read its codes, and the check's count. */
export function answerFooter(answer: Answer): string {
  const source = SOURCE_LABELS[answer.source] ?? answer.source;
  let line = `Nguồn trả lời: ${source} · Mã trong ngoặc vuông là mã quy tắc — xem ở mục Visa của chuyến đi.`;
  if (answer.violations.length > 0) line += ` · ${answer.violations.length} cảnh báo kiểm tra`;
  return line;
}

/** The heading of an answer card: the question as asked, or what an empty question stands for. */
export function questionTitle(question: string): string {
  return question.trim() === "" ? EMPTY_QUESTION_TITLE : question;
}
