// The home screen (/): a card per upcoming trip with its readiness, next task and next milestone,
// the alerts, and what is available offline. One dashboardData call generates today's alerts and
// answers everything else; a run that stored alerts sends one change notification, so the screen
// loads at most twice before it settles.
import { useState } from "preact/hooks";
import type { Milestone } from "../../engine/screens/types";
import { useRuleInfo, useVaultState, type VaultState } from "../../shell/frame/coreState";
import { formatDate, formatDateTime } from "../../shell/lib/dates";
import { call } from "../../shell/rpc";
import {
  Badge,
  Button,
  Card,
  EmptyState,
  IconSuitcase,
  LinkButton,
  Notice,
  PageFrame,
  ProgressBar,
  SmartLink,
  Spinner,
  type Tone,
} from "../../shell/ui";
import { loadOnChange } from "../../store/screens/loadOnChange";
import { useCountryLabels } from "./countryLabels";
import { datesLine, destinationsLine, type LabelOf } from "./tripLogic";
import type { Member, Progress, Trip } from "./types";
import "./dashboard.css";

export interface DashboardCard {
  trip: Trip;
  members: Member[];
  progress: Progress;
  next_milestone: Milestone | null;
  next_task: { key: string; label_vi: string; member_id: string; member_name: string } | null;
  verdict_vi: string | null;
  headlines: string[];
  days_to_departure: number | null;
}

export interface Alert {
  id: string;
  key: string;
  trip_id: string;
  kind: "deadline" | "document" | "rule_change";
  title: string;
  body: string;
  due?: string;
  created_at: string;
  read: boolean;
}

export interface DashboardData {
  generated: number;
  trips: DashboardCard[];
  alerts: Alert[];
}

const SHOWN_ALERTS = 20;

/** The countdown to departure: under way, today, within two weeks, or later. */
export function countdown(days: number): { text: string; tone: Tone } {
  if (days < 0) return { text: "Đang diễn ra", tone: "neutral" };
  if (days === 0) return { text: "Hôm nay", tone: "warn" };
  return { text: `Còn ${days} ngày`, tone: days <= 14 ? "warn" : "brand" };
}

export function Dashboard() {
  const loaded = loadOnChange(() => call<DashboardData>("dashboardData"), []);
  const { labelOf } = useCountryLabels();
  const data = loaded.data;
  return (
    <PageFrame
      title="Tổng quan"
      description="Mức sẵn sàng, việc cần làm tiếp theo và cảnh báo cho các chuyến đi của bạn."
      actions={
        <>
          <LinkButton href="/tools/visa-checker" variant="outline">
            Kiểm tra nhanh
          </LinkButton>
          <LinkButton href="/trips?new=1">Chuyến đi mới</LinkButton>
        </>
      }
    >
      <div class="dashboard">
        <section class="dashboard-main" aria-label="Chuyến đi sắp tới">
          {loaded.error && (
            <Notice kind="danger" title="Không tải được tổng quan">
              {loaded.error}
            </Notice>
          )}
          {!data && !loaded.error && <Spinner />}
          {data && data.trips.length === 0 && <NoTrips />}
          {data?.trips.map((card) => (
            <TripCard key={card.trip.id} card={card} labelOf={labelOf} />
          ))}
        </section>
        <aside class="dashboard-side">
          <AlertsCard alerts={data?.alerts} />
          <StatusCard />
        </aside>
      </div>
    </PageFrame>
  );
}

function NoTrips() {
  return (
    <Card>
      <EmptyState
        icon={<IconSuitcase size={28} />}
        title="Chưa có chuyến đi sắp tới"
        text="Tạo chuyến đi để có danh sách giấy tờ theo từng thành viên, lịch hồ sơ, ngân sách, kho giấy tờ mã hóa và gói offline."
        action={<LinkButton href="/trips?new=1">Tạo chuyến đi</LinkButton>}
      />
    </Card>
  );
}

function TripCard({ card, labelOf }: { card: DashboardCard; labelOf: LabelOf }) {
  const { trip, progress, next_task: task, next_milestone: milestone } = card;
  const line = `${destinationsLine(trip.destinations, labelOf)}${trip.depart_date ? ` · ${datesLine(trip)}` : ""} · ${card.members.length} người`;
  const badge = card.days_to_departure === null ? null : countdown(card.days_to_departure);
  return (
    <Card as="article" class="dash-trip" aria-labelledby={`dash-trip-${trip.id}`}>
      <div class="dash-trip-head">
        <div>
          <h2 id={`dash-trip-${trip.id}`} class="dash-trip-title">
            <SmartLink href={`/trips/${encodeURIComponent(trip.id)}`}>{trip.title}</SmartLink>
          </h2>
          <p class="dash-trip-line">{line}</p>
        </div>
        {badge && <Badge tone={badge.tone}>{badge.text}</Badge>}
      </div>
      <div class="dash-readiness">
        <span>Mức sẵn sàng (mục bắt buộc)</span>
        <span class="dash-readiness-value">{progress.pct}%</span>
      </div>
      <ProgressBar value={progress.pct} tone={progress.pct >= 100 ? "ok" : "brand"} label="Mức sẵn sàng" />
      {card.headlines.length > 0 && (
        <ul class="dash-headlines">
          {card.headlines.map((headline, i) => (
            <li key={i}>{`• ${headline}`}</li>
          ))}
        </ul>
      )}
      <div class="dash-boxes">
        <div class="dash-box" role="group" aria-label="Việc tiếp theo">
          <p class="dash-box-title">Việc tiếp theo</p>
          <p>{task ? task.label_vi : "Đã xong các mục bắt buộc 🎉"}</p>
          {task && card.members.length > 1 && <p class="dash-box-note">{task.member_name}</p>}
        </div>
        <div class="dash-box" role="group" aria-label="Mốc sắp tới">
          <p class="dash-box-title">Mốc sắp tới</p>
          <p>{milestone ? `${formatDate(milestone.date)} — ${milestone.title_vi}` : "Chưa có mốc"}</p>
          {card.verdict_vi && <p class="dash-box-note">{card.verdict_vi}</p>}
        </div>
      </div>
    </Card>
  );
}

function AlertsCard({ alerts }: { alerts: Alert[] | undefined }) {
  const [failure, setFailure] = useState<string | null>(null);
  const unread = (alerts ?? []).filter((alert) => !alert.read);
  // One write for any number of alerts, so marking them all reloads the screen once.
  const markRead = (ids: string[]) => {
    setFailure(null);
    call<number>("markAlertsRead", { ids }).catch((error: unknown) =>
      setFailure(error instanceof Error ? error.message : String(error)),
    );
  };
  return (
    <Card as="section" class="dash-alerts" aria-labelledby="dash-alerts-title">
      <div class="dash-side-head">
        <h2 id="dash-alerts-title" class="card-title">
          Cảnh báo
        </h2>
        {unread.length > 0 && <Badge tone="warn">{unread.length}</Badge>}
        {unread.length > 0 && (
          <Button
            variant="ghost"
            size="sm"
            class="dash-read-all"
            title="Đánh dấu mọi cảnh báo là đã đọc"
            onClick={() => markRead(unread.map((alert) => alert.id))}
          >
            Đã đọc
          </Button>
        )}
      </div>
      {failure && (
        <Notice kind="danger" title="Không lưu được trạng thái đã đọc">
          {failure}
        </Notice>
      )}
      {alerts === undefined && <Spinner />}
      {alerts?.length === 0 && <p class="dash-muted">Không có cảnh báo.</p>}
      {alerts && alerts.length > 0 && (
        <ul class="dash-alert-list">
          {alerts.slice(0, SHOWN_ALERTS).map((alert) => (
            <li key={alert.id} class={alert.read ? "dash-alert is-read" : "dash-alert"}>
              <div class="dash-alert-head">
                <p class="dash-alert-title">{alert.title}</p>
                {!alert.read && (
                  <Button variant="ghost" size="sm" onClick={() => markRead([alert.id])}>
                    Đã đọc
                  </Button>
                )}
              </div>
              <p class="dash-alert-body">{alert.body}</p>
              <p class="dash-alert-meta">
                <span>{formatDateTime(alert.created_at)}</span>
                <SmartLink href={`/trips/${encodeURIComponent(alert.trip_id)}`}>Mở chuyến đi →</SmartLink>
              </p>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}

const VAULT_TEXT: Record<VaultState, string> = { unlocked: "đang mở", locked: "đang khóa", uninitialized: "chưa tạo" };

function StatusCard() {
  const info = useRuleInfo();
  const vault = useVaultState();
  return (
    <Card as="section" class="dash-status" aria-labelledby="dash-status-title">
      <h2 id="dash-status-title" class="card-title">
        Sẵn sàng offline
      </h2>
      {info && (
        <p class="dash-status-line">
          {`Dữ liệu quy tắc ${info.data_version} cho ${info.adapter_count} quốc gia đã có trên máy. `}
          {info.installed_at ? `Cài lúc ${formatDateTime(info.installed_at)}.` : "Đi kèm bản cài đặt."}
        </p>
      )}
      <p class="dash-status-line">{`Kho bảo mật: ${vault ? VAULT_TEXT[vault] : VAULT_TEXT.uninitialized}`}</p>
      <LinkButton href="/emergency" variant="danger" size="sm" class="dash-emergency">
        Chế độ khẩn cấp
      </LinkButton>
    </Card>
  );
}
