// "Chia sẻ tệp": the trip as an encrypted .krtrip file. The core checks the password rule, builds
// the payload and derives the key off its own thread; this dialog only offers the file for saving.
// The passwords live only while the dialog is open.
import { useEffect, useState } from "preact/hooks";
import { saveFileAs, showMessage } from "../../shell/lib/hostBridge";
import { call } from "../../shell/rpc";
import { Button, CheckRow, Field, Modal, Notice, TextInput } from "../../shell/ui";

type ExportAnswer = { ok: true; text: string; file_name: string } | { ok: false; message_vi: string };

const SENT_MESSAGE =
  "Đã tạo tệp chuyến đi. Gửi tệp cho người thân, và báo mật khẩu qua một kênh khác (gọi điện, nhắn riêng).";

export function ShareTripDialog({ tripId, open, onClose }: { tripId: string; open: boolean; onClose: () => void }) {
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const [personal, setPersonal] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (open) return;
    setPassword("");
    setConfirm("");
    setError(null);
  }, [open]);

  const submit = async () => {
    if (busy) return;
    setError(null);
    setBusy(true);
    try {
      const answer = await call<ExportAnswer>("exportTripFile", {
        trip_id: tripId,
        password,
        confirm,
        include_personal: personal,
      });
      if (!answer.ok) {
        setError(answer.message_vi);
        return;
      }
      const bytes = new TextEncoder().encode(answer.text);
      const written = await saveFileAs(answer.file_name, bytes, [{ name: "Chuyến đi Korvane", extensions: ["krtrip"] }]);
      if (!written) return;
      setPassword("");
      setConfirm("");
      onClose();
      await showMessage(SENT_MESSAGE, "Korvane");
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal open={open} onClose={onClose} title="Chia sẻ chuyến đi bằng tệp mã hóa">
      <div class="new-trip">
        <p>
          Tạo tệp <b>.krtrip</b> gồm thành viên, đặt chỗ, ngân sách, lịch trình và tiến độ giấy tờ. Người nhận mở bằng
          Korvane cho Windows với mật khẩu bạn đặt. Tài liệu trong Kho bảo mật (ảnh hộ chiếu, sao kê…) <b>không</b> được
          đưa vào.
        </p>
        <Field label="Mật khẩu cho tệp" htmlFor="share-trip-password">
          <TextInput
            id="share-trip-password"
            type="password"
            autocomplete="new-password"
            value={password}
            onInput={(event) => setPassword(event.currentTarget.value)}
          />
        </Field>
        <Field label="Nhập lại mật khẩu" htmlFor="share-trip-confirm">
          <TextInput
            id="share-trip-confirm"
            type="password"
            autocomplete="new-password"
            value={confirm}
            onInput={(event) => setConfirm(event.currentTarget.value)}
          />
        </Field>
        <CheckRow
          checked={personal}
          onChange={setPersonal}
          label="Kèm thông tin cá nhân"
          description="Hạn hộ chiếu, tuổi thành viên, liên hệ khẩn cấp và bảo hiểm."
        />
        {error && <Notice kind="danger">{error}</Notice>}
        <Notice kind="tip">Không gửi mật khẩu cùng chỗ với tệp. Nếu quên mật khẩu, không có cách nào mở lại tệp.</Notice>
        <div class="new-trip-actions">
          <Button disabled={busy} onClick={() => void submit()}>
            {busy ? "Đang mã hóa…" : "Tạo tệp"}
          </Button>
        </div>
      </div>
    </Modal>
  );
}

/** The "Chia sẻ tệp" action of the trip header with its dialog. */
export function ShareTripAction({ tripId }: { tripId: string }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button variant="secondary" onClick={() => setOpen(true)}>
        Chia sẻ tệp
      </Button>
      <ShareTripDialog tripId={tripId} open={open} onClose={() => setOpen(false)} />
    </>
  );
}
