#!/usr/bin/env bash
# Reads a followed file's display as a screen reader does, over AT-SPI: the
# accessibility bus of a private D-Bus session (at-spi2-core starts it on
# demand) and an Xvfb display of its own, both stopped at the end. Not part of
# scripts/test.sh, which runs without a D-Bus session.
#
#   scripts/atspi-check.sh [--build-dir DIR]
#
# Builds tst_displayatspi in DIR (default build/). LUMVUE_DISPLAYS="FIRST LAST"
# narrows the X display numbers it may take (default 90 130).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build-dir) build=$2; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
"$root/scripts/deps.sh" build test dbus-daemon at-spi2-core

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target tst_displayatspi

work=$(mktemp -d /tmp/lumvue-atspi.XXXXXX)
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$root/scripts/xserver.sh"
read -r first last <<<"${LUMVUE_DISPLAYS:-90 130}"
start_xvfb "$first" "$last" "$work" || { xvfb_pid=$XVFB_PID; exit 1; }
xvfb_pid=$XVFB_PID

mkdir -p "$work/runtime" "$work/config"
chmod 700 "$work/runtime"
# The bridge of Qt's xcb platform talks AT-SPI once the accessibility bus is
# there; ALWAYS_ON spares the test switching it on in the desktop's settings.
DISPLAY=$XVFB_DISPLAY QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  dbus-run-session -- "$build/tests/tailview/tst_displayatspi"
