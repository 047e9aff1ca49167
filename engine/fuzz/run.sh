#!/usr/bin/env bash
# Builds the profile fuzzer of the requirement engine with clang (separate build in
# BUILD_DIR/fuzz-engine) and runs it for SECONDS over a corpus seeded with sample profiles.
# Exit status is non-zero on any finding; the crashing input is left in BUILD_DIR/fuzz-engine/.
# usage: engine/fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build="${1:?usage: engine/fuzz/run.sh BUILD_DIR SECONDS}"
seconds="${2:?usage: engine/fuzz/run.sh BUILD_DIR SECONDS}"
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
mkdir -p "$build"
out="$(cd "$build" && pwd)/fuzz-engine"
mkdir -p "$out"
if ! { cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       ninja -C "$out" -j2 fuzz_assess_profile; } >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "fuzz: build failed" >&2
  exit 1
fi
corpus="$out/corpus"
mkdir -p "$corpus"
cp "$here"/seeds/*.json "$corpus"/
"$out/fuzz_assess_profile" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$out/" -print_final_stats=1 "$corpus" 2>"$out/last_run.log" || {
  tail -n 60 "$out/last_run.log" >&2
  exit 1
}
grep -E "^stat::number_of_executed_units|^Done" "$out/last_run.log" || true
echo "fuzz: assessTrip profile ok for ${seconds}s"
