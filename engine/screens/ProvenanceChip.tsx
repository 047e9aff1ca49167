import { useId, useState } from "preact/hooks";
import { IconChevronDown } from "../../shell/ui/icons";
import { toneClass } from "../../shell/ui/tones";
import { ReviewStatusIcon } from "./checkIcons";
import { provenanceChipText } from "./checkLogic";
import { REVIEW_STATUSES, toneLabelOf } from "./labels";
import { ProvenancePanel } from "./ProvenancePanel";
import type { Provenance } from "./types";
import "./check.css";

export interface ProvenanceChipProps {
  provenance: Provenance | null | undefined;
  scope?: string;
  label?: string;
}

/** A small toggle naming a value's source and review status; it opens the provenance panel
 *  beneath. Nothing when the value has no provenance. */
export function ProvenanceChip({ provenance, scope, label = "Nguồn" }: ProvenanceChipProps) {
  const [open, setOpen] = useState(false);
  const panelId = useId();
  if (!provenance) return null;
  const status = provenance.effective_review_status;
  const { tone } = toneLabelOf(REVIEW_STATUSES, status);
  return (
    <div class={open ? "provenance is-open" : "provenance"}>
      <button
        type="button"
        class={`provenance-chip ${toneClass(tone)}`}
        aria-expanded={open}
        aria-controls={panelId}
        onClick={() => setOpen(!open)}
      >
        <ReviewStatusIcon status={status} size={14} />
        <span class="provenance-chip-text">{provenanceChipText(provenance, label)}</span>
        <IconChevronDown class="provenance-chip-chevron" size={14} />
      </button>
      {open && (
        <div id={panelId}>
          <ProvenancePanel provenance={provenance} scope={scope} />
        </div>
      )}
    </div>
  );
}
