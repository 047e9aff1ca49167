import { formatDate } from "../../shell/lib/dates";
import { Badge } from "../../shell/ui/Badge";
import { Notice } from "../../shell/ui/Notice";
import { MilestoneKindIcon } from "./checkIcons";
import { milestoneStatusBadge, timelineVerdictBox, todayMarkerIndex } from "./checkLogic";
import { MILESTONE_KINDS, toneLabelOf } from "./labels";
import { ProvenanceChip } from "./ProvenanceChip";
import type { Milestone, Timeline } from "./types";
import "./check.css";

/** The preparation timeline: whether the traveller is on time, then the dated milestones with a
 *  marker where today falls. */
export function TimelineView({ timeline }: { timeline: Timeline }) {
  const box = timelineVerdictBox(timeline.verdict);
  const marker = todayMarkerIndex(timeline.milestones);
  return (
    <div class="timeline-view">
      <Notice kind={box.kind} title={box.title}>
        {timeline.verdict_vi}
      </Notice>
      {timeline.assumed_processing && (
        <Notice kind="warning" title="Thời gian xử lý là giả định">
          Nguồn chính thức chưa công bố thời gian xử lý cho lộ trình này, nên các mốc khuyến nghị dựa trên giả định. Mốc
          chính thức (khung nộp hồ sơ, khai báo nhập cảnh) vẫn lấy từ quy tắc.
        </Notice>
      )}
      <ol class="timeline" aria-label="Các mốc chuẩn bị">
        {timeline.milestones.map((milestone, index) => [
          index === marker && (
            <li key="today-marker" class="timeline-today" aria-label="Hôm nay">
              <span class="timeline-today-label">Hôm nay</span>
            </li>
          ),
          <MilestoneRow key={`${milestone.id}:${milestone.date}`} milestone={milestone} />,
        ])}
      </ol>
    </div>
  );
}

function MilestoneRow({ milestone }: { milestone: Milestone }) {
  const kind = toneLabelOf(MILESTONE_KINDS, milestone.kind);
  const status = milestoneStatusBadge(milestone.status);
  return (
    <li class={`timeline-item is-${milestone.status}`}>
      <span class={`timeline-icon tone-${kind.tone}`}>
        <MilestoneKindIcon kind={milestone.kind} id={milestone.id} />
      </span>
      <div class="timeline-body">
        <div class="timeline-meta">
          <time class="timeline-date" dateTime={milestone.date}>
            {formatDate(milestone.date)}
          </time>
          <Badge tone={kind.tone}>{kind.label}</Badge>
          {status && (
            <Badge tone={status.tone} dot>
              {status.label}
            </Badge>
          )}
        </div>
        <p class="timeline-title">{milestone.title_vi}</p>
        <p class="timeline-detail">{milestone.detail_vi}</p>
        <ProvenanceChip provenance={milestone.provenance} />
      </div>
    </li>
  );
}
