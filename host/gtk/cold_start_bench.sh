#!/usr/bin/env bash
# Cold start of korvane under Xvfb: time from launch until the interface has been drawn and has
# made its first call into the core (the paths record, which creates the vault folder).
# Usage: cold_start_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
source "$(dirname "$0")/xvfb_env.sh" 141
export BUILD="$build" RUNS="$runs" WORK="$work"
dbus-run-session -- bash -euo pipefail -c '
times=()
for i in $(seq "$RUNS"); do
  export XDG_DATA_HOME="$WORK/data$i"
  start=$(date +%s%N)
  "$BUILD/korvane" >/dev/null 2>&1 &
  pid=$!
  until [[ -d "$XDG_DATA_HOME/app.korvane.full/vault" ]]; do sleep 0.002; done
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
sorted=($(printf "%s\n" "${times[@]}" | sort -n))
echo "cold start to first paint and first core call (ms): ${times[*]}; median ${sorted[$((RUNS / 2))]}"
' 2>/dev/null
