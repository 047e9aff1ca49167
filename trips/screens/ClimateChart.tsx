// The climate chart: twelve columns of average low/high temperatures on one shared scale, with
// the rain level, the best months and the month of travel. Self-contained: it draws an adapter's
// `climate_by_month` as given (the trip's weather tab and the country page both use it).
import { monthLabel } from "../../shell/lib/dates";
import { climateColumns, RAIN_LEVELS, temperatureRange, type ClimateColumn, type ClimateMonth } from "./plannerLogic";
import "./planner.css";

export const CLIMATE_CAPTION =
  "Nhiệt độ trung bình thấp/cao (°C). Thanh xanh: mức mưa (đậm = mưa nhiều). Số liệu khí hậu tham khảo.";

export interface ClimateChartProps {
  climate: readonly ClimateMonth[];
  /** The month 1–12 to frame, e.g. the month of departure. */
  highlight?: number;
  bestMonths?: readonly number[];
}

/** "Th3: 5–14°C, Mưa vừa, mùa đẹp". */
export function columnName(column: ClimateColumn, best: boolean): string {
  const rain = RAIN_LEVELS[column.rain] ?? column.rain;
  return `${monthLabel(column.month)}: ${temperatureRange(column.min, column.max)}, ${rain}${best ? ", mùa đẹp" : ""}`;
}

// The bar shows its slice of one gradient laid over the whole track, so a colour always means the
// same temperature: warm at the year's top, cool at its bottom.
function barStyle(column: ClimateColumn): Record<string, string> {
  const rest = 100 - column.height;
  return {
    top: `${column.top}%`,
    height: `${column.height}%`,
    backgroundSize: `100% ${(100 / column.height) * 100}%`,
    backgroundPosition: `0 ${rest > 0 ? (column.top / rest) * 100 : 0}%`,
  };
}

export function ClimateChart({ climate, highlight, bestMonths = [] }: ClimateChartProps) {
  const columns = climateColumns(climate);
  if (columns.length === 0) return null;
  return (
    <figure class="climate-chart">
      <div class="climate-columns">
        {columns.map((column) => {
          const best = bestMonths.includes(column.month);
          const current = column.month === highlight;
          return (
            <div
              key={column.month}
              role="img"
              aria-label={columnName(column, best)}
              aria-current={current ? "true" : undefined}
              class={current ? "climate-col is-highlight" : "climate-col"}
            >
              <span class="climate-temp">{column.max}°</span>
              <div class="climate-track">
                <div class="climate-bar" style={barStyle(column)} />
              </div>
              <span class="climate-temp">{column.min}°</span>
              <span class="climate-month">{monthLabel(column.month)}</span>
              <span class={`climate-rain is-${column.rain}`} title={RAIN_LEVELS[column.rain] ?? column.rain} />
              <span class={best ? "climate-best" : "climate-best is-empty"}>{best ? "Đẹp" : ""}</span>
            </div>
          );
        })}
      </div>
      <figcaption class="climate-caption">{CLIMATE_CAPTION}</figcaption>
    </figure>
  );
}
