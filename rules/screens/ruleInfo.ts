// The active rule data as the interface sees it: the information record of the core's active-set
// holder, read through `ruleInfo` and read again whenever the core announces a replacement (event
// "rules"). watchRuleInfo() is the binding for interface elements; subscribeRuleInfo() the same
// for code outside components.
import { useEffect, useState } from "preact/hooks";
import { call, onEvent } from "../../shell/rpc";

export interface RuleInfo {
  source: "bundled" | "pack";
  data_version: string;
  installed_at: string | null;
  pack_created_at: string | null;
  adapter_count: number;
}

export function readRuleInfo(): Promise<RuleInfo> {
  return call<RuleInfo>("ruleInfo");
}

/**
 * Calls `listener` with the record now and after every replacement of the active set; returns
 * the unsubscribe function. Only the answer to the latest read is delivered, so a slow answer
 * never overwrites a newer one. A failed read is passed to `onError` (if given) and the last
 * record stays as it was.
 */
export function subscribeRuleInfo(
  listener: (info: RuleInfo) => void,
  onError?: (error: unknown) => void,
): () => void {
  let latest = 0;
  let active = true;
  const read = () => {
    const mine = ++latest;
    readRuleInfo().then(
      (info) => {
        if (active && mine === latest) listener(info);
      },
      (error: unknown) => {
        if (active && mine === latest) onError?.(error);
      },
    );
  };
  const stop = onEvent((event) => {
    if (event.event === "rules") read();
  });
  read();
  return () => {
    active = false;
    stop();
  };
}

/** The active-set record for an element; null until the first answer. Redraws on every change. */
export function watchRuleInfo(): RuleInfo | null {
  const [info, setInfo] = useState<RuleInfo | null>(null);
  useEffect(() => subscribeRuleInfo(setInfo), []);
  return info;
}

/** "Dữ liệu 2026.10.1 · đi kèm · 50 nước" (the frame's data line). */
export function ruleInfoLine(info: RuleInfo): string {
  const source = info.source === "pack" ? "gói đã ký" : "đi kèm";
  return `Dữ liệu ${info.data_version} · ${source} · ${info.adapter_count} nước`;
}
