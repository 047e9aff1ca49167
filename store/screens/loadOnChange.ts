// The load binding every screen reads its data through: runs the loader when the screen is
// first shown, whenever a dependency changes, on reload() and on every "changes" event of the
// core (one per stored write). Only the newest run's outcome is shown; runs that settle after the
// screen went away or after a newer run started change nothing.
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { onEvent } from "../../shell/rpc";
import { createLoadRunner, INITIAL_LOAD_STATE, type LoadState } from "./loadRunner";

export type { LoadState } from "./loadRunner";

export interface LoadBinding<T> extends LoadState<T> {
  /** Runs the loader again now. */
  reload: () => void;
}

export function loadOnChange<T>(loader: () => Promise<T>, deps: readonly unknown[]): LoadBinding<T> {
  const [state, setState] = useState<LoadState<T>>(INITIAL_LOAD_STATE);
  // Runs always call the loader of the latest drawing, whose closure sees the current props.
  const latestLoader = useRef(loader);
  latestLoader.current = loader;
  const runner = useMemo(() => createLoadRunner<T>(() => latestLoader.current(), setState), []);

  useEffect(() => {
    const unsubscribe = onEvent((event) => {
      if (event.event === "changes") runner.run();
    });
    return () => {
      unsubscribe();
      runner.dispose();
    };
  }, [runner]);

  useEffect(() => {
    runner.run();
  }, deps);

  return { ...state, reload: runner.run };
}
