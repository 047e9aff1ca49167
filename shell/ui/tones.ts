// The six tones shared by badges, notices, progress bars and verdict displays.
//
// Each tone has five roles: soft (light background), text (dark text), ring (light outline),
// solid (strong background under white text) and dot (small dots and bars). The colours live in
// theme.css as custom properties; here they are named for inline use.

export type Tone = "ok" | "info" | "warn" | "danger" | "neutral" | "brand";
export type ToneRole = "soft" | "text" | "ring" | "solid" | "dot";

const TONE_NAMES: readonly Tone[] = ["ok", "info", "warn", "danger", "neutral", "brand"];
const ROLES: readonly ToneRole[] = ["soft", "text", "ring", "solid", "dot"];

function rolesOf(tone: Tone): Record<ToneRole, string> {
  return Object.fromEntries(ROLES.map((role) => [role, `var(--${tone}-${role})`])) as Record<ToneRole, string>;
}

export const tones: Readonly<Record<Tone, Readonly<Record<ToneRole, string>>>> = Object.fromEntries(
  TONE_NAMES.map((tone) => [tone, rolesOf(tone)]),
) as Record<Tone, Record<ToneRole, string>>;

/** The class that points the --t-* custom properties of an element at a tone. */
export function toneClass(tone: Tone): string {
  return `tone-${tone}`;
}
