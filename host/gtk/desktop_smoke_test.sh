#!/usr/bin/env bash
# Desktop smoke test under Xvfb: korvane opens one window titled "Korvane" at its initial size,
# the interface inside it reaches the core (it asks for the paths record, which creates the
# data folder's vault folder), and a second launch hands over and exits, leaving one window.
# Usage: desktop_smoke_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
source "$(dirname "$0")/xvfb_env.sh" 90
export BUILD="$build"

dbus-run-session -- bash -euo pipefail -c '
fail() { echo "desktop smoke: $*"; exit 1; }
wait_for() {  # wait_for SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do ((SECONDS < deadline)) || return 1; sleep 0.1; done
}
windows() { xdotool search --onlyvisible --name "^Korvane\$" 2>/dev/null | wc -l; }

"$BUILD/korvane" >"$XDG_RUNTIME_DIR/first.log" 2>&1 &
first=$!
wait_for 30 xdotool search --onlyvisible --name "^Korvane\$" || { cat "$XDG_RUNTIME_DIR/first.log"; fail "no window titled Korvane"; }
geometry=$(xdotool getwindowgeometry "$(xdotool search --onlyvisible --name "^Korvane\$" | head -1)")
grep -q "Geometry: 1320x860" <<<"$geometry" || fail "unexpected window size: $geometry"
wait_for 30 test -d "$XDG_DATA_HOME/app.korvane.full/vault" || { cat "$XDG_RUNTIME_DIR/first.log"; fail "the interface never reached the core"; }
# A drawn frame has text, icons and tones; a window that stopped painting is one flat colour.
painted() {
  local id colours
  id=$(xdotool search --onlyvisible --name "^Korvane\$" | head -1)
  colours=$(import -silent -window "$id" png:- 2>/dev/null | identify -format "%k" - 2>/dev/null || echo 0)
  ((colours > 50))
}
wait_for 30 painted || fail "the window shows no drawn interface"

timeout 20 "$BUILD/korvane" >"$XDG_RUNTIME_DIR/second.log" 2>&1 || fail "second launch did not exit cleanly ($?)"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"
[[ $(windows) -eq 1 ]] || fail "expected one window, found $(windows)"
kill "$first"
wait "$first" 2>/dev/null || true
echo "desktop smoke: ok"
' 2>"$work/session.log" || { cat "$work/session.log" >&2; exit 1; }
