// The vault page (route /vault): every document of every trip, the change of passphrase, how the
// vault protects its contents, and the wipe of the whole vault; all behind VaultGate. It reads
// again on every vault notification.
import { useEffect, useState } from "preact/hooks";
import { formatDateTime } from "../../shell/lib/dates";
import { confirmAction } from "../../shell/lib/hostBridge";
import { call, RpcError } from "../../shell/rpc";
import { Badge } from "../../shell/ui/Badge";
import { Button, buttonClass } from "../../shell/ui/Button";
import { Card } from "../../shell/ui/Card";
import { Field } from "../../shell/ui/forms";
import { Notice } from "../../shell/ui/Notice";
import { PageFrame } from "../../shell/ui/PageFrame";
import { documentKinds, isSensitiveKind, kindLabel } from "./docKinds";
import {
  changeSecret,
  checkSecret,
  listDocs,
  lockVault,
  removeDoc,
  vaultErrorText,
  watchVaultRevision,
  wipeVault,
  type VaultDoc,
} from "./vault";
import { VaultGate } from "./VaultGate";
import "./vault.css";

export function VaultPage() {
  return (
    <PageFrame title="Kho bảo mật" description="Giấy tờ nhạy cảm chỉ lưu trên máy này, mã hóa khi không dùng.">
      <VaultGate>
        <VaultContent />
      </VaultGate>
    </PageFrame>
  );
}

const PROTECTION_LINES = [
  "AES-256-GCM cho từng tệp và cho chỉ mục (kể cả tên tệp, trường nhận dạng).",
  "Khóa dữ liệu ngẫu nhiên, được bọc bằng khóa dẫn xuất từ mã của bạn (PBKDF2-SHA256, 600.000 vòng).",
  "Tự khóa sau thời gian không dùng (Cài đặt). Khóa chỉ nằm trong bộ nhớ khi đang mở.",
  "Không đồng bộ đám mây, không gửi đi đâu. Quên mã đồng nghĩa không mở lại được.",
];

function VaultContent() {
  const revision = watchVaultRevision();
  const [docs, setDocs] = useState<VaultDoc[] | null>(null);
  const [trips, setTrips] = useState<ReadonlyMap<string, string>>(new Map());
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    // The kinds arrive with the first list, so its badges never show a kind's raw key.
    Promise.all([listDocs(), tripTitles(), documentKinds()]).then(
      ([nextDocs, nextTrips]) => {
        if (!live) return;
        setDocs(nextDocs);
        setTrips(nextTrips);
      },
      (failure: unknown) => live && setError(vaultErrorText(failure)),
    );
    return () => {
      live = false;
    };
  }, [revision]);

  const remove = async (doc: VaultDoc) => {
    if (!(await confirmAction(`Xóa vĩnh viễn "${doc.label}"?`, "Xóa giấy tờ"))) return;
    try {
      await removeDoc(doc.id);
    } catch (failure) {
      setError(vaultErrorText(failure));
    }
  };
  const wipe = async () => {
    const question = "Xóa toàn bộ Kho bảo mật cùng mọi giấy tờ bên trong? Thao tác này không thể hoàn tác.";
    if (!(await confirmAction(question, "Xóa kho"))) return;
    try {
      await wipeVault();
    } catch (failure) {
      setError(vaultErrorText(failure));
    }
  };

  return (
    <div class="home-grid">
      {error && <Notice kind="danger">{error}</Notice>}
      <div class="vault-columns">
        <Card>
          <div class="vault-list-head">
            <span class="vault-list-count">{docs ? `${docs.length} giấy tờ đã mã hóa` : ""}</span>
            <Button variant="outline" size="sm" onClick={() => void lockVault().catch((f: unknown) => setError(vaultErrorText(f)))}>
              Khóa ngay
            </Button>
          </div>
          {docs && docs.length === 0 && <p class="vault-empty">Kho trống. Thêm giấy tờ từ mục Giấy tờ của một chuyến đi.</p>}
          {docs && docs.length > 0 && (
            <ul class="vault-docs">
              {docs.map((doc) => (
                <DocRow key={doc.id} doc={doc} trip={tripPart(doc, trips)} onRemove={() => void remove(doc)} />
              ))}
            </ul>
          )}
        </Card>
        <div class="vault-side">
          <ChangeSecretCard />
          <Card>
            <h2 class="card-title">Cách kho bảo vệ dữ liệu</h2>
            <ul class="vault-protection">
              {PROTECTION_LINES.map((line) => (
                <li key={line}>{line}</li>
              ))}
            </ul>
          </Card>
        </div>
      </div>
      <div class="vault-danger-zone">
        <Button variant="danger" onClick={() => void wipe()}>
          Xóa toàn bộ kho
        </Button>
      </div>
    </div>
  );
}

function DocRow({ doc, trip, onRemove }: { doc: VaultDoc; trip: string; onRemove: () => void }) {
  const line = [trip, `${Math.round(doc.size / 1024)} KB`, formatDateTime(doc.created_at)].join(" · ");
  return (
    <li class="vault-doc">
      <div class="vault-doc-text">
        <p class="vault-doc-label">{doc.label}</p>
        <p class="vault-doc-meta">{line}</p>
      </div>
      <Badge>{kindLabel(doc.kind)}</Badge>
      {isSensitiveKind(doc.kind) && <Badge tone="warn">Nhạy cảm</Badge>}
      <Button variant="ghost" size="sm" aria-label="Xóa" onClick={onRemove}>
        Xóa
      </Button>
    </li>
  );
}

function tripPart(doc: VaultDoc, trips: ReadonlyMap<string, string>): string {
  if (!doc.trip_id) return "Không gắn chuyến đi";
  return trips.get(doc.trip_id) ?? "Chuyến đi đã xóa";
}

/** Trip titles by id; none while the core offers no trips. */
async function tripTitles(): Promise<ReadonlyMap<string, string>> {
  try {
    const trips = await call<{ id: string; title: string }[]>("listTrips");
    return new Map(trips.map((trip) => [trip.id, trip.title]));
  } catch (failure) {
    if (failure instanceof RpcError && failure.message.startsWith("unknown method")) return new Map();
    throw failure;
  }
}

function ChangeSecretCard() {
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const [busy, setBusy] = useState(false);
  const [outcome, setOutcome] = useState<{ ok: boolean; text: string } | null>(null);

  const submit = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    setOutcome(null);
    setBusy(true);
    try {
      const weak = await checkSecret(next);
      if (weak) return setOutcome({ ok: false, text: weak });
      await changeSecret(current, next);
      setCurrent("");
      setNext("");
      setOutcome({ ok: true, text: "Đã đổi mã. Giấy tờ không cần mã hóa lại." });
    } catch (failure) {
      setOutcome({ ok: false, text: vaultErrorText(failure) });
    } finally {
      setBusy(false);
    }
  };

  return (
    <Card>
      <h2 class="card-title">Đổi mã PIN / mật khẩu</h2>
      <form class="vault-form" onSubmit={submit}>
        <Field label="Mã hiện tại">
          <input
            class="input"
            type="password"
            autocomplete="current-password"
            value={current}
            onInput={(e) => setCurrent(e.currentTarget.value)}
          />
        </Field>
        <Field label="Mã mới">
          <input
            class="input"
            type="password"
            autocomplete="new-password"
            value={next}
            onInput={(e) => setNext(e.currentTarget.value)}
          />
        </Field>
        {outcome && <Notice kind={outcome.ok ? "ok" : "danger"}>{outcome.text}</Notice>}
        <div class="vault-form-actions">
          <button type="submit" class={buttonClass("secondary", "md")} disabled={busy}>
            Đổi mã
          </button>
        </div>
      </form>
    </Card>
  );
}
