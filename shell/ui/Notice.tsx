import type { ComponentChildren } from "preact";
import { IconCheckCircle, IconDanger, IconInfo, IconLightbulb, IconWarning } from "./icons";
import { toneClass, type Tone } from "./tones";

export type NoticeKind = "info" | "tip" | "warning" | "danger" | "ok";

const KINDS: Record<NoticeKind, { tone: Tone; Icon: typeof IconInfo }> = {
  info: { tone: "info", Icon: IconInfo },
  tip: { tone: "brand", Icon: IconLightbulb },
  warning: { tone: "warn", Icon: IconWarning },
  danger: { tone: "danger", Icon: IconDanger },
  ok: { tone: "ok", Icon: IconCheckCircle },
};

export interface NoticeProps {
  kind?: NoticeKind;
  title?: ComponentChildren;
  class?: string;
  children?: ComponentChildren;
}

/** Warnings and dangers carry the alert role so assistive technology announces them. */
export function Notice({ kind = "info", title, class: className, children }: NoticeProps) {
  const { tone, Icon } = KINDS[kind];
  const alert = kind === "danger" || kind === "warning";
  return (
    <div class={`notice ${toneClass(tone)}${className ? ` ${className}` : ""}`} role={alert ? "alert" : undefined}>
      <Icon class="notice-icon" size={20} />
      <div class="notice-body">
        {title && <p class="notice-title">{title}</p>}
        {children && <div class="notice-content">{children}</div>}
      </div>
    </div>
  );
}
