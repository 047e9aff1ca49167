// "Nhập từ tệp": a .krtrip (or JSON) file chosen by the user becomes a new trip on this machine.
// A file over the size limit is refused before it is read; the password dialog stays open on
// every error so the user can try again, and success opens the new trip.
import { useState } from "preact/hooks";
import { navigate } from "../../shell/frame/router";
import { pickFiles } from "../../shell/lib/hostBridge";
import { call } from "../../shell/rpc";
import { Button, Field, Modal, Notice, TextInput } from "../../shell/ui";
import type { Trip } from "./types";

export const MAX_TRIP_FILE_BYTES = 20_000_000;
const TOO_LARGE = "Tệp quá lớn.";

interface ChosenFile {
  name: string;
  text: string;
}

/** The "Nhập từ tệp" button and its dialog; problems before the dialog opens go to `onProblem`. */
export function ImportTripAction({ onProblem }: { onProblem: (message: string | null) => void }) {
  const [file, setFile] = useState<ChosenFile | null>(null);
  const choose = async () => {
    onProblem(null);
    try {
      const [picked] = await pickFiles({ extensions: ["krtrip", "json"], multiple: false, max_bytes: MAX_TRIP_FILE_BYTES });
      if (!picked) return;
      if (picked.too_large || picked.bytes.length > MAX_TRIP_FILE_BYTES) {
        onProblem(TOO_LARGE);
        return;
      }
      setFile({ name: picked.name, text: new TextDecoder().decode(picked.bytes) });
    } catch (failure) {
      onProblem(failure instanceof Error ? failure.message : String(failure));
    }
  };
  return (
    <>
      <Button variant="secondary" onClick={() => void choose()}>
        Nhập từ tệp
      </Button>
      {file && <ImportTripDialog file={file} onClose={() => setFile(null)} />}
    </>
  );
}

function ImportTripDialog({ file, onClose }: { file: ChosenFile; onClose: () => void }) {
  const [password, setPassword] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    if (busy || password === "") return;
    setError(null);
    setBusy(true);
    try {
      const trip = await call<Trip>("importTripFile", { text: file.text, password });
      setPassword("");
      onClose();
      navigate(`/trips/${encodeURIComponent(trip.id)}`);
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Modal open onClose={onClose} title="Nhập chuyến đi">
      <div class="new-trip">
        <p>
          Tệp <b>{file.name}</b> sẽ được nhập thành một chuyến đi mới trên máy này; chuyến đi hiện có không bị thay đổi.
        </p>
        <Field label="Mật khẩu của tệp" htmlFor="import-trip-password">
          <TextInput
            id="import-trip-password"
            type="password"
            autocomplete="off"
            value={password}
            onInput={(event) => setPassword(event.currentTarget.value)}
            onKeyDown={(event) => {
              if (event.key !== "Enter") return;
              event.preventDefault();
              void submit();
            }}
          />
        </Field>
        {error && <Notice kind="danger">{error}</Notice>}
        <div class="new-trip-actions">
          <Button disabled={busy || password === ""} onClick={() => void submit()}>
            {busy ? "Đang giải mã…" : "Nhập chuyến đi"}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
