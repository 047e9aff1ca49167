// Budget tab: the estimate for the trip's group in the chosen spending style beside the tracking
// table of the trip's budget lines. The estimate is the core's (tripBudget), loaded again on every
// stored change; only the style is screen state, `balanced` whenever the tab opens.
import { useState } from "preact/hooks";
import { call } from "../../shell/rpc";
import { Notice, Segmented, Spinner } from "../../shell/ui";
import { loadOnChange } from "../../store/screens/loadOnChange";
import { BudgetEstimateView } from "./BudgetEstimateView";
import { BudgetTracking } from "./BudgetTracking";
import { estimateHeading, type BudgetLine, type TripBudget } from "./budgetLogic";
import type { TripContext } from "./types";
import "./budget.css";

export function BudgetTab({ context }: { context: TripContext }) {
  const [style, setStyle] = useState("balanced");
  const trip = context.trip;
  const loaded = loadOnChange(
    () => call<TripBudget | null>("tripBudget", { trip_id: trip.id, profile: style }),
    [trip.id, style, context.data_version],
  );
  if (loaded.error) return <Notice kind="danger">{loaded.error}</Notice>;
  const budget = loaded.data;
  if (!budget) return <Spinner />;
  return (
    <div class="budget-tab">
      <section class="budget-column" aria-labelledby="budget-estimate-title">
        <h2 class="budget-heading" id="budget-estimate-title">
          {estimateHeading(budget)}
        </h2>
        <Segmented
          value={style}
          onChange={setStyle}
          ariaLabel="Mức chi tiêu"
          options={budget.styles.map((s) => ({ value: s.key, label: s.label_vi }))}
        />
        {budget.estimate && <BudgetEstimateView estimate={budget.estimate} groups={budget.cost_groups} />}
      </section>
      <BudgetTracking
        tripId={trip.id}
        lines={context.budget as unknown as BudgetLine[]}
        budget={budget}
        style={style}
      />
    </div>
  );
}
