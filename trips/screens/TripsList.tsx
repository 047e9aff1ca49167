// The trips list (/trips): one card per trip in list order, archived ones on request, and the
// new-trip dialog, which /trips?new=1 opens directly.
import { useState } from "preact/hooks";
import { navigate, replacePath, useQuery } from "../../shell/frame/router";
import { confirmAction } from "../../shell/lib/hostBridge";
import { call } from "../../shell/rpc";
import { Badge, Button, Card, EmptyState, IconSuitcase, LinkButton, Notice, PageFrame, SmartLink, Spinner } from "../../shell/ui";
import { loadOnChange } from "../../store/screens/loadOnChange";
import { useCountryLabels } from "./countryLabels";
import { ImportTripAction } from "./ImportTripDialog";
import { NewTripDialog } from "./NewTripDialog";
import { datesLine, destinationsLine, type LabelOf } from "./tripLogic";
import type { Trip, TripSummary } from "./types";
import "./trips.css";

const DESCRIPTION =
  "Mỗi chuyến đi là một không gian làm việc: thành viên, visa, giấy tờ, lịch, chuyến bay, khách sạn, ngân sách, lịch trình và gói offline.";

export function TripsList() {
  const query = useQuery();
  const dialogOpen = query.get("new") === "1";
  const [showArchived, setShowArchived] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const summaries = loadOnChange(() => call<TripSummary[]>("tripSummaries"), []);
  const { labelOf } = useCountryLabels();
  const visible = (summaries.data ?? []).filter((s) => showArchived || !s.trip.archived);
  const openDialog = () => navigate("/trips?new=1");

  const act = async (work: () => Promise<unknown>) => {
    setProblem(null);
    try {
      await work();
    } catch (error) {
      setProblem(error instanceof Error ? error.message : String(error));
    }
  };
  const archive = (trip: Trip) => act(() => call("updateTrip", { trip: { ...trip, archived: !trip.archived } }));
  const remove = (trip: Trip) =>
    act(async () => {
      const text = `Xóa vĩnh viễn chuyến đi "${trip.title}" cùng thành viên, đặt chỗ, ngân sách, lịch trình và giấy tờ gắn với chuyến đi (nếu kho đang mở)? Không thể hoàn tác.`;
      if (await confirmAction(text, "Xóa chuyến đi")) await call("deleteTrip", { id: trip.id });
    });

  return (
    <PageFrame
      title="Chuyến đi"
      description={DESCRIPTION}
      actions={
        <>
          <Button variant="ghost" onClick={() => setShowArchived(!showArchived)}>
            {showArchived ? "Ẩn đã lưu trữ" : "Hiện đã lưu trữ"}
          </Button>
          <ImportTripAction onProblem={setProblem} />
          <Button onClick={openDialog}>Chuyến đi mới</Button>
        </>
      }
    >
      {problem && (
        <Notice kind="danger" title="Không thực hiện được">
          {problem}
        </Notice>
      )}
      {summaries.error && !summaries.data && (
        <Notice kind="danger" title="Không tải được danh sách chuyến đi">
          {summaries.error}
        </Notice>
      )}
      {!summaries.data && !summaries.error && <Spinner />}
      {summaries.data && visible.length === 0 && (
        <EmptyState
          icon={<IconSuitcase size={26} />}
          title="Chưa có chuyến đi"
          text="Dữ liệu chuyến đi được lưu trong cơ sở dữ liệu SQLite trên máy bạn."
          action={<Button onClick={openDialog}>Tạo chuyến đi đầu tiên</Button>}
        />
      )}
      {visible.length > 0 && (
        <ul class="trip-cards" aria-label="Danh sách chuyến đi">
          {visible.map((summary) => (
            <TripCard
              key={summary.trip.id}
              summary={summary}
              labelOf={labelOf}
              onArchive={() => void archive(summary.trip)}
              onDelete={() => void remove(summary.trip)}
            />
          ))}
        </ul>
      )}
      <NewTripDialog open={dialogOpen} onClose={() => replacePath("/trips")} />
    </PageFrame>
  );
}

function TripCard(props: { summary: TripSummary; labelOf: LabelOf; onArchive: () => void; onDelete: () => void }) {
  const { trip, member_count } = props.summary;
  const href = `/trips/${encodeURIComponent(trip.id)}`;
  return (
    <li>
      <Card as="article" class="trip-card" aria-label={trip.title}>
        <div class="trip-card-main">
          <h2 class="trip-card-title">
            <SmartLink href={href}>{trip.title}</SmartLink>
            {trip.archived && <Badge tone="neutral">Đã lưu trữ</Badge>}
          </h2>
          <p class="trip-card-destinations">{destinationsLine(trip.destinations, props.labelOf)}</p>
          <p class="trip-card-meta">
            {datesLine(trip)} · {member_count} người
          </p>
        </div>
        <div class="trip-card-actions">
          <LinkButton href={href} variant="secondary" size="sm">
            Mở
          </LinkButton>
          <Button variant="ghost" size="sm" onClick={props.onArchive}>
            {trip.archived ? "Bỏ lưu trữ" : "Lưu trữ"}
          </Button>
          <Button variant="danger" size="sm" onClick={props.onDelete}>
            Xóa
          </Button>
        </div>
      </Card>
    </li>
  );
}
