// "So sánh": up to four installed destinations side by side for the current month, as the core's
// comparison (compareDestinations) writes them; the screen holds only the chosen codes.
import { useEffect, useState } from "preact/hooks";
import { call, onEvent } from "../../shell/rpc";
import { ChipSelect, Notice } from "../../shell/ui";
import { useCountryLabels } from "./countryLabels";
import { FIRST_COMPARED, keepLastChosen, utcMonth, type Comparison } from "./plannerLogic";
import "./planner.css";

const COMPARE_DAYS = 7;

type Loaded = { state: "loading" } | { state: "ready"; comparison: Comparison } | { state: "failed" };

export function CompareDestinations() {
  const { adapters } = useCountryLabels();
  const [codes, setCodes] = useState<string[]>([...FIRST_COMPARED]);
  const [loaded, setLoaded] = useState<Loaded>({ state: "loading" });
  const [rulesVersion, setRulesVersion] = useState(0);
  useEffect(() => onEvent((event) => event.event === "rules" && setRulesVersion((v) => v + 1)), []);
  const codeKey = codes.join(",");

  useEffect(() => {
    let current = true;
    const params = {
      codes,
      passport_country: "VNM",
      residence_country: "VNM",
      month: utcMonth(),
      days: COMPARE_DAYS,
    };
    call<Comparison>("compareDestinations", params).then(
      (comparison) => current && setLoaded({ state: "ready", comparison }),
      () => current && setLoaded({ state: "failed" }),
    );
    return () => {
      current = false;
    };
  }, [codeKey, rulesVersion]);

  return (
    <div class="planner-tool">
      <p class="planner-note">Chọn tối đa 4 điểm đến.</p>
      <ChipSelect
        ariaLabel="Điểm đến"
        values={codes}
        onChange={(next) => setCodes(keepLastChosen(next))}
        options={adapters.map((a) => ({ value: a.iso3, label: `${a.flag} ${a.name_vi}` }))}
      />
      {loaded.state === "failed" && <Notice kind="danger">Không so sánh được các điểm đến. Hãy thử lại.</Notice>}
      {loaded.state === "ready" && loaded.comparison.columns.length > 0 && (
        <ComparisonTable comparison={loaded.comparison} />
      )}
    </div>
  );
}

function ComparisonTable({ comparison }: { comparison: Comparison }) {
  return (
    <div class="compare-table-wrap">
      <table class="compare-table">
        <thead>
          <tr>
            <td />
            {comparison.columns.map((column) => (
              <th key={column.destination.iso3} scope="col">
                <span aria-hidden="true">{column.destination.flag}</span> {column.destination.name_vi}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {comparison.rows.map((row) => (
            <tr key={row.key}>
              <th scope="row">{row.label_vi}</th>
              {row.values.map((value, index) => (
                <td key={comparison.columns[index]?.destination.iso3 ?? index}>{value}</td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
