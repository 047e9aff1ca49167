// The updates screen (route /updates): rule data from signed packs (check, download, import from
// a file, back to the built-in data) and the program itself (check, install and restart). The
// user starts every action; one check or download runs at a time. All values are transient.
import { useRef, useState } from "preact/hooks";
import { watchRuleInfo, type RuleInfo } from "../../rules/screens/ruleInfo";
import { formatDateTime } from "../lib/dates";
import { call } from "../rpc";
import { confirmAction, pickFiles } from "../lib/hostBridge";
import { Button } from "../ui/Button";
import { Card } from "../ui/Card";
import { IconDatabase, IconFolder, IconRefresh } from "../ui/icons";
import { Notice } from "../ui/Notice";
import { PageFrame } from "../ui/PageFrame";
import { ProgressBar } from "../ui/ProgressBar";
import { Spinner } from "../ui/Spinner";
import {
  checkAppUpdate,
  checkPackUpdate,
  downloadPack,
  failureText,
  installAppUpdate,
  installPackFile,
  resetToBuiltIn,
  type AppCheckResult,
  type PackCheckResult,
  type PackManifest,
  type PackOutcome,
} from "./updates";
import "./updates.css";

type Busy = "data-check" | "pack-download" | "app-check" | null;
interface Message {
  ok: boolean;
  text: string;
}

export function UpdatesScreen() {
  const info = watchRuleInfo();
  const [busy, setBusy] = useState<Busy>(null);
  const [message, setMessage] = useState<Message | null>(null);

  // Marks `kind` busy for the length of `action`, whether it succeeds or fails.
  const runBusy = async (kind: Exclude<Busy, null>, action: () => Promise<void>) => {
    setBusy(kind);
    try {
      await action();
    } finally {
      setBusy(null);
    }
  };
  // The installation message step. New rules can move deadlines, fail passports and change the
  // versions a trip was reviewed against, so an installed pack is followed by an alert run; a
  // refused pack changed nothing and raises nothing.
  const outcomes = useRef(0);
  const showOutcome = async (outcome: PackOutcome) => {
    const mine = ++outcomes.current;
    setMessage({ ok: outcome.ok, text: outcome.message_vi });
    if (!outcome.ok) return;
    // A failed run leaves the installation's own message: the pack is in, and the home screen
    // runs the generation again on its next load.
    const created = await call<number>("generateAlerts").catch(() => 0);
    // A later installation's message is not overwritten by this one's count.
    if (created > 0 && mine === outcomes.current)
      setMessage({ ok: true, text: `${outcome.message_vi} Đã tạo ${created} cảnh báo cho chuyến đi bị ảnh hưởng.` });
  };

  return (
    <PageFrame
      title="Cập nhật"
      description="Dữ liệu quy tắc được cập nhật bằng gói đã ký số; ứng dụng cập nhật qua kênh phát hành có ký số. Không có thay đổi nào được áp dụng khi chưa kiểm tra chữ ký."
    >
      <div class="updates-cards">
        <DataCard info={info} busy={busy} runBusy={runBusy} showOutcome={showOutcome} setMessage={setMessage} />
        <AppCard busy={busy} runBusy={runBusy} />
      </div>
      {message && (
        <div class="updates-message">
          <Notice kind={message.ok ? "ok" : "danger"}>{message.text}</Notice>
        </div>
      )}
    </PageFrame>
  );
}

interface DataCardProps {
  info: RuleInfo | null;
  busy: Busy;
  runBusy: (kind: Exclude<Busy, null>, action: () => Promise<void>) => Promise<void>;
  showOutcome: (outcome: PackOutcome) => Promise<void>;
  setMessage: (message: Message) => void;
}

function DataCard({ info, busy, runBusy, showOutcome, setMessage }: DataCardProps) {
  const [check, setCheck] = useState<PackCheckResult | null>(null);

  const runCheck = () => runBusy("data-check", async () => setCheck(await checkPackUpdate()));
  const importFile = async () => {
    try {
      const [file] = await pickFiles({ extensions: ["json"], multiple: false, title: "Chọn gói dữ liệu Korvane" });
      if (!file) return;
      await showOutcome(await installPackFile(file.bytes));
    } catch (failure) {
      setMessage({ ok: false, text: failureText(failure, "Không cài được gói dữ liệu.") });
    }
  };
  const download = (manifest: PackManifest) =>
    runBusy("pack-download", async () => {
      try {
        await showOutcome(await downloadPack(manifest));
      } catch (failure) {
        setMessage({ ok: false, text: failureText(failure, "Không tải được gói dữ liệu.") });
      }
    });
  const reset = async () => {
    if (!(await confirmAction("Quay về dữ liệu đi kèm bản cài đặt?"))) return;
    try {
      await resetToBuiltIn();
    } catch (failure) {
      setMessage({ ok: false, text: failureText(failure, "Không quay về được dữ liệu gốc.") });
    }
  };

  return (
    <Card class="updates-card" aria-labelledby="updates-data-title">
      <h2 class="card-title" id="updates-data-title">
        Dữ liệu quy tắc &amp; kiến thức
      </h2>
      <dl class="updates-facts">
        <dt>Phiên bản</dt>
        <dd>{info?.data_version ?? "—"}</dd>
        <dt>Nguồn</dt>
        <dd>{info ? (info.source === "pack" ? "Gói đã ký số" : "Đi kèm bản cài") : "—"}</dd>
        <dt>Điểm đến</dt>
        <dd>{info?.adapter_count ?? "—"}</dd>
        <dt>Cài lúc</dt>
        <dd>{formatDateTime(info?.installed_at)}</dd>
      </dl>
      <div class="updates-actions">
        <Button variant="outline" disabled={busy !== null} onClick={() => void runCheck()}>
          {busy === "data-check" ? <Spinner size={16} /> : <IconRefresh size={16} />}
          Kiểm tra cập nhật dữ liệu
        </Button>
        <Button variant="outline" onClick={() => void importFile()}>
          <IconFolder size={16} />
          Nhập gói từ tệp
        </Button>
        {info?.source === "pack" && (
          <Button variant="ghost" onClick={() => void reset()}>
            Về dữ liệu gốc
          </Button>
        )}
      </div>
      {check && (
        <div class="updates-result">
          <PackCheckNotice check={check} busy={busy} onDownload={(manifest) => void download(manifest)} />
        </div>
      )}
    </Card>
  );
}

function PackCheckNotice(props: { check: PackCheckResult; busy: Busy; onDownload: (manifest: PackManifest) => void }) {
  const { check, busy, onDownload } = props;
  if (check.error_vi) return <Notice kind="warning">{check.error_vi}</Notice>;
  if (!check.available || !check.latest) return <Notice kind="ok">Dữ liệu đang là bản mới nhất.</Notice>;
  const latest = check.latest;
  return (
    <Notice kind="info" title={`Có dữ liệu mới ${latest.data_version}`}>
      <Button variant="primary" size="sm" disabled={busy !== null} onClick={() => onDownload(latest)}>
        {busy === "pack-download" ? <Spinner size={14} /> : <IconDatabase size={16} />}
        Tải &amp; kiểm tra chữ ký
      </Button>
    </Notice>
  );
}

function AppCard({ busy, runBusy }: Pick<DataCardProps, "busy" | "runBusy">) {
  const [check, setCheck] = useState<{ result: AppCheckResult; round: number } | null>(null);
  const runCheck = () =>
    runBusy("app-check", async () => {
      const result = await checkAppUpdate();
      // A new round starts the release's install state (progress, failure) afresh.
      setCheck((previous) => ({ result, round: (previous?.round ?? 0) + 1 }));
    });
  return (
    <Card class="updates-card" aria-labelledby="updates-app-title">
      <h2 class="card-title" id="updates-app-title">
        Ứng dụng Korvane
      </h2>
      <p class="updates-text">Bản cập nhật ứng dụng được ký bằng khóa của Korvane và kiểm tra trước khi cài.</p>
      <div class="updates-actions">
        <Button variant="outline" disabled={busy !== null} onClick={() => void runCheck()}>
          {busy === "app-check" ? <Spinner size={16} /> : <IconRefresh size={16} />}
          Kiểm tra cập nhật ứng dụng
        </Button>
      </div>
      {check && (
        <div class="updates-result">
          <AppCheckNotice key={check.round} check={check.result} />
        </div>
      )}
    </Card>
  );
}

function AppCheckNotice({ check }: { check: AppCheckResult }) {
  const [progress, setProgress] = useState<number | null>(null);
  const [installing, setInstalling] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  if (!check.available) {
    if (check.error_vi) return <Notice kind="warning">{check.error_vi}</Notice>;
    return <Notice kind="ok">Bạn đang dùng phiên bản mới nhất.</Notice>;
  }
  const install = async () => {
    setInstalling(true);
    setFailure(null);
    try {
      // On success the program restarts into the new version.
      await installAppUpdate(check.update, setProgress);
    } catch (error) {
      setFailure(failureText(error, "Không cài được bản cập nhật."));
    } finally {
      setInstalling(false);
    }
  };
  return (
    <div class="updates-stack">
      <Notice kind="info" title={`Phiên bản ${check.version}`}>
        {check.notes && <p class="updates-notes">{check.notes}</p>}
        <Button variant="primary" size="sm" disabled={installing} onClick={() => void install()}>
          Cài đặt và khởi động lại
        </Button>
        {progress !== null && <ProgressBar value={progress} label="Tải cập nhật" />}
      </Notice>
      {failure && <Notice kind="danger">{failure}</Notice>}
    </div>
  );
}
