// Small per-user memory of the interface (for example the remembered follow-up questions under
// "kr-followup-seen-v1"). The core keeps it in the data folder, so it survives restarts and
// moves with a portable install, unlike the web view's own storage.
//
// Keys are 1-64 characters of a-z, 0-9 and "-"; values are any JSON (the core caps their size).
// Neither call throws: what cannot be read is treated as never stored, and a failed write only
// loses the memory, never the user's data, so callers may ignore it.
import { call } from "../rpc";

/** The stored value, or null when nothing (readable) is stored under the key. */
export async function loadUiState<T = unknown>(key: string): Promise<T | null> {
  try {
    const answer = await call<{ value: T | null }>("uiStateGet", { key });
    return answer?.value ?? null;
  } catch {
    return null;
  }
}

/** Stores the value (null removes the key); true when it was written. */
export async function saveUiState(key: string, value: unknown): Promise<boolean> {
  try {
    await call<null>("uiStateSet", { key, value: value === undefined ? null : value });
    return true;
  } catch {
    return false;
  }
}
