import type { ComponentChildren } from "preact";
import { Badge } from "../../shell/ui/Badge";
import { Stat } from "../../shell/ui/Stat";
import { toneClass } from "../../shell/ui/tones";
import { passportBadge, verdictStats } from "./checkLogic";
import { VERDICTS, toneLabelOf } from "./labels";
import { ProvenanceChip } from "./ProvenanceChip";
import type { DestinationAssessment } from "./types";
import "./check.css";

export interface VerdictCardProps {
  destination: DestinationAssessment;
  /** Buttons the caller offers beside the passport result. */
  actions?: ComponentChildren;
  /** Without the stat tiles, for lists and side panels. */
  compact?: boolean;
}

/** The answer for one destination at a glance: verdict, headline, key figures, passport result
 *  and where the visa rule comes from. */
export function VerdictCard({ destination, actions, compact }: VerdictCardProps) {
  const { label, tone } = toneLabelOf(VERDICTS, destination.overall);
  const country = destination.destination;
  const passport = passportBadge(destination.passport.passes);
  return (
    <article class={compact ? "verdict-card card is-compact" : "verdict-card card"} aria-label={`${country.name_vi}: ${label}`}>
      <header class={`verdict-head ${toneClass(tone)}`}>
        <span class="verdict-flag flag" aria-hidden="true">
          {country.flag}
        </span>
        <div class="verdict-heading">
          <p class="verdict-eyebrow">{country.name_vi} · Tình trạng nhập cảnh</p>
          <h2 class="verdict-label">{label}</h2>
          <p class="verdict-headline">{destination.headline_vi}</p>
        </div>
        <div class="verdict-stamp" aria-hidden="true">
          <span class="verdict-stamp-code">{country.iso3}</span>
          <span class="verdict-stamp-label">{label}</span>
        </div>
      </header>
      {!compact && (
        <div class="verdict-stats">
          {verdictStats(destination).map((tile) => (
            <Stat key={tile.label} label={tile.label} value={tile.value} hint={tile.hint} />
          ))}
        </div>
      )}
      <footer class="verdict-foot">
        <span class="verdict-passport">
          Hộ chiếu:{" "}
          <Badge tone={passport.tone} dot>
            {passport.label}
          </Badge>
        </span>
        {actions && <div class="verdict-actions">{actions}</div>}
      </footer>
      <div class="verdict-provenance">
        <ProvenanceChip provenance={destination.visa.provenance} label="Nguồn quy tắc visa" />
      </div>
    </article>
  );
}
