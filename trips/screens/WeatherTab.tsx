// The trip's weather tab: the climate of every destination with an installed adapter, the month
// of departure framed. Average climate from the adapters, not a forecast.
import { useEffect, useId, useState } from "preact/hooks";
import { monthOf } from "../../shell/lib/dates";
import { call } from "../../shell/rpc";
import { Card, EmptyState, Notice, Spinner } from "../../shell/ui";
import { ClimateChart } from "./ClimateChart";
import type { ClimateMonth } from "./plannerLogic";
import type { TripContext } from "./types";
import "./planner.css";

const WEATHER_NOTE = "Khí hậu trung bình theo tháng, để biết nên chuẩn bị gì. Không phải dự báo thời tiết.";

/** The parts of an adapter this tab reads. */
interface ClimateGuide {
  country: { iso3: string; name_vi: string; flag: string };
  travel_knowledge: {
    climate_by_month: ClimateMonth[];
    climate_summary_vi?: string;
    best_time: { months: number[]; summary_vi: string };
  };
}

type Loaded = { state: "loading" } | { state: "ready"; guides: ClimateGuide[] } | { state: "failed" };

function departureMonth(date: string | undefined): number | undefined {
  if (!date) return undefined;
  const month = monthOf(date);
  return Number.isInteger(month) && month >= 1 && month <= 12 ? month : undefined;
}

export function WeatherTab({ context }: { context: TripContext }) {
  const [loaded, setLoaded] = useState<Loaded>({ state: "loading" });
  const codes = [...new Set(context.trip.destinations)];
  const codeKey = codes.join(",");

  useEffect(() => {
    let current = true;
    Promise.all(codes.map((iso3) => call<ClimateGuide | null>("getAdapter", { iso3 }))).then(
      (found) => current && setLoaded({ state: "ready", guides: found.filter((g): g is ClimateGuide => g !== null) }),
      () => current && setLoaded({ state: "failed" }),
    );
    return () => {
      current = false;
    };
  }, [codeKey, context.data_version]);

  if (loaded.state === "loading") return <Spinner />;
  if (loaded.state === "failed") return <Notice kind="danger">Không tải được dữ liệu khí hậu.</Notice>;
  if (loaded.guides.length === 0)
    return <EmptyState title="Chưa có dữ liệu khí hậu cho các điểm đến của chuyến đi." />;
  const highlight = departureMonth(context.trip.depart_date);
  return (
    <div class="weather-cards">
      {loaded.guides.map((guide) => (
        <WeatherCard key={guide.country.iso3} guide={guide} highlight={highlight} />
      ))}
    </div>
  );
}

function WeatherCard({ guide, highlight }: { guide: ClimateGuide; highlight?: number }) {
  const nameId = useId();
  const knowledge = guide.travel_knowledge;
  return (
    <Card as="article" class="weather-card" aria-labelledby={nameId}>
      <h3 class="weather-card-head">
        <span class="flag" aria-hidden="true">
          {guide.country.flag}
        </span>
        <span id={nameId}>{guide.country.name_vi}</span>
      </h3>
      {knowledge.climate_summary_vi && <p class="weather-card-text">{knowledge.climate_summary_vi}</p>}
      <p class="weather-card-text">{knowledge.best_time.summary_vi}</p>
      <ClimateChart climate={knowledge.climate_by_month} highlight={highlight} bestMonths={knowledge.best_time.months} />
      <p class="weather-note">{WEATHER_NOTE}</p>
    </Card>
  );
}
