#!/usr/bin/env bash
# Installs what building and testing need, builds Lumvue twice (a normal build
# and an ASan+UBSan build) and runs every test through CTest. Tests that need a
# real X server run on an Xvfb display with a window manager and tray host that
# this script starts and always stops.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/deps.sh" build test

work=$(mktemp -d /tmp/lumvue-test.XXXXXX)
xvfb_pid=""
wm_pid=""
cleanup() {
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private display; no D-Bus session, so the tray goes through XEmbed.
. "$root/scripts/xserver.sh"
start_xvfb 90 130 "$work" || { xvfb_pid=$XVFB_PID; exit 1; }
xvfb_pid=$XVFB_PID
display=$XVFB_DISPLAY
DISPLAY=$display icewm >"$work/wm.log" 2>&1 &
wm_pid=$!

export DISPLAY=$display
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME="$work/config"
export HOME_FOR_TESTS="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME_FOR_TESTS"

status=0
run_suite() {
  local name=$1 dir=$2; shift 2
  echo "== $name build"
  cmake -S "$root" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "== $name tests"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 300) || status=1
}

run_suite "Release" "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
  run_suite "Sanitizer" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DLUMVUE_SANITIZE=ON

exit $status
