import type { ComponentChildren } from "preact";
import { toneClass, type Tone } from "./tones";

export interface BadgeProps {
  tone?: Tone;
  dot?: boolean;
  class?: string;
  children?: ComponentChildren;
}

export function Badge({ tone = "neutral", dot, class: className, children }: BadgeProps) {
  return (
    <span class={`badge ${toneClass(tone)}${className ? ` ${className}` : ""}`}>
      {dot && <span class="badge-dot" aria-hidden="true" />}
      {children}
    </span>
  );
}
