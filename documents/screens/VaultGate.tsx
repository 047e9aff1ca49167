// VaultGate: shown in place of vault content while the vault is not unlocked.
//
// Unlocked, it shows the content and nothing else. Otherwise a small card unlocks the vault
// (locked) or creates it (not created yet); the state change that follows a success replaces
// the card by the content.
import type { ComponentChildren } from "preact";
import { useEffect, useId, useRef, useState } from "preact/hooks";
import { buttonClass } from "../../shell/ui/Button";
import { Card } from "../../shell/ui/Card";
import { Field, TextInput } from "../../shell/ui/forms";
import { IconLock } from "../../shell/ui/icons";
import { Notice } from "../../shell/ui/Notice";
import { checkSecret, initVault, isWrongSecret, unlockVault, vaultErrorText, watchVaultState, type VaultState } from "./vault";
import "./vault.css";

export const DEFAULT_GATE_REASON = "Giấy tờ được mã hóa AES-256 và chỉ lưu trên máy này.";

export function VaultGate({ children, reason }: { children?: ComponentChildren; reason?: string }) {
  const state = watchVaultState();
  if (state === "unlocked") return <>{children}</>;
  if (state === undefined) return null; // read at once; nothing to show for that moment
  return <GateCard key={state} state={state} reason={reason ?? DEFAULT_GATE_REASON} />;
}

function GateCard({ state, reason }: { state: Exclude<VaultState, "unlocked">; reason: string }) {
  const creating = state === "uninitialized";
  const [secret, setSecret] = useState("");
  const [repeat, setRepeat] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const first = useRef<HTMLInputElement>(null);
  const repeatId = useId(); // the label names the field; the hint below it stays out of the name
  useEffect(() => first.current?.focus(), []);

  const submit = async (event: Event) => {
    event.preventDefault();
    if (busy || secret === "") return;
    setError(null);
    setBusy(true);
    try {
      if (creating) {
        const weak = await checkSecret(secret);
        if (weak) return setError(weak);
        if (secret !== repeat) return setError("Hai lần nhập không khớp.");
        await initVault(secret);
      } else {
        await unlockVault(secret);
      }
      setSecret("");
      setRepeat("");
    } catch (failure) {
      setError(isWrongSecret(failure) ? "Mã PIN/mật khẩu không đúng." : vaultErrorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const label = busy ? "Đang xử lý…" : creating ? "Tạo kho" : "Mở khóa";
  return (
    <Card class="vault-gate">
      <div class="vault-gate-head">
        <span class="vault-gate-icon" aria-hidden="true">
          {creating ? <IconShield size={22} /> : <IconLock size={22} />}
        </span>
        <div>
          <h2 class="vault-gate-title">{creating ? "Tạo Kho bảo mật" : "Mở khóa Kho bảo mật"}</h2>
          <p class="vault-gate-reason">{reason}</p>
        </div>
      </div>
      <form class="vault-form" onSubmit={submit}>
        <Field label="Mã PIN hoặc mật khẩu">
          <input
            ref={first}
            class="input"
            type="password"
            autocomplete={creating ? "new-password" : "current-password"}
            value={secret}
            onInput={(e) => setSecret(e.currentTarget.value)}
          />
        </Field>
        {creating && (
          <Field
            label="Nhập lại"
            htmlFor={repeatId}
            hint="Không ai (kể cả Korvane) khôi phục được mã này. Nếu quên, dữ liệu trong kho không thể mở lại."
          >
            <TextInput
              id={repeatId}
              type="password"
              autocomplete="new-password"
              value={repeat}
              onInput={(e) => setRepeat(e.currentTarget.value)}
            />
          </Field>
        )}
        {error && <Notice kind="danger">{error}</Notice>}
        <div class="vault-form-actions">
          <button type="submit" class={buttonClass("primary", "md")} disabled={busy || secret === ""}>
            {label}
          </button>
        </div>
      </form>
    </Card>
  );
}

/** A shield: the vault that does not exist yet. */
function IconShield({ size = 18 }: { size?: number }) {
  return (
    <svg
      class="icon"
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width={1.8}
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d="M12 3 5 6v5c0 4.5 3 8.3 7 10 4-1.7 7-5.5 7-10V6l-7-3Z" />
      <path d="m9 12 2 2 4-4" />
    </svg>
  );
}
