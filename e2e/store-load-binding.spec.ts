// The load binding's run bookkeeping, driven directly: loaders that settle when the test says
// so show which run's outcome reaches the screen. No page or preview is needed.
import { test, expect } from "@playwright/test";
import { createLoadRunner, type LoadState } from "../store/screens/loadRunner";

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (reason: unknown) => void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

// A runner whose every run waits for the test; `runs[i]` settles run i.
function harness() {
  const runs: Deferred<string>[] = [];
  const states: LoadState<string>[] = [];
  const runner = createLoadRunner<string>(
    () => {
      const run = deferred<string>();
      runs.push(run);
      return run.promise;
    },
    (state) => states.push(state),
  );
  const last = () => states[states.length - 1];
  return { runner, runs, states, last };
}

test("a superseded run changes nothing, whichever order the runs settle in", async () => {
  for (const olderSettles of ["first", "last"] as const) {
    const { runner, runs, states, last } = harness();
    runner.run();
    runner.run();
    if (olderSettles === "first") {
      runs[0].resolve("old");
      await settled();
      expect(states).toEqual([]); // still loading the newer run
    }
    runs[1].resolve("new");
    await settled();
    if (olderSettles === "last") {
      runs[0].reject(new Error("late failure"));
      await settled();
    }
    expect(last()).toEqual({ data: "new", loading: false, error: undefined });
    expect(states).toHaveLength(1);
  }
});

test("a failure keeps the last data and the next success clears the error", async () => {
  const { runner, runs, last } = harness();
  runner.run();
  runs[0].resolve("trips v1");
  await settled();

  runner.run();
  expect(last()).toEqual({ data: "trips v1", loading: true, error: undefined });
  runs[1].reject(new Error("cannot open the record store: disk I/O error"));
  await settled();
  expect(last()).toEqual({ data: "trips v1", loading: false, error: "cannot open the record store: disk I/O error" });

  runner.run();
  runs[2].reject("plain text thrown");
  await settled();
  expect(last().error).toBe("plain text thrown");

  runner.run();
  runs[3].resolve("trips v2");
  await settled();
  expect(last()).toEqual({ data: "trips v2", loading: false, error: undefined });
});

test("a loader that throws at once counts as a failed run", async () => {
  const states: LoadState<number>[] = [];
  const runner = createLoadRunner<number>(() => {
    throw new Error("bad trip id");
  }, (state) => states.push(state));
  runner.run();
  await settled();
  expect(states).toEqual([{ data: undefined, loading: false, error: "bad trip id" }]);
});

test("after the screen has gone away no run changes anything", async () => {
  const { runner, runs, states } = harness();
  runner.run();
  runner.dispose();
  runs[0].resolve("too late");
  runner.run(); // a change event arriving after the screen went away
  await settled();
  expect(runs).toHaveLength(1);
  expect(states).toEqual([]);
});
