// Visa tab: the follow-up questions for the chosen member (answers edit the member, and the trip
// when dates, style or route change), the detail sections per destination, and beside them the
// route editor and the transit stops.
import { useState } from "preact/hooks";
import { AssessmentDetails } from "../../engine/screens/AssessmentDetails";
import { FollowUpPanel } from "../../engine/screens/FollowUpPanel";
import type { TravellerProfile } from "../../engine/screens/followUp";
import { TransitStops } from "../../engine/screens/TransitStops";
import { useWorldPickList } from "../../shell/lib/countries";
import { call } from "../../shell/rpc";
import { Notice } from "../../shell/ui";
import { useChosenMember } from "./MemberSelector";
import { type SaveAnswer } from "./recordLabels";
import { RouteEditor } from "./RouteEditor";
import { memberFromProfile, profileOf, tripFromProfile } from "./visaEdits";
import type { Member, MemberAssessment, TripContext } from "./types";

export function VisaTab({ context }: { context: TripContext }) {
  const { chosen, selector } = useChosenMember(context);
  const world = useWorldPickList() ?? [];
  const [problem, setProblem] = useState<string | null>(null);
  if (!chosen) return selector;

  const save = async (entry: MemberAssessment, next: TravellerProfile) => {
    setProblem(null);
    try {
      // Through the core's member check: an answer outside its limits (an age of 150, a
      // passport expiry with a five-digit year) is refused with its message, never stored.
      const answer = await call<SaveAnswer<Member>>("saveMember", {
        member: memberFromProfile(entry.member, next),
      });
      if (!answer.ok) return setProblem(answer.error_vi);
      const trip = tripFromProfile(context.trip, next);
      if (trip) await call("updateTrip", { trip });
    } catch (error) {
      setProblem(error instanceof Error ? error.message : String(error));
    }
  };
  const { assessment } = chosen;
  return (
    <div class="trip-visa">
      {selector}
      <div class="trip-columns">
        <div class="trip-main">
          {problem && <Notice kind="danger">{problem}</Notice>}
          <FollowUpPanel
            questions={assessment.questions}
            profile={profileOf(context.trip, chosen.member)}
            countries={world}
            onChange={(next) => void save(chosen, next)}
          />
          {assessment.destinations.map((destination) => (
            <section key={destination.destination.iso3} class="trip-destination">
              <h2 class="trip-destination-title">
                <span class="flag" aria-hidden="true">
                  {destination.destination.flag}
                </span>{" "}
                {destination.destination.name_vi}
              </h2>
              <AssessmentDetails destination={destination} />
            </section>
          ))}
        </div>
        <aside class="trip-side">
          <RouteEditor trip={context.trip} />
          {assessment.transit && <TransitStops transit={assessment.transit} />}
        </aside>
      </div>
    </div>
  );
}
