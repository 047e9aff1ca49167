// The trip screen (/trips/:id[/:tab]): the header with readiness, the tab bar and the body of
// the current tab. Everything is loaded in one tripContext call, again on every stored change and
// whenever the active rule data changes, so assessments always follow the data.
import type { JSX } from "preact";
import { TripDocumentsTab } from "../../documents/screens/TripDocumentsTab";
import { ComingSoon } from "../../shell/frame/Placeholder";
import { useRuleInfo } from "../../shell/frame/coreState";
import { call } from "../../shell/rpc";
import { Notice, PageFrame, ProgressBar, SmartLink } from "../../shell/ui";
import { loadOnChange } from "../../store/screens/loadOnChange";
import { BookingsTab, FLIGHT_KINDS, HOTEL_KINDS } from "./BookingsTab";
import { BudgetTab } from "./BudgetTab";
import { useCountryLabels } from "./countryLabels";
import { CustomsTab } from "./CustomsTab";
import { EmergencyTab } from "./EmergencyTab";
import { ItineraryTab } from "./ItineraryTab";
import { MembersTab } from "./MembersTab";
import { OverviewTab } from "./OverviewTab";
import { PackingTab } from "./PackingTab";
import { PackTab } from "./PackTab";
import { ShareTripAction } from "./ShareTripDialog";
import { SimTab } from "./SimTab";
import { TimelineTab } from "./TimelineTab";
import { datesLine, destinationsLine, TRIP_TABS } from "./tripLogic";
import type { TripContext } from "./types";
import { VisaTab } from "./VisaTab";
import { WeatherTab } from "./WeatherTab";
import "./trips.css";
import "./tripRecords.css";

const BODIES: Record<string, (props: { context: TripContext }) => JSX.Element | null> = {
  overview: OverviewTab,
  visa: VisaTab,
  timeline: TimelineTab,
  customs: CustomsTab,
  emergency: EmergencyTab,
  members: MembersTab,
  flights: ({ context }) => <BookingsTab context={context} kinds={FLIGHT_KINDS} />,
  hotels: ({ context }) => <BookingsTab context={context} kinds={HOTEL_KINDS} />,
  itinerary: ItineraryTab,
  budget: BudgetTab,
  weather: WeatherTab,
  packing: PackingTab,
  sim: SimTab,
  pack: PackTab,
  documents: TripDocumentsTab,
};

export function TripScreen({ id, tab }: { id: string; tab: string }) {
  const dataVersion = useRuleInfo()?.data_version;
  const loaded = loadOnChange(() => call<TripContext | null>("tripContext", { trip_id: id }), [id, dataVersion]);
  const { labelOf } = useCountryLabels();
  if (loaded.data === undefined) {
    if (loaded.error)
      return (
        <PageFrame title="Chuyến đi">
          <Notice kind="danger" title="Không tải được chuyến đi">
            {loaded.error}
          </Notice>
        </PageFrame>
      );
    return <p class="trip-loading">Đang tải…</p>;
  }
  const context = loaded.data;
  if (!context)
    return (
      <PageFrame title="Chuyến đi">
        <Notice kind="warning">Không tìm thấy chuyến đi.</Notice>
      </PageFrame>
    );
  const { trip, readiness } = context;
  const line = `${destinationsLine(trip.destinations, labelOf)}${trip.depart_date ? ` · ${datesLine(trip)}` : ""} · ${context.members.length} người`;
  const Body = BODIES[tab];
  const known = TRIP_TABS.some((t) => t.key === tab);
  return (
    <PageFrame
      eyebrow="Chuyến đi"
      title={trip.title}
      description={line}
      actions={
        <>
          <ShareTripAction tripId={trip.id} />
          <div class="trip-readiness">
            <span class="trip-readiness-label">Sẵn sàng</span>
            <span class="trip-readiness-value">{readiness.pct}%</span>
            <ProgressBar value={readiness.pct} tone={readiness.pct >= 100 ? "ok" : "brand"} label="Mức sẵn sàng" />
          </div>
        </>
      }
    >
      <nav class="trip-tabs" aria-label="Mục chuyến đi">
        {TRIP_TABS.map((t) => (
          <SmartLink
            key={t.key}
            href={`/trips/${encodeURIComponent(trip.id)}/${t.key}`}
            class={t.key === tab ? "trip-tab is-current" : "trip-tab"}
            aria-current={t.key === tab ? "page" : undefined}
          >
            {t.label}
          </SmartLink>
        ))}
      </nav>
      {context.refused.map((refused) => (
        <Notice key={refused.member_id} kind="danger" title="Không đánh giá được thành viên">
          {refused.message} Hãy sửa thông tin này trong mục Thành viên.
        </Notice>
      ))}
      <div class="trip-body">{Body ? <Body context={context} /> : known ? <ComingSoon /> : null}</div>
    </PageFrame>
  );
}
