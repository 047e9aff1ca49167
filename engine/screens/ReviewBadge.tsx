import { Badge } from "../../shell/ui/Badge";
import { ReviewStatusIcon } from "./checkIcons";
import { REVIEW_STATUSES, toneLabelOf } from "./labels";
import type { ReviewStatus } from "./types";

/** A review status as a badge in its tone, with the status's own icon. */
export function ReviewBadge({ status }: { status: ReviewStatus }) {
  const { label, tone } = toneLabelOf(REVIEW_STATUSES, status);
  return (
    <Badge tone={tone} class="review-badge">
      <ReviewStatusIcon status={status} size={14} />
      {label}
    </Badge>
  );
}
