// The trip's documents tab: adding documents (reading, recognition, review, storing in the
// vault), the cross-check findings per member, and the cards of the trip's documents. The whole
// tab is behind VaultGate; an auto-lock replaces it by the gate, which drops the queue.
//
// The queue of pending documents lives only here: leaving the tab while files are read stops
// the core's recognition and stores nothing. Documents and findings are read again on every vault
// notification and whenever the trip's data change (a new context from the trip screen).
import { useEffect, useRef, useState } from "preact/hooks";
import { pickFiles } from "../../shell/lib/hostBridge";
import { call } from "../../shell/rpc";
import { Button, Card, EmptyState, IconPassport, Notice, Spinner, type NoticeKind } from "../../shell/ui";
import type { TripContext } from "../../trips/screens/types";
import { documentKinds, type DocumentKind } from "./docKinds";
import { DocumentCard } from "./DocumentCard";
import { DocumentReviewDialog } from "./DocumentReviewDialog";
import { IntakeRun, pendingDocument, recordOf, type PendingDocument } from "./intake";
import { addDoc, listDocs, vaultErrorText, watchVaultRevision, type VaultDoc } from "./vault";
import { VaultGate } from "./VaultGate";
import "./documents.css";

const GATE_REASON = "Giấy tờ chuyến đi nằm trong Kho bảo mật mã hóa. Mở khóa để xem và thêm.";

export function TripDocumentsTab({ context }: { context: TripContext }) {
  return (
    <VaultGate reason={GATE_REASON}>
      <DocumentsContent context={context} />
    </VaultGate>
  );
}

interface Finding {
  severity: string;
  message_vi: string;
}

interface MemberFindings {
  member_id: string;
  display_name: string;
  findings: Finding[];
}

function DocumentsContent({ context }: { context: TripContext }) {
  const tripId = context.trip.id;
  const revision = watchVaultRevision();
  const [docs, setDocs] = useState<VaultDoc[] | null>(null);
  const [findings, setFindings] = useState<MemberFindings[]>([]);
  const [kinds, setKinds] = useState<readonly DocumentKind[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const intake = useIntake(context);

  useEffect(() => {
    documentKinds().then(setKinds, (failure: unknown) => setError(vaultErrorText(failure)));
  }, []);
  useEffect(() => {
    let live = true;
    listDocs({ trip_id: tripId }).then(
      (list) => live && setDocs(list),
      (failure: unknown) => live && setError(vaultErrorText(failure)),
    );
    call<MemberFindings[] | null>("tripDocumentFindings", { trip_id: tripId }).then(
      (list) => live && setFindings(list ?? []),
      (failure: unknown) => live && setError(vaultErrorText(failure)),
    );
    return () => {
      live = false;
    };
  }, [revision, context, tripId]);

  const names = new Map(context.members.map((m) => [m.id, m.display_name]));
  const shown = intake.queue[0];
  return (
    <div class="trip-docs">
      <div class="trip-docs-intro">
        <p>
          Thêm ảnh hoặc PDF: hộ chiếu, visa, vé, đặt phòng, bảo hiểm, sao kê. Korvane nhận dạng chữ và đọc MRZ ngay trên
          máy, không tải lên đâu cả.
        </p>
        <Button variant="primary" disabled={intake.busy || !kinds} onClick={() => void intake.add()}>
          Thêm giấy tờ
        </Button>
      </div>
      {intake.progress && (
        <Notice kind="info" class="trip-docs-progress">
          <span class="trip-docs-progress-line">
            <Spinner size={16} />
            {intake.progress}
          </span>
        </Notice>
      )}
      {(error || intake.error) && (
        <Notice kind="danger" class="trip-docs-error">
          {error ?? intake.error}
        </Notice>
      )}
      {docs && <FindingsPanel findings={findings} hasDocs={docs.length > 0} />}
      {docs && docs.length === 0 && (
        <EmptyState
          icon={<IconPassport size={28} />}
          title="Chưa có giấy tờ cho chuyến đi này"
          text="Thêm hộ chiếu trước để kiểm tra hạn và đối chiếu họ tên với vé, khách sạn, bảo hiểm."
        />
      )}
      {docs && docs.length > 0 && (
        <div class="trip-docs-grid">
          {docs.map((doc) => (
            <DocumentCard key={doc.id} doc={doc} memberName={doc.member_id ? (names.get(doc.member_id) ?? null) : null} />
          ))}
        </div>
      )}
      {shown && kinds && (
        <DocumentReviewDialog
          key={intake.shownKey}
          pending={shown}
          remaining={intake.queue.length}
          kinds={kinds}
          members={context.members}
          onSave={intake.save}
          onSkip={intake.skip}
        />
      )}
    </div>
  );
}

const SEVERITY_NOTICE: Record<string, NoticeKind> = { critical: "danger", warning: "warning", info: "info" };

function FindingsPanel({ findings, hasDocs }: { findings: MemberFindings[]; hasDocs: boolean }) {
  if (findings.some((member) => member.findings.length > 0)) {
    const named = findings.length > 1;
    return (
      <Card class="trip-docs-findings">
        <h2 class="card-title">Kiểm tra khớp giấy tờ</h2>
        {findings.map((member) => (
          <section key={member.member_id} class="trip-docs-member">
            {named && <h3 class="trip-docs-member-name">{member.display_name}</h3>}
            {member.findings.map((finding, i) => (
              <Notice key={i} kind={SEVERITY_NOTICE[finding.severity] ?? "info"}>
                {finding.message_vi}
              </Notice>
            ))}
          </section>
        ))}
      </Card>
    );
  }
  if (!hasDocs) return null;
  return (
    <Notice kind="ok" title="Không phát hiện điểm không khớp">
      Họ tên, ngày tháng, hạn hộ chiếu và bảo hiểm khớp với kế hoạch chuyến đi (theo các trường đã nhận dạng).
    </Notice>
  );
}

interface Intake {
  busy: boolean;
  progress: string | null;
  error: string | null;
  queue: PendingDocument[];
  shownKey: number;
  add: () => Promise<void>;
  save: (confirmed: PendingDocument) => Promise<void>;
  skip: () => void;
}

function useIntake(context: TripContext): Intake {
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [queue, setQueue] = useState<PendingDocument[]>([]);
  const [shownKey, setShownKey] = useState(0); // each shown document gets a fresh form
  const run = useRef<IntakeRun | null>(null);
  const latest = useRef(context);
  latest.current = context;

  useEffect(() => () => run.current?.cancel(), []);

  const add = async () => {
    setError(null);
    let files;
    try {
      files = await pickFiles({ title: "Chọn giấy tờ" });
    } catch (failure) {
      return setError(vaultErrorText(failure));
    }
    if (files.length === 0) return;
    const current = new IntakeRun();
    run.current = current;
    setBusy(true);
    const pending: PendingDocument[] = [];
    const failures: string[] = [];
    try {
      for (const file of files) {
        const firstMember = latest.current.members[0]?.id ?? "";
        try {
          const doc = await pendingDocument(file, firstMember, current, setProgress);
          if (current.cancelled) return;
          if (doc) pending.push(doc);
        } catch (failure) {
          failures.push(`${file.name}: ${vaultErrorText(failure)}`);
        }
      }
    } finally {
      if (!current.cancelled) {
        run.current = null;
        setBusy(false);
        setProgress(null);
      }
    }
    if (failures.length > 0) setError(failures.join("\n"));
    setQueue((queued) => [...queued, ...pending]);
  };
  const next = () => {
    setQueue((queued) => queued.slice(1));
    setShownKey((n) => n + 1);
  };
  const save = async (confirmed: PendingDocument) => {
    await addDoc(confirmed.file.bytes, recordOf(confirmed, latest.current.trip.id));
    next();
  };
  return { busy, progress, error, queue, shownKey, add, save, skip: next };
}
