// Test harness for the check screens' display components: bundled by check-bundle.ts and
// injected into a preview page, it mounts the real components over an assessment or timeline
// the test hands in. Not part of the product.
import { render } from "preact";
import { useState } from "preact/hooks";
import { AssessmentDetails } from "../engine/screens/AssessmentDetails";
import { ChecklistView } from "../engine/screens/ChecklistView";
import { TimelineView } from "../engine/screens/TimelineView";
import { TransitStops } from "../engine/screens/TransitStops";
import type { ChecklistItem, Timeline, TripAssessment } from "../engine/screens/types";
import { VerdictCard } from "../engine/screens/VerdictCard";
import { call } from "../shell/rpc";
import { LinkContext, desktopLinks } from "../shell/ui/links";

function mount(node: preact.VNode): void {
  const root = document.createElement("div");
  root.id = "harness";
  root.style.padding = "24px";
  root.style.maxWidth = "960px";
  root.style.display = "grid";
  root.style.gap = "16px";
  document.body.replaceChildren(root);
  document.body.style.overflow = "auto";
  render(<LinkContext.Provider value={desktopLinks("https://korvane.example/")}>{node}</LinkContext.Provider>, root);
}

function TickableChecklist({ items }: { items: ChecklistItem[] }) {
  const [ticked, setTicked] = useState<Record<string, boolean>>({});
  return <ChecklistView items={items} ticked={ticked} onToggle={(key, on) => setTicked({ ...ticked, [key]: on })} />;
}

const harness = {
  assess: (profile: unknown, now: string) => call<TripAssessment>("assessTrip", { profile, now }),
  mountAssessment: (trip: TripAssessment) =>
    mount(
      <>
        {trip.destinations.map((d) => (
          <VerdictCard key={d.destination.iso3} destination={d} />
        ))}
        {trip.destinations.map((d) => (
          <AssessmentDetails key={d.destination.iso3} destination={d} />
        ))}
        <TransitStops transit={trip.transit} />
        <ChecklistView items={trip.checklist} />
      </>,
    ),
  mountChecklist: (items: ChecklistItem[]) => mount(<TickableChecklist items={items} />),
  mountTimeline: (timeline: Timeline) => mount(<TimelineView timeline={timeline} />),
};

declare global {
  interface Window {
    korvaneCheckHarness: typeof harness;
  }
}
window.korvaneCheckHarness = harness;
