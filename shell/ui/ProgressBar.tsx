import { tones, type Tone } from "./tones";

export interface ProgressBarProps {
  value: number;
  tone?: Tone;
  label: string;
}

/** Clamps to 0–100 and reports the rounded value to assistive technology. */
export function clampPercent(value: number): number {
  if (!Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, value));
}

export function ProgressBar({ value, tone = "brand", label }: ProgressBarProps) {
  const shown = clampPercent(value);
  return (
    <div
      class="progress"
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={Math.round(shown)}
    >
      <div class="progress-fill" style={{ width: `${shown}%`, background: tones[tone].dot }} />
    </div>
  );
}
