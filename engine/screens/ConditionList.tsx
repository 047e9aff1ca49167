import { ConditionStateIcon } from "./checkIcons";
import type { ConditionResult, ConditionState } from "./types";

const STATE_NAMES: Readonly<Record<ConditionState, string>> = {
  met: "Đáp ứng",
  not_met: "Không đáp ứng",
  unknown: "Chưa rõ",
};

/** One line per condition with its state; a condition that is not met is struck through. */
export function ConditionList({ results }: { results: readonly ConditionResult[] | null | undefined }) {
  if (!results || results.length === 0) return null;
  return (
    <ul class="condition-list">
      {results.map((result, index) => (
        <li key={index} class={`condition is-${result.state}`}>
          <span class="condition-icon" role="img" aria-label={STATE_NAMES[result.state] ?? STATE_NAMES.unknown}>
            <ConditionStateIcon state={result.state} />
          </span>
          {result.state === "not_met" ? <s class="condition-label">{result.label_vi}</s> : <span class="condition-label">{result.label_vi}</span>}
        </li>
      ))}
    </ul>
  );
}
