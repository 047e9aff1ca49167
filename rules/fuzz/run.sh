#!/usr/bin/env bash
# Builds the validateAdapter fuzzer with clang (separate build in BUILD_DIR/fuzz) and runs it for
# SECONDS over a corpus seeded with the test fixtures. Exit status is non-zero on any finding;
# the crashing input is left in BUILD_DIR/fuzz/ (crash-*, timeout-*, oom-*).
# usage: rules/fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build="${1:?usage: rules/fuzz/run.sh BUILD_DIR SECONDS}"
seconds="${2:?usage: rules/fuzz/run.sh BUILD_DIR SECONDS}"
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
mkdir -p "$build"
out="$(cd "$build" && pwd)/fuzz"
mkdir -p "$out"
if ! { cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       ninja -C "$out" -j1 fuzz_validate_adapter; } >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "fuzz: build failed" >&2
  exit 1
fi
corpus="$out/corpus"
mkdir -p "$corpus"
cp "$here"/../testdata/*.json "$corpus"/
"$out/fuzz_validate_adapter" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$out/" -print_final_stats=1 "$corpus" 2>"$out/last_run.log" || {
  tail -n 60 "$out/last_run.log" >&2
  exit 1
}
grep -E "^stat::number_of_executed_units|^Done" "$out/last_run.log" || true
echo "fuzz: validateAdapter ok for ${seconds}s"
