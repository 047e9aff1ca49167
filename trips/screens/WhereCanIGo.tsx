// "Tôi có thể đi đâu?": every installed destination for a month, judged by the core's planner
// (planDestinations) against the filters; the screen holds only the filter values.
import { useEffect, useId, useState } from "preact/hooks";
import { VERDICTS } from "../../engine/screens/labels";
import { formatVndRounded, ratesNote } from "../../shell/lib/money";
import { call, onEvent } from "../../shell/rpc";
import { Badge, Card, ChipSelect, Field, Notice, SelectBox, Spinner, TextInput } from "../../shell/ui";
import {
  budgetVnd,
  COST_STYLES,
  DIFFICULTY_LEVELS,
  INTERESTS,
  MAX_DAYS,
  MIN_DAYS,
  nextMonth,
  PLANNER_NOTE,
  plannerDays,
  temperatureRange,
  type CostStyle,
  type PlannerResult,
} from "./plannerLogic";
import "./planner.css";

const MONTH_OPTIONS = Array.from({ length: 12 }, (_, i) => ({ value: String(i + 1), label: `Tháng ${i + 1}` }));
const STYLE_OPTIONS = COST_STYLES.map((s) => ({ value: s.value, label: s.label }));
const LEVEL_OPTIONS = DIFFICULTY_LEVELS.map((d) => ({ value: String(d.level), label: d.label }));

type Loaded = { state: "loading" } | { state: "ready"; results: PlannerResult[] } | { state: "failed" };

/** The active rule data changed: a counter that the results depend on. */
function useRulesVersion(): number {
  const [version, setVersion] = useState(0);
  useEffect(() => onEvent((event) => event.event === "rules" && setVersion((v) => v + 1)), []);
  return version;
}

export function WhereCanIGo() {
  const [month, setMonth] = useState(() => String(nextMonth()));
  const [daysText, setDaysText] = useState("7");
  const [style, setStyle] = useState<CostStyle>("balanced");
  const [maxLevel, setMaxLevel] = useState("4");
  const [budgetText, setBudgetText] = useState("");
  const [interests, setInterests] = useState<string[]>([]);
  const [loaded, setLoaded] = useState<Loaded>({ state: "loading" });
  const rulesVersion = useRulesVersion();
  const days = plannerDays(daysText);
  const budget = budgetVnd(budgetText);
  const interestKey = interests.join(",");

  useEffect(() => {
    let current = true;
    const filters = {
      passport_country: "VNM",
      residence_country: "VNM",
      origin: "SGN",
      month: Number(month),
      days,
      budget_profile: style,
      max_complexity: Number(maxLevel),
      interests,
      ...(budget === undefined ? {} : { budget_vnd: budget }),
    };
    call<PlannerResult[]>("planDestinations", { filters }).then(
      (results) => current && setLoaded({ state: "ready", results }),
      () => current && setLoaded({ state: "failed" }),
    );
    return () => {
      current = false;
    };
    // `interests` is read through its key: a new array with the same choices asks nothing new.
  }, [month, days, style, maxLevel, budget, interestKey, rulesVersion]);

  return (
    <div class="planner-tool">
      <div class="planner-filters">
        <Field label="Tháng đi">
          <SelectBox value={month} options={MONTH_OPTIONS} onChange={(e) => setMonth(e.currentTarget.value)} />
        </Field>
        <Field label="Số ngày">
          <TextInput
            type="number"
            min={MIN_DAYS}
            max={MAX_DAYS}
            value={daysText}
            onInput={(e) => setDaysText(e.currentTarget.value)}
            onBlur={() => setDaysText(String(days))}
          />
        </Field>
        <Field label="Mức chi tiêu">
          <SelectBox value={style} options={STYLE_OPTIONS} onChange={(e) => setStyle(e.currentTarget.value as CostStyle)} />
        </Field>
        <Field label="Thủ tục tối đa">
          <SelectBox value={maxLevel} options={LEVEL_OPTIONS} onChange={(e) => setMaxLevel(e.currentTarget.value)} />
        </Field>
        <Field label="Ngân sách / người (triệu VND)" optional>
          <TextInput
            type="number"
            min={0}
            step="any"
            inputMode="decimal"
            value={budgetText}
            onInput={(e) => setBudgetText(e.currentTarget.value)}
          />
        </Field>
      </div>
      <ChipSelect
        ariaLabel="Sở thích"
        values={interests}
        onChange={setInterests}
        options={INTERESTS.map((i) => ({ value: i.value, label: i.label }))}
      />
      <p class="planner-note">
        {PLANNER_NOTE}
        {ratesNote()}
      </p>
      {loaded.state === "loading" && <Spinner />}
      {loaded.state === "failed" && <Notice kind="danger">Không tính được gợi ý điểm đến. Hãy thử lại.</Notice>}
      {loaded.state === "ready" && (
        <div class="planner-cards">
          {loaded.results.map((result) => (
            <ResultCard key={result.destination.iso3} result={result} />
          ))}
        </div>
      )}
    </div>
  );
}

function summaryLine(result: PlannerResult): string {
  const verdict = VERDICTS[result.overall as keyof typeof VERDICTS]?.label ?? result.overall;
  const cost = result.est_cost_vnd === null ? "chưa có dữ liệu chi phí" : `~${formatVndRounded(result.est_cost_vnd)}`;
  const climate = result.climate ? temperatureRange(result.climate.min, result.climate.max) : "—";
  return `${verdict} · ${cost} · ${climate}`;
}

function ResultCard({ result }: { result: PlannerResult }) {
  const nameId = useId();
  return (
    <Card as="article" class={result.matches ? "planner-card" : "planner-card is-dimmed"} aria-labelledby={nameId}>
      <div class="planner-card-head">
        <span class="flag" aria-hidden="true">
          {result.destination.flag}
        </span>
        <h3 id={nameId} class="planner-card-name">
          {result.destination.name_vi}
        </h3>
        {result.matches && <Badge tone="ok">Phù hợp</Badge>}
      </div>
      <p class="planner-card-line">{summaryLine(result)}</p>
      <ul class="planner-reasons">
        {result.reasons_vi.map((reason) => (
          <li key={reason}>{reason}</li>
        ))}
        {result.fails_vi.map((fail) => (
          <li key={fail} class="is-fail">
            ✕ {fail}
          </li>
        ))}
      </ul>
    </Card>
  );
}
