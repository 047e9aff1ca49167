#!/usr/bin/env bash
# Cold start of korvane under Xvfb: time from launch until the interface has been drawn and has
# made its first call into the core (the paths record, which creates the vault folder).
# Usage: cold_start_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  for _ in $(seq 50); do rm -rf "$work" 2>/dev/null && break; sleep 0.1; done
}
trap cleanup EXIT
display=""
for n in $(seq 141 190); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY="$display" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  XDG_RUNTIME_DIR="$work/runtime" NO_AT_BRIDGE=1 GTK_A11Y=none BUILD="$build" RUNS="$runs" WORK="$work"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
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
