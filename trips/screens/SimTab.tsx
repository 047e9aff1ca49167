// The trip's SIM tab: per destination with rule data, in trip order, the SIM and eSIM options,
// plugs and voltage, and money habits.
import { useRuleInfo } from "../../shell/frame/coreState";
import { formatMoney } from "../../shell/lib/money";
import { call } from "../../shell/rpc";
import { Card, Notice } from "../../shell/ui";
import { loadOnChange } from "../../store/screens/loadOnChange";
import { plugLine, simTypeLabel, type Connectivity } from "./packingTypes";
import type { TripContext } from "./types";
import "./packing.css";

export function SimTab({ context }: { context: TripContext }) {
  const destinations = context.trip.destinations;
  const dataVersion = useRuleInfo()?.data_version;
  const loaded = loadOnChange(
    () => call<Connectivity[]>("tripConnectivity", { destinations }),
    [destinations.join(","), dataVersion],
  );
  if (loaded.data === undefined)
    return loaded.error ? <Notice kind="danger">{loaded.error}</Notice> : <p class="trip-loading">Đang tải…</p>;
  return (
    <div class="sim-tab">
      {loaded.data.map((entry) => (
        <DestinationConnectivity key={entry.country.iso3} entry={entry} />
      ))}
    </div>
  );
}

function DestinationConnectivity({ entry }: { entry: Connectivity }) {
  const { country, sim_esim, money } = entry;
  return (
    <section class="sim-destination" aria-label={country.name_vi}>
      <Card class="sim-head">
        <span class="flag" aria-hidden="true">
          {country.flag}
        </span>
        <h2 class="sim-country">{country.name_vi}</h2>
      </Card>
      <div class="sim-cards">
        <Card as="section" class="packing-card">
          <h3 class="packing-card-title">SIM / eSIM / chuyển vùng</h3>
          <p class="sim-text">{sim_esim.summary_vi}</p>
          <ul class="sim-options">
            {sim_esim.options.map((option, index) => (
              <li key={index} class="sim-option">
                <span class="sim-option-type">{simTypeLabel(option.type)}</span>
                {option.est_cost && (
                  <span class="sim-option-cost">~{formatMoney(option.est_cost.amount, option.est_cost.currency)}</span>
                )}
                <span class="sim-option-note">{option.note_vi}</span>
              </li>
            ))}
          </ul>
        </Card>
        <Card as="section" class="packing-card">
          <h3 class="packing-card-title">Điện & ổ cắm</h3>
          <p class="sim-text">{plugLine(entry)}</p>
        </Card>
        <Card as="section" class="packing-card">
          <h3 class="packing-card-title">Tiền tệ</h3>
          <p class="sim-text">
            {entry.currency_name_vi} ({entry.currency}). {money.cash_vs_card_vi}
          </p>
          <p class="sim-text">{money.tipping_vi}</p>
        </Card>
      </div>
    </section>
  );
}
