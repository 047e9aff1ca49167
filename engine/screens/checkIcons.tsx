// Icons of the check screens (review statuses, condition states, milestone kinds), drawn like the
// shell's line icons: current text colour, 24-unit grid, round joins.
import type { JSX } from "preact";
import { IconCheckCircle, IconDanger, IconInfo, IconWarning, lineIcon } from "../../shell/ui/icons";
import type { ConditionState, MilestoneKind, ReviewStatus } from "./types";

const icon = (paths: JSX.Element) => lineIcon(paths, { size: 16, strokeWidth: 1.9 });

export const IconShieldCheck = icon(
  <>
    <path d="M12 2.8 4.5 5.6v5.6c0 4.6 3.1 8.4 7.5 9.9 4.4-1.5 7.5-5.3 7.5-9.9V5.6z" />
    <path d="m8.6 11.9 2.4 2.4 4.4-4.6" />
  </>,
);
export const IconClock = icon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 7v5l3.2 2" />
  </>,
);
export const IconHelp = icon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M9.6 9.3a2.5 2.5 0 0 1 4.8.9c0 1.7-2.4 2.2-2.4 3.6M12 17h.01" />
  </>,
);
export const IconCheck = icon(<path d="m5 12.5 4.5 4.5L19 7.5" />);
export const IconCross = icon(<path d="M17 7 7 17M7 7l10 10" />);
export const IconQuestion = icon(<path d="M9.2 8.8a2.9 2.9 0 0 1 5.6 1c0 2-2.8 2.5-2.8 4.2M12 18h.01" />);
export const IconFlag = icon(
  <>
    <path d="M5 21V4" />
    <path d="M5 4h11l-2 4 2 4H5" />
  </>,
);
export const IconCalendar = icon(
  <>
    <rect x="3.5" y="5" width="17" height="15.5" rx="2" />
    <path d="M3.5 9.5h17M8 3v4M16 3v4" />
  </>,
);
export const IconPlane = icon(<path d="M10.5 13.5 3 11l1.5-1.5 8 .5 4.5-4.5a2 2 0 0 1 3 3L15.5 13l.5 8-1.5 1.5-2.5-7.5-3 3v2.5L7.5 22l-1-3.5L3 17.5 4.5 16H7l3-3" />);

/** Each review status has its own icon; conflict gets the warning sign. */
export function ReviewStatusIcon({ status, size = 16 }: { status: ReviewStatus; size?: number }) {
  switch (status) {
    case "cross_verified":
      return <IconShieldCheck size={size} />;
    case "verified":
      return <IconCheckCircle size={size} />;
    case "official_outdated_risk":
      return <IconClock size={size} />;
    case "conflict":
      return <IconWarning size={size} />;
    default:
      return <IconHelp size={size} />;
  }
}

export function ConditionStateIcon({ state }: { state: ConditionState }) {
  if (state === "met") return <IconCheck size={16} />;
  if (state === "not_met") return <IconCross size={16} />;
  return <IconQuestion size={16} />;
}

export function MilestoneKindIcon({ kind, id }: { kind: MilestoneKind; id: string }) {
  if (id === "depart") return <IconPlane size={18} />;
  if (kind === "official_deadline") return <IconDanger size={18} />;
  if (kind === "official_window") return <IconFlag size={18} />;
  if (kind === "recommended") return <IconCalendar size={18} />;
  return <IconInfo size={18} />;
}
