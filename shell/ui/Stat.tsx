import type { ComponentChildren } from "preact";
import { tones, type Tone } from "./tones";

export interface StatProps {
  label: ComponentChildren;
  value: ComponentChildren;
  hint?: ComponentChildren;
  tone?: Tone;
}

export function Stat({ label, value, hint, tone }: StatProps) {
  return (
    <div class="stat">
      <p class="stat-label">{label}</p>
      <p class="stat-value" style={tone ? { color: tones[tone].text } : undefined}>
        {value}
      </p>
      {hint && <p class="stat-hint">{hint}</p>}
    </div>
  );
}
