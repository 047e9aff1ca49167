// The run bookkeeping behind the load binding, free of Preact and of the core connection so it
// can be exercised on its own.
//
// Every run of the loader carries its own still-wanted flag. Starting a newer run or disposing
// the runner (the screen went away) clears the flag of the run in flight, and a run whose flag is
// cleared changes nothing when it settles: a screen never shows a stale load.

export interface LoadState<T> {
  /** The last successful result; undefined before the first. */
  data: T | undefined;
  /** True from the start of each run until the newest run settles. */
  loading: boolean;
  /** The last failure's message text, cleared by the next success. */
  error: string | undefined;
}

export interface LoadRunner {
  /** Starts a new run, superseding the one in flight. Does nothing once disposed. */
  run: () => void;
  /** The screen went away: no run changes anything any more. */
  dispose: () => void;
}

export const INITIAL_LOAD_STATE: LoadState<never> = { data: undefined, loading: true, error: undefined };

export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function createLoadRunner<T>(
  loader: () => Promise<T>,
  publish: (state: LoadState<T>) => void,
): LoadRunner {
  let state: LoadState<T> = INITIAL_LOAD_STATE;
  let current: { wanted: boolean } | undefined;
  let disposed = false;

  const update = (next: LoadState<T>) => {
    state = next;
    publish(next);
  };

  const settle = (ticket: { wanted: boolean }, next: (previous: LoadState<T>) => LoadState<T>) => {
    if (!ticket.wanted) return;
    ticket.wanted = false;
    update(next(state));
  };

  const run = () => {
    if (disposed) return;
    if (current) current.wanted = false;
    const ticket = { wanted: true };
    current = ticket;
    if (!state.loading) update({ ...state, loading: true });
    let pending: Promise<T>;
    try {
      pending = Promise.resolve(loader());
    } catch (error) {
      pending = Promise.reject(error);
    }
    pending.then(
      (data) => settle(ticket, () => ({ data, loading: false, error: undefined })),
      (error: unknown) => settle(ticket, (previous) => ({ ...previous, loading: false, error: errorText(error) })),
    );
  };

  const dispose = () => {
    disposed = true;
    if (current) current.wanted = false;
  };

  return { run, dispose };
}
