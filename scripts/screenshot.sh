#!/usr/bin/env bash
# Starts Lumvue on a private Xvfb display with a window manager, following four
# sample files with the highlight dialog's starting rules in force, and saves a
# picture of the main window (decorations included) to docs/screenshot.png:
#   scripts/screenshot.sh [OUTPUT.png]
#
# LUMVUE_BUILD_DIR picks the build to use (default build/; built if needed),
# SCREENSHOT_DISPLAY the display number (default :77).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshot.png}
build=${LUMVUE_BUILD_DIR:-$root/build}
display=${SCREENSHOT_DISPLAY:-:77}

"$root/scripts/deps.sh" build xvfb icewm x11-utils xdotool imagemagick

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMVUE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target lumvue -j"$(nproc)" >/dev/null

if [[ -e /tmp/.X11-unix/X${display#:} || -e /tmp/.X${display#:}-lock ]]; then
  echo "Display $display is in use; set SCREENSHOT_DISPLAY to a free one." >&2
  exit 1
fi

. "$root/scripts/xserver.sh"
work=$(mktemp -d /tmp/lumvue-shot.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_display
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export LANG=C.UTF-8 LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
# The window manager's own fonts lack Hangul; give its title bars one that has it.
mkdir -p "$HOME/.icewm"
printf '%s\n' 'TitleFontNameXft="NanumGothic:bold:size=11"' 'NormalTaskBarFontNameXft="NanumGothic:size=10"' \
  'ActiveTaskBarFontNameXft="NanumGothic:bold:size=10"' >"$HOME/.icewm/preferences"
start_display "${display#:}" "${display#:}" "$work" || exit 1

# The dialog's three starting rules, stored as the program stores them
# (quoted, each backslash doubled).
mkdir -p "$XDG_CONFIG_HOME/Orvana(주)"
cat >"$XDG_CONFIG_HOME/Orvana(주)/Lumvue.ini" <<'INI'
[HIGHLIGHT]
Rule1="regex;0;line;#FFC8C8;\\b(?:error|fatal|critical)\\b|오류"
Rule2="regex;0;line;#FFE8B0;\\b(?:warn|warning)\\b|경고"
Rule3="regex;0;match;#0060C0;\\binfo\\b|정보"
INI

# Two followed files, one with Korean text in the program's code page (949);
# a few warnings and errors among them for the highlight rules to colour.
for i in $(seq 1 40); do
  if ((i % 9 == 4)); then
    printf '2026-12-16 09:%02d:%02d WARN  worker %d slow, queue at %d\n' $((i / 60)) $((i % 60)) "$i" $((i * 7))
  elif ((i % 13 == 6)); then
    printf '2026-12-16 09:%02d:%02d ERROR worker %d lost its connection\n' $((i / 60)) $((i % 60)) "$i"
  else
    printf '2026-12-16 09:%02d:%02d INFO  service started worker %d\n' $((i / 60)) $((i % 60)) "$i"
  fi
done >"$work/service.log"
for i in $(seq 1 20); do
  printf '2026-12-16 10:00:%02d 경고 디스크 사용량 %d%%\n' "$i" $((60 + i))
done | iconv -f UTF-8 -t CP949 >"$work/디스크.log"

# Two more, so that the row of tabs shows several documents.
for i in $(seq 1 25); do
  printf '2026-12-16 10:01:%02d GET /api/items/%d 200 %dms\n' "$i" "$i" $((10 + i))
done >"$work/access.log"
for i in $(seq 1 10); do
  printf '2026-12-16 10:02:%02d cron job %d finished\n' "$i" "$i"
done >"$work/cron.log"

"$build/lumvue" "$work/cron.log" "$work/access.log" "$work/디스크.log" "$work/service.log" >"$work/lumvue.log" 2>&1 &
pids+=($!)

window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name '^Lumvue v' 2>/dev/null | head -n1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "Lumvue did not show its window:" >&2; cat "$work/lumvue.log" >&2; exit 1; }
# Num Lock on, as on most desktops, so that one indicator shows its text.
xdotool key Num_Lock
# Let the views read their files and the window manager settle.
sleep 3

mkdir -p "$(dirname "$out")"
import -display "$display" -window "$window" -frame "$out"
echo "Saved $out"
