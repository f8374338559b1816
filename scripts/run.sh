#!/usr/bin/env bash
# Installs what Lumvue needs, builds a release build into build/ and starts it
# with the given files: scripts/run.sh [FILE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/deps.sh" build
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DLUMVUE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build" --target lumvue -j"$(nproc)"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "Lumvue needs a graphical desktop: no DISPLAY (X11) or WAYLAND_DISPLAY is set." >&2
  echo "Run it from a desktop session, or set DISPLAY to a running X server." >&2
  exit 1
fi
if [[ -z "${DISPLAY:-}" && -n "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "Lumvue runs through XWayland, but this Wayland session sets no DISPLAY." >&2
  exit 1
fi
exec "$root/build/lumvue" "$@"
