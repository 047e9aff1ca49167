// Test harness for the climate chart: bundled by planner.spec.ts and injected into a preview page,
// it mounts the real chart in a card of a given width over climate data the test hands in. Not
// part of the product.
import { render } from "preact";
import { ClimateChart } from "../trips/screens/ClimateChart";
import type { ClimateMonth } from "../trips/screens/plannerLogic";
import { Card } from "../shell/ui";

const harness = {
  mountChart: (climate: ClimateMonth[], width: number, highlight?: number, best?: number[]) => {
    const root = document.createElement("div");
    root.style.padding = "24px";
    document.body.replaceChildren(root);
    render(
      <div style={{ width: `${width}px` }}>
        <Card class="weather-card">
          <ClimateChart climate={climate} highlight={highlight} bestMonths={best} />
        </Card>
      </div>,
      root,
    );
  },
};

declare global {
  interface Window {
    korvaneChartHarness: typeof harness;
  }
}
window.korvaneChartHarness = harness;
