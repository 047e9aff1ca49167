// DocumentCard: one vault document of the trip, with its recognised fields, and the view, export
// and delete actions. The view (DocumentViewer) holds the decrypted bytes only in memory: an
// image as an object address revoked when the dialog closes, a PDF as canvases drawn here (the
// web view has no PDF viewer of its own).
import { useEffect, useRef, useState } from "preact/hooks";
import { formatDate } from "../../shell/lib/dates";
import { confirmAction, saveFileAs } from "../../shell/lib/hostBridge";
import { Badge, Button, Card, IconLock, Modal, Notice, Spinner } from "../../shell/ui";
import { maskNumber, mrzOf } from "./docFields";
import { isSensitiveKind, kindLabel } from "./docKinds";
import { drawPage, isPdf, openPdf, type PdfDocument } from "./pdfReader";
import { readDoc, removeDoc, vaultErrorText, type VaultDoc } from "./vault";

// A longer PDF is shown up to here; the rest stays in the exported file.
const MAX_VIEW_PAGES = 50;
const VIEW_SCALE = 1.5;

export function DocumentCard({ doc, memberName }: { doc: VaultDoc; memberName: string | null }) {
  const [viewing, setViewing] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const exportCopy = async () => {
    setError(null);
    const question = `Xuất bản sao KHÔNG mã hóa của "${doc.label}" ra thư mục bạn chọn? Hãy giữ tệp này cẩn thận.`;
    if (!(await confirmAction(question, "Xuất giấy tờ"))) return;
    try {
      await saveFileAs(doc.file_name, await readDoc(doc.id));
    } catch (failure) {
      setError(vaultErrorText(failure));
    }
  };
  const remove = async () => {
    setError(null);
    if (!(await confirmAction(`Xóa vĩnh viễn "${doc.label}" khỏi kho? Không thể hoàn tác.`, "Xóa giấy tờ"))) return;
    try {
      await removeDoc(doc.id);
    } catch (failure) {
      setError(vaultErrorText(failure));
    }
  };

  return (
    <Card class="doc-card">
      <h3 class="doc-card-label">{doc.label}</h3>
      <p class="doc-card-meta">{`${memberName ?? "Chung"} · ${Math.round(doc.size / 1024)} KB`}</p>
      <div class="doc-card-badges">
        <Badge>{kindLabel(doc.kind)}</Badge>
        {isSensitiveKind(doc.kind) && (
          <Badge tone="warn">
            <IconLock size={12} /> Nhạy cảm
          </Badge>
        )}
      </div>
      <FieldLines fields={doc.fields} />
      {error && <Notice kind="danger">{error}</Notice>}
      <div class="doc-card-actions">
        <Button variant="outline" size="sm" onClick={() => setViewing(true)}>
          Xem
        </Button>
        <Button variant="outline" size="sm" onClick={() => void exportCopy()}>
          Xuất
        </Button>
        <Button variant="ghost" size="sm" onClick={() => void remove()}>
          Xóa
        </Button>
      </div>
      {viewing && <DocumentViewer doc={doc} onClose={() => setViewing(false)} />}
    </Card>
  );
}

function FieldLines({ fields }: { fields: VaultDoc["fields"] }) {
  const text = (key: string) => (typeof fields[key] === "string" && fields[key] !== "" ? (fields[key] as string) : null);
  const lines: string[] = [];
  const add = (prefix: string, value: string | null) => value !== null && lines.push(prefix + value);
  add("Họ tên: ", text("full_name"));
  const number = text("document_number");
  add("Số: ", number === null ? null : maskNumber(number));
  const date = (key: string) => (text(key) === null ? null : formatDate(text(key)));
  add("Hết hạn: ", date("expiry_date"));
  add("Nhận phòng: ", date("check_in"));
  add("Trả phòng: ", date("check_out"));
  add("BH đến: ", date("coverage_end"));
  const mrz = mrzOf(fields);
  if (mrz) lines.push(`MRZ: ${mrz.valid ? "hợp lệ" : "chưa khớp"}`);
  if (lines.length === 0) return null;
  return (
    <ul class="doc-card-fields">
      {lines.map((line) => (
        <li key={line}>{line}</li>
      ))}
    </ul>
  );
}

// Plain text shows as text: as an image it would be a broken picture.
function DocumentViewer({ doc, onClose }: { doc: VaultDoc; onClose: () => void }) {
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [imageUrl, setImageUrl] = useState<string | null>(null);
  const [plainText, setPlainText] = useState<string | null>(null);
  const pages = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let live = true;
    let url: string | null = null;
    let pdf: PdfDocument | null = null;
    const drawPdf = async (bytes: Uint8Array) => {
      try {
        pdf = await openPdf(bytes);
        for (let n = 1; n <= Math.min(pdf.numPages, MAX_VIEW_PAGES) && live; n++) {
          const canvas = await drawPage(pdf, n, VIEW_SCALE);
          canvas.setAttribute("role", "img");
          canvas.setAttribute("aria-label", `Trang ${n}`);
          if (live) pages.current?.append(canvas);
        }
      } catch {
        if (live) setError("Không đọc được tệp PDF này. Bạn vẫn có thể xuất tệp để mở bằng chương trình khác.");
      }
    };
    const show = async () => {
      const bytes = await readDoc(doc.id);
      if (!live) return;
      if (isPdf(doc.file_name, doc.mime)) return drawPdf(bytes);
      if (doc.mime.startsWith("text/")) return setPlainText(new TextDecoder().decode(bytes));
      url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: doc.mime }));
      setImageUrl(url);
    };
    show()
      .catch((failure: unknown) => live && setError(vaultErrorText(failure)))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
      void (pdf as PdfDocument | null)?.destroy();
    };
  }, [doc.id]);

  return (
    <Modal open wide title={doc.label} onClose={onClose}>
      <div class="doc-viewer">
        {loading && <Spinner />}
        {error && <Notice kind="danger">{error}</Notice>}
        {imageUrl && (
          <img
            class="doc-viewer-image"
            src={imageUrl}
            alt={doc.label}
            onError={() => setError("Không hiển thị được tệp này. Bạn vẫn có thể xuất tệp để mở bằng chương trình khác.")}
          />
        )}
        {plainText !== null && <pre class="doc-viewer-text">{plainText}</pre>}
        <div ref={pages} class="doc-viewer-pages" />
      </div>
    </Modal>
  );
}
