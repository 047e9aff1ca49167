// The shared state the frame reads from the core: settings, the active rule data and the vault.
//
// Each is read once and again whenever the core announces a change (events "changes", "rules",
// "vault"). A method the core does not offer yet ("unknown method") counts as "not there":
// settings fall back to their defaults, the rule and vault lines stay empty. Every other failure
// is passed on, so start-up can stop on a store that cannot be opened.
import { useEffect, useState } from "preact/hooks";
import type { RuleInfo } from "../../rules/screens/ruleInfo";
import { call, onEvent, RpcError } from "../rpc";

export type { RuleInfo };

export interface Settings {
  ai_mode: "off" | "local" | "cloud";
  autolock_minutes: number;
  [field: string]: unknown;
}

export type VaultState = "uninitialized" | "locked" | "unlocked";

export const DEFAULT_SETTINGS: Settings = { ai_mode: "off", autolock_minutes: 5 };

export function isUnknownMethod(error: unknown): boolean {
  return error instanceof RpcError && error.message.startsWith("unknown method");
}

/** Calls a core method that a later part of the system provides; undefined while it is absent. */
export async function callIfPresent<T>(method: string, params: Record<string, unknown> = {}): Promise<T | undefined> {
  try {
    return await call<T>(method, params);
  } catch (error) {
    if (isUnknownMethod(error)) return undefined;
    throw error;
  }
}

export async function readSettings(): Promise<Settings> {
  const stored = await callIfPresent<Partial<Settings>>("getSettings");
  return { ...DEFAULT_SETTINGS, ...(stored ?? {}) };
}

export function readRuleInfo(): Promise<RuleInfo | undefined> {
  return callIfPresent<RuleInfo>("ruleInfo");
}

/** Asks the vault to determine its state afresh (refreshState) and returns it. */
export function readVaultState(): Promise<VaultState | undefined> {
  return callIfPresent<VaultState>("refreshState");
}

// Values read during start-up, so the first drawing already shows them.
const known: { settings?: Settings; ruleInfo?: RuleInfo; vault?: VaultState } = {};

export function remember(values: typeof known): void {
  Object.assign(known, values);
}

/** A value from the core, re-read whenever one of `events` arrives. */
function useCoreValue<T>(
  initial: T,
  load: () => Promise<T>,
  events: readonly string[],
  fromEvent?: (event: Record<string, unknown>) => T | undefined,
): T {
  const [value, setValue] = useState<T>(initial);
  useEffect(() => {
    let run = 0;
    const reload = () => {
      const mine = ++run;
      load()
        .then((next) => mine === run && setValue(next))
        .catch(() => undefined); // a failed re-read keeps what is shown
    };
    reload();
    return onEvent((event) => {
      if (!events.includes(event.event)) return;
      const direct = fromEvent?.(event);
      if (direct !== undefined) {
        run++;
        setValue(direct);
      } else {
        reload();
      }
    });
  }, []);
  return value;
}

export function useSettings(): Settings {
  return useCoreValue(known.settings ?? DEFAULT_SETTINGS, readSettings, ["changes"]);
}

export function useRuleInfo(): RuleInfo | undefined {
  return useCoreValue<RuleInfo | undefined>(known.ruleInfo, readRuleInfo, ["rules"], (event) =>
    event.info && typeof event.info === "object" ? (event.info as RuleInfo) : undefined,
  );
}

export function useVaultState(): VaultState | undefined {
  return useCoreValue<VaultState | undefined>(known.vault, readVaultState, ["vault"], (event) =>
    typeof event.state === "string" ? (event.state as VaultState) : undefined,
  );
}

export async function lockVault(): Promise<void> {
  await callIfPresent("lock");
}

// Activity keeps an open vault open. The auto-lock period is whole minutes, so telling the core
// once every few seconds is as good as on every mouse move, and keeps the core thread free.
const TOUCH_INTERVAL_MS = 5_000;
let lastTouch = 0;

export function touchVault(): void {
  const now = Date.now();
  if (now - lastTouch < TOUCH_INTERVAL_MS) return;
  lastTouch = now;
  callIfPresent("touch").catch(() => undefined);
}
