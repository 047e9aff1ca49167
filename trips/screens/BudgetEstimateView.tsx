// The result view of a budget estimate: summary, the bar split by group with its legend, one card
// per group with its lines, and the footer with the disclaimer and the rates' date.
import { ProvenanceChip } from "../../engine/screens/ProvenanceChip";
import { formatDate } from "../../shell/lib/dates";
import { formatBudgetRange, formatMoney } from "../../shell/lib/money";
import { Badge, Card } from "../../shell/ui";
import type { CostGroup, Estimate, EstimateLine } from "./budgetLogic";

function labelOf(groups: readonly CostGroup[], key: string): CostGroup {
  return groups.find((g) => g.key === key) ?? { key, label_vi: key, description_vi: "" };
}

/** Whole percent of the total; an empty total has no shares. */
function shareOf(part: number, total: number): number {
  return total > 0 ? (part / total) * 100 : 0;
}

function LineRow({ line, currency }: { line: EstimateLine; currency: string }) {
  const official = line.basis === "official";
  return (
    <li class="budget-line">
      <div class="budget-line-head">
        <span class="budget-line-label">
          {line.label_vi}{" "}
          <Badge tone={official ? "warn" : "neutral"}>{official ? "Chính thức" : "Ước tính"}</Badge>
        </span>
        <span class="budget-line-amount">
          {formatBudgetRange(line.low, line.high, currency)}
          {official && line.currency !== currency && (
            <span class="budget-own"> ({formatMoney(line.amount, line.currency)})</span>
          )}
        </span>
      </div>
      {line.note_vi && <p class="budget-line-note">{line.note_vi}</p>}
      {line.provenance && <ProvenanceChip provenance={line.provenance} />}
    </li>
  );
}

export function BudgetEstimateView({ estimate, groups }: { estimate: Estimate; groups: readonly CostGroup[] }) {
  const { currency } = estimate;
  return (
    <div class="budget-estimate">
      <Card as="section" class="budget-summary" aria-labelledby="budget-summary-caption">
        <div class="budget-summary-main">
          <p class="budget-caption" id="budget-summary-caption">
            {estimate.has_travel_estimates ? "Tổng ước tính (khoảng)" : "Chi phí hành chính & chuẩn bị"}
          </p>
          <p class="budget-total">{formatBudgetRange(estimate.total_low, estimate.total_high, currency)}</p>
          <p class="budget-per-person">
            {formatBudgetRange(estimate.per_person_low, estimate.per_person_high, currency)} / người
          </p>
        </div>
        <div class="budget-official">
          <p class="budget-caption">Trong đó phí chính thức</p>
          <p class="budget-official-value">
            {formatBudgetRange(estimate.official_total, estimate.official_total, currency)}
          </p>
        </div>
      </Card>
      <div class="budget-bar" aria-hidden="true">
        {estimate.groups.map((g) => (
          <span key={g.group} class={`budget-bar-part budget-g-${g.group}`} style={{ width: `${shareOf(g.total, estimate.total)}%` }} />
        ))}
      </div>
      <ul class="budget-legend" aria-label="Tỷ lệ theo nhóm">
        {estimate.groups.map((g) => (
          <li key={g.group}>
            <span class={`budget-swatch budget-g-${g.group}`} aria-hidden="true" />
            {labelOf(groups, g.group).label_vi} {Math.round(shareOf(g.total, estimate.total))}%
          </li>
        ))}
      </ul>
      {estimate.groups.map((g) => {
        const info = labelOf(groups, g.group);
        return (
          <Card key={g.group} as="section" class="budget-group" aria-labelledby={`budget-group-${g.group}`}>
            <header class="budget-group-head">
              <div>
                <h3 class="budget-group-title" id={`budget-group-${g.group}`}>
                  <span class={`budget-swatch budget-g-${g.group}`} aria-hidden="true" />
                  {info.label_vi}
                </h3>
                <p class="budget-group-description">{info.description_vi}</p>
              </div>
              <p class="budget-group-amount">{formatBudgetRange(g.low, g.high, currency)}</p>
            </header>
            <ul class="budget-lines">
              {estimate.lines
                .filter((line) => line.group === g.group)
                .map((line) => (
                  <LineRow key={line.key} line={line} currency={currency} />
                ))}
            </ul>
          </Card>
        );
      })}
      <p class="budget-footer">
        {estimate.disclaimer_vi} Tỷ giá tham khảo ngày {formatDate(estimate.rates_as_of)}.
      </p>
    </div>
  );
}
