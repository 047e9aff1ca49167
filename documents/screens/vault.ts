// The vault as the interface sees it: the core's vault operations, and the two bindings that
// redraw on every vault notification (event "vault").
//
// watchVaultState() gives the current state; watchVaultRevision() a counter that increases on
// every notification, for screens that list vault documents. The state is read once
// (refreshState) and then follows the events; the answers of lock, unlock, create and wipe are
// applied at once as well, so a screen never waits for the event to show what it just did.
import { useEffect, useReducer } from "preact/hooks";
import { call, onEvent, RpcError } from "../../shell/rpc";
import { base64ToBytes, bytesToBase64 } from "../../shell/lib/base64";

export type VaultState = "uninitialized" | "locked" | "unlocked";

/** The message of WrongSecretError as the core sends it. */
export const WRONG_SECRET_MESSAGE = "Mã PIN/mật khẩu không đúng";

export function isWrongSecret(error: unknown): boolean {
  return error instanceof RpcError && error.message === WRONG_SECRET_MESSAGE;
}

/** The text a screen shows for a failed vault call. */
export function vaultErrorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export interface VaultDoc {
  id: string;
  trip_id: string;
  member_id: string | null;
  kind: string;
  label: string;
  file_name: string;
  mime: string;
  fields: Record<string, unknown>;
  text: string;
  confirmed: boolean;
  size: number;
  created_at: string;
  updated_at: string;
}

export type VaultDocMeta = Omit<VaultDoc, "id" | "size" | "created_at" | "updated_at">;

// ---- state shared by every binding ----

let current: VaultState | undefined;
let revision = 0;
let reading: Promise<VaultState> | undefined;
const redraws = new Set<() => void>();
let listening = false;

function isVaultState(value: unknown): value is VaultState {
  return value === "uninitialized" || value === "locked" || value === "unlocked";
}

function redrawAll(): void {
  redraws.forEach((redraw) => redraw());
}

function applyState(state: VaultState): VaultState {
  if (state !== current) {
    current = state;
    redrawAll();
  }
  return state;
}

function listen(): void {
  if (listening) return;
  listening = true;
  onEvent((event) => {
    if (event.event !== "vault") return;
    revision++;
    if (isVaultState(event.state)) current = event.state;
    redrawAll();
  });
}

// ---- operations ----

/** Determines the state afresh (the core notifies every binding too). */
export async function refreshState(): Promise<VaultState> {
  listen();
  return applyState(await call<VaultState>("refreshState"));
}

export async function initVault(passphrase: string): Promise<VaultState> {
  return applyState(await call<VaultState>("init", { passphrase }));
}

export async function unlockVault(passphrase: string): Promise<VaultState> {
  return applyState(await call<VaultState>("unlock", { passphrase }));
}

export async function lockVault(): Promise<VaultState> {
  return applyState(await call<VaultState>("lock"));
}

export async function wipeVault(): Promise<VaultState> {
  return applyState(await call<VaultState>("wipe"));
}

export async function changeSecret(oldPassphrase: string, newPassphrase: string): Promise<void> {
  await call<null>("changeSecret", { old_passphrase: oldPassphrase, new_passphrase: newPassphrase });
}

/** The PIN/passphrase rule: a message when the text is too short or too easy, else null. */
export function checkSecret(text: string): Promise<string | null> {
  return call<string | null>("checkSecret", { text });
}

export function touch(): Promise<null> {
  return call<null>("touch");
}

export function listDocs(filter: { trip_id?: string; member_id?: string | null } = {}): Promise<VaultDoc[]> {
  return call<VaultDoc[]>("docs", filter);
}

export function addDoc(bytes: Uint8Array, meta: VaultDocMeta): Promise<VaultDoc> {
  return call<VaultDoc>("addDoc", { bytes_b64: bytesToBase64(bytes), meta });
}

export async function readDoc(id: string): Promise<Uint8Array> {
  const answer = await call<{ bytes_b64: string }>("readDoc", { id });
  return base64ToBytes(answer.bytes_b64);
}

export async function removeDoc(id: string): Promise<void> {
  await call<null>("removeDoc", { id });
}

export async function removeTripDocs(tripId: string): Promise<void> {
  await call<null>("removeTripDocs", { trip_id: tripId });
}

/** Whether the vault holds the secret; its value never comes back to the interface. */
export function hasSecret(name: string): Promise<boolean> {
  return call<boolean>("hasSecret", { name });
}

export async function setSecret(name: string, value: string | null): Promise<void> {
  await call<null>("setSecret", { name, value });
}

// ---- bindings ----

function useRedrawOnVault(): void {
  const [, bump] = useReducer((n: number, _: null) => n + 1, 0);
  useEffect(() => {
    const redraw = () => bump(null);
    listen();
    redraws.add(redraw);
    return () => {
      redraws.delete(redraw);
    };
  }, []);
}

/** The vault's current state, redrawn on every vault notification; undefined until first read. */
export function watchVaultState(): VaultState | undefined {
  useRedrawOnVault();
  useEffect(() => {
    if (current !== undefined || reading) return;
    reading = refreshState().finally(() => {
      reading = undefined;
    });
    reading.catch(() => undefined); // the state stays unknown; the next notification sets it
  }, []);
  return current;
}

/** A counter that increases on every vault notification. */
export function watchVaultRevision(): number {
  useRedrawOnVault();
  return revision;
}
