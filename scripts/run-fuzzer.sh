#!/usr/bin/env bash
# Builds one libFuzzer target with clang (its own CMake project, separate build in
# BUILD_DIR/<name>) and runs it for SECONDS over a corpus seeded with the *.json files of SEEDS.
# Exit status is non-zero on any finding; the crashing input is left in BUILD_DIR/<name>/
# (crash-*, timeout-*, oom-*).
# usage: scripts/run-fuzzer.sh PROJECT_DIR TARGET SEEDS BUILD_DIR SECONDS
set -euo pipefail
project="${1:?usage: scripts/run-fuzzer.sh PROJECT_DIR TARGET SEEDS BUILD_DIR SECONDS}"
target="${2:?missing TARGET}"
seeds="${3:?missing SEEDS}"
build="${4:?missing BUILD_DIR}"
seconds="${5:?missing SECONDS}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
mkdir -p "$build"
out="$(cd "$build" && pwd)/$target"
mkdir -p "$out"
if ! { cmake -S "$project" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       ninja -C "$out" -j2 "$target"; } >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "fuzz: build of $target failed" >&2
  exit 1
fi
corpus="$out/corpus"
mkdir -p "$corpus"
cp "$seeds"/*.json "$corpus"/
"$out/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$out/" -print_final_stats=1 "$corpus" 2>"$out/last_run.log" || {
  tail -n 60 "$out/last_run.log" >&2
  exit 1
}
grep -E "^stat::number_of_executed_units|^Done" "$out/last_run.log" || true
echo "fuzz: $target ok for ${seconds}s"
