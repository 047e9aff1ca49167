import { Badge } from "../../shell/ui/Badge";
import { Card } from "../../shell/ui/Card";
import { ConditionList } from "./ConditionList";
import { TRANSIT_OUTCOMES, toneLabelOf } from "./labels";
import { ProvenanceChip } from "./ProvenanceChip";
import type { ConnectionMode, TransitAssessment } from "./types";
import "./check.css";

const MODE_LINES: Readonly<Record<ConnectionMode, string>> = {
  airside: "Ở lại khu quá cảnh (airside)",
  landside: "Qua cửa nhập cảnh (landside)",
  unknown: "Chưa rõ hình thức nối chuyến",
};

/** One card per connection airport: what the stop requires and why. */
export function TransitStops({ transit }: { transit: TransitAssessment | null | undefined }) {
  if (!transit || transit.stops.length === 0) return null;
  return (
    <div class="transit-stops">
      {transit.stops.map((stop, index) => {
        const outcome = toneLabelOf(TRANSIT_OUTCOMES, stop.outcome);
        const { resolution } = stop;
        const alternatives = resolution.conditional_alternatives;
        const notes = resolution.rule?.transit?.notes_vi;
        return (
          <Card key={`${stop.airport.iata}:${index}`} as="article" class="transit-stop">
            <div class="detail-head">
              <div>
                <h3 class="transit-title">
                  <span class="transit-iata">{stop.airport.iata}</span> {stop.airport.name}
                </h3>
                <p class="transit-country">{stop.airport.country_name_vi}</p>
              </div>
              <Badge tone={outcome.tone} dot>
                {outcome.label}
              </Badge>
            </div>
            <p class="transit-mode">{MODE_LINES[stop.mode] ?? MODE_LINES.unknown}</p>
            <p>{stop.message_vi}</p>
            {stop.mode_reasons_vi.length > 0 && (
              <ul class="transit-reasons">
                {stop.mode_reasons_vi.map((reason, i) => (
                  <li key={i}>{reason}</li>
                ))}
              </ul>
            )}
            {alternatives.length > 0 && (
              <div class="alternatives-box">
                <p class="alternatives-title">Có thể được miễn nếu:</p>
                {alternatives.map((alternative) => (
                  <ConditionList key={alternative.rule.rule_id} results={alternative.conditions} />
                ))}
              </div>
            )}
            {notes && <p class="transit-notes">{notes}</p>}
            <ProvenanceChip provenance={resolution.provenance ?? alternatives[0]?.provenance} />
          </Card>
        );
      })}
    </div>
  );
}
