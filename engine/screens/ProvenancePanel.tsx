import { SmartLink } from "../../shell/ui/SmartLink";
import { useLinks } from "../../shell/ui/links";
import { reviewedText, statusDescription, validityText } from "./checkLogic";
import { ReviewBadge } from "./ReviewBadge";
import { SourceItem } from "./SourceItem";
import type { Provenance } from "./types";

export interface ProvenancePanelProps {
  provenance: Provenance;
  /** What part of the answer the rule covers, when the caller knows it. */
  scope?: string;
}

/** Where a value comes from: review status, version and validity, sources, history and a way to
 *  report an error. */
export function ProvenancePanel({ provenance, scope }: ProvenancePanelProps) {
  const links = useLinks();
  return (
    <div class="provenance-panel">
      <div class="provenance-head">
        <ReviewBadge status={provenance.effective_review_status} />
        <span class="provenance-version">{validityText(provenance)}</span>
      </div>
      <p class="provenance-status">{statusDescription(provenance)}</p>
      {scope && <p class="provenance-line">Phạm vi: {scope}</p>}
      <p class="provenance-line">{reviewedText(provenance)}</p>
      {provenance.sources.length > 0 && (
        <div class="source-list">
          {provenance.sources.map((source) => (
            <SourceItem key={source.id} source={source} />
          ))}
        </div>
      )}
      <div class="provenance-links">
        <SmartLink href={links.ruleHref(provenance.rule_id)} class="check-link">
          Lịch sử phiên bản quy tắc
        </SmartLink>
        <SmartLink href={links.reportHref(provenance.rule_id)} class="check-link">
          Báo thông tin sai
        </SmartLink>
      </div>
    </div>
  );
}
