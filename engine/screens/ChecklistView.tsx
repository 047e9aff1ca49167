import { Badge } from "../../shell/ui/Badge";
import { Disclosure } from "../../shell/ui/Disclosure";
import { formatDate } from "../../shell/lib/dates";
import { checklistProgress, splitChecklist } from "./checkLogic";
import { ConditionList } from "./ConditionList";
import { Section } from "./AssessmentDetails";
import { DOCUMENT_LEVELS, toneLabelOf } from "./labels";
import { ProvenanceChip } from "./ProvenanceChip";
import type { ChecklistItem } from "./types";
import "./check.css";

export interface ChecklistViewProps {
  items: readonly ChecklistItem[];
  /** Checklist key → ticked. */
  ticked?: Readonly<Record<string, boolean>>;
  /** Without it the list is read-only: plain markers, no progress. */
  onToggle?: (key: string, ticked: boolean) => void;
}

const NONE: Readonly<Record<string, boolean>> = {};

/** The official requirements and the preparation tips, each with why and where it comes from. */
export function ChecklistView({ items, ticked = NONE, onToggle }: ChecklistViewProps) {
  const { official, tips } = splitChecklist(items);
  const progress = checklistProgress(items, ticked);
  return (
    <div class="checklist-view">
      {onToggle && <ProgressRing done={progress.done} total={progress.total} text={progress.text} />}
      {official.length > 0 && (
        <Section
          title="Yêu cầu chính thức"
          subtitle={'Dựa trên quy tắc có nguồn — bấm "Nguồn" để kiểm tra.'}
        >
          <ItemList items={official} ticked={ticked} onToggle={onToggle} />
        </Section>
      )}
      {tips.length > 0 && (
        <Section title="Gợi ý chuẩn bị" subtitle="Kinh nghiệm du lịch — không phải yêu cầu pháp lý.">
          <ItemList items={tips} ticked={ticked} onToggle={onToggle} />
        </Section>
      )}
    </div>
  );
}

function ProgressRing({ done, total, text }: { done: number; total: number; text: string }) {
  const share = total > 0 ? done / total : 0;
  const circumference = 2 * Math.PI * 16;
  return (
    <div class="checklist-progress">
      <svg
        class="progress-ring"
        width="44"
        height="44"
        viewBox="0 0 40 40"
        role="progressbar"
        aria-label="Tiến độ chuẩn bị"
        aria-valuemin={0}
        aria-valuemax={total}
        aria-valuenow={done}
      >
        <circle cx="20" cy="20" r="16" class="progress-ring-track" />
        <circle
          cx="20"
          cy="20"
          r="16"
          class="progress-ring-fill"
          stroke-dasharray={`${circumference * share} ${circumference}`}
          transform="rotate(-90 20 20)"
        />
      </svg>
      <p class="checklist-progress-text">{text}</p>
    </div>
  );
}

function ItemList({
  items,
  ticked,
  onToggle,
}: {
  items: readonly ChecklistItem[];
  ticked: Readonly<Record<string, boolean>>;
  onToggle?: (key: string, ticked: boolean) => void;
}) {
  return (
    <ul class="checklist">
      {items.map((item) => {
        const done = ticked[item.key] === true;
        const level = toneLabelOf(DOCUMENT_LEVELS, item.level);
        return (
          <li key={item.key} class={done ? "checklist-item is-done" : "checklist-item"}>
            {onToggle ? (
              <input
                type="checkbox"
                class="check-box checklist-box"
                checked={done}
                aria-label={item.label_vi}
                onChange={(event) => onToggle(item.key, event.currentTarget.checked)}
              />
            ) : (
              <span class="checklist-marker" aria-hidden="true" />
            )}
            <div class="checklist-body">
              <div class="checklist-head">
                <span class="checklist-label">{done ? <s>{item.label_vi}</s> : item.label_vi}</span>
                <Badge tone={level.tone}>{level.label}</Badge>
              </div>
              {item.due_date && <p class="detail-meta">Hạn: {formatDate(item.due_date)}</p>}
              {item.notes_vi && <p class="checklist-notes">{item.notes_vi}</p>}
              <ConditionList results={item.conditions} />
              {item.why_vi && (
                <Disclosure summary="Tại sao?">
                  <p>{item.why_vi}</p>
                </Disclosure>
              )}
              <ProvenanceChip provenance={item.provenance} />
            </div>
          </li>
        );
      })}
    </ul>
  );
}
