// Trip tab `pack` ("Gói offline"): the self-contained HTML pack and the plain JSON export. The
// core builds both (and lists document names only while the vault is open); this tab offers the
// result in the save dialog and says when a file was written.
import { useState } from "preact/hooks";
import { saveFileAs, type FileFilter } from "../../shell/lib/hostBridge";
import { call } from "../../shell/rpc";
import { Button, Card, CheckRow, Notice } from "../../shell/ui";
import type { TripContext } from "./types";

const HTML_FILTER: FileFilter = { name: "HTML", extensions: ["html"] };
const JSON_FILTER: FileFilter = { name: "JSON", extensions: ["json"] };
const PACK_WRITTEN = "Đã xuất Gói chuyến đi. Mở tệp bằng trình duyệt bất kỳ — không cần mạng.";
const JSON_WRITTEN = "Đã xuất dữ liệu chuyến đi (JSON, không gồm giấy tờ).";

export function PackTab({ context }: { context: TripContext }) {
  const tripId = context.trip.id;
  const [withNames, setWithNames] = useState(false);
  const [result, setResult] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const save = async (build: () => Promise<{ text: string; file_name: string }>, filter: FileFilter, done: string) => {
    if (busy) return;
    setBusy(true);
    setResult(null);
    setError(null);
    try {
      const file = await build();
      if (await saveFileAs(file.file_name, new TextEncoder().encode(file.text), [filter])) setResult(done);
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusy(false);
    }
  };
  const exportPack = () =>
    save(
      async () => {
        const pack = await call<{ html: string; file_name: string }>("buildOfflinePack", {
          trip_id: tripId,
          include_doc_names: withNames,
        });
        return { text: pack.html, file_name: pack.file_name };
      },
      HTML_FILTER,
      PACK_WRITTEN,
    );
  const exportJson = () =>
    save(() => call<{ text: string; file_name: string }>("exportTripJson", { trip_id: tripId }), JSON_FILTER, JSON_WRITTEN);

  return (
    <div class="pack-tab">
      <Card as="section" class="pack-card" aria-labelledby="pack-offline-title">
        <h2 id="pack-offline-title">Gói chuyến đi offline</h2>
        <p>
          Một tệp HTML duy nhất gồm tóm tắt visa/nhập cảnh (kèm nguồn, trạng thái xác minh, phiên bản dữ liệu), danh sách
          việc cần làm, đặt chỗ, lịch trình, số khẩn cấp, cơ quan đại diện Việt Nam và hướng dẫn khi mất giấy tờ. Mở được
          trên điện thoại khi không có mạng.
        </p>
        <CheckRow
          checked={withNames}
          onChange={setWithNames}
          label="Kèm danh sách tên giấy tờ"
          description="Chỉ tên giấy tờ (cần mở khóa kho). Nội dung giấy tờ không bao giờ có trong gói."
        />
        <Button disabled={busy} onClick={() => void exportPack()}>
          Xuất Gói chuyến đi (HTML)
        </Button>
      </Card>
      <Card as="section" class="pack-card" aria-labelledby="pack-json-title">
        <h2 id="pack-json-title">Sao lưu dữ liệu chuyến đi</h2>
        <p>Tệp JSON để lưu trữ hoặc chuyển sang máy khác. Không gồm giấy tờ trong Kho bảo mật.</p>
        <Button variant="secondary" disabled={busy} onClick={() => void exportJson()}>
          Xuất JSON
        </Button>
      </Card>
      {result && <Notice kind="ok">{result}</Notice>}
      {error && <Notice kind="danger">{error}</Notice>}
    </div>
  );
}
