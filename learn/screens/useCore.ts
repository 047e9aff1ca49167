// One core call per mount of a learning screen: the library never changes while the program runs.
import { useEffect, useState } from "preact/hooks";
import { call } from "../../shell/rpc";

export type Loaded<T> = { state: "loading" } | { state: "ready"; value: T } | { state: "failed"; message: string };

export function useCoreCall<T>(method: string, params: Record<string, unknown>, key: string): Loaded<T> {
  const [result, setResult] = useState<Loaded<T>>({ state: "loading" });
  useEffect(() => {
    let current = true;
    setResult({ state: "loading" });
    call<T>(method, params).then(
      (value) => current && setResult({ state: "ready", value }),
      (error) => current && setResult({ state: "failed", message: error instanceof Error ? error.message : String(error) }),
    );
    return () => {
      current = false;
    };
    // `key` stands for the params, which are a new object on every render.
  }, [method, key]);
  return result;
}
