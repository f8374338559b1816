#!/usr/bin/env bash
# Runs Lumvue under valgrind's memcheck while it follows growing files, then
# closes it as a user does and sums up what memcheck found.
#
#   scripts/memcheck.sh [SECONDS]      (default 60: following time, after the start)
#
# Four files: one gets a line every 0.1 s, one is CP949 text, one is rotated
# (renamed and made again) half-way, one is missing at first and appears later.
# Prints memcheck's error counts and leak summaries, and every error or
# definite leak in Lumvue's own code (see below); the whole log is kept when
# SOAK_KEEP is set. Known errors of system libraries are in memcheck.supp.
# Builds a RelWithDebInfo lumvue into $LUMVUE_BUILD_DIR (default
# build-memcheck/) unless one is there; uses a private Xvfb from
# LUMVUE_DISPLAYS ("FIRST LAST", default 90 130) with icewm. Exits non-zero
# when memcheck reports an error or definite leak in our code.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[[ $seconds =~ ^[0-9]+$ ]] && ((seconds >= 1 && seconds <= 3600)) || { echo "usage: $0 [SECONDS]" >&2; exit 2; }

"$root/scripts/deps.sh" build test valgrind
build=${LUMVUE_BUILD_DIR:-$root/build-memcheck}
if [[ ! -x $build/lumvue ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target lumvue -j2 >/dev/null
fi

. "$root/scripts/xserver.sh"
work=$(mktemp -d /tmp/lumvue-memcheck.XXXXXX)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  stop_display
  wait 2>/dev/null || true
  if [[ -n ${SOAK_KEEP:-} ]]; then echo "files kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

read -r display_first display_last <<<"${LUMVUE_DISPLAYS:-90 130}"
start_display "$display_first" "$display_last" "$work" || exit 1
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/Orvana(주)" "$work/logs"
printf '[SETUP]\nINTERVAL=500\n' >"$XDG_CONFIG_HOME/Orvana(주)/Lumvue.ini"

logs=$work/logs
for i in 1 2 3; do seq -f "line %g of file $i" 1 200 >"$logs/f$i.log"; done
printf '\xb0\xa1\xb3\xaa\xb4\xd9 cp949\n' >>"$logs/f2.log"

valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite --num-callers=40 --fullpath-after= \
  --suppressions="$root/scripts/memcheck.supp" \
  --log-file="$work/memcheck.log" "$build/lumvue" "$logs/f1.log" "$logs/f2.log" "$logs/f3.log" "$logs/f4.log" \
  >"$work/lumvue.log" 2>&1 &
vg_pid=$!
pids+=("$vg_pid")
win=""
for _ in $(seq 1 1200); do
  win=$(xdotool search --onlyvisible --pid "$vg_pid" --name ' - \[' 2>/dev/null | head -n 1 || true)
  [[ -n $win ]] && break
  kill -0 "$vg_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n $win ]] || { echo "memcheck: no window"; tail -n 30 "$work/memcheck.log"; exit 1; }

end=$((SECONDS + seconds))
n=0
while ((SECONDS < end)); do
  n=$((n + 1))
  echo "line $n appended" >>"$logs/f1.log"
  printf '\xc7\xd1\xb1\xdb %d\n' "$n" >>"$logs/f2.log"
  if ((n == seconds * 5)); then
    mv "$logs/f3.log" "$logs/f3.log.1"
    echo "after the rotation" >"$logs/f3.log"
    echo "now here" >"$logs/f4.log"
  fi
  sleep 0.1
done

xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
if ! timeout 120 tail --pid="$vg_pid" -f /dev/null; then
  echo "memcheck: the program did not end within 120 s of closing its window"
  exit 1
fi
wait "$vg_pid" && status=0 || status=$?

log=$work/memcheck.log
echo "following time: $seconds s; exit status $status"
grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost' "$log" | sed 's/^==[0-9]*== *//'
# Each record (an error or a definite leak) is ours when the first frame of
# its stack outside the C library, the loader and the allocators is in our
# source folders (a file path, with --fullpath-after=, names the folder; the
# build tree may be another worktree's, through the compiler cache).
ours=$(awk '
  function flush() {
    if (head != "" && first ~ /\/(app|platform|tailview|mainframe|dialogs|favorites|tabbar|tray|res)\/[^ ]*\.(cpp|h):/)
      print head "\n" body
    head = ""; body = ""; first = ""
  }
  /^==[0-9]+== *$/ { flush(); next }
  {
    line = $0; sub(/^==[0-9]+== +/, "", line)
    if (head == "") { head = line; next }
    body = body line "\n"
    if (first == "" && line ~ /^(at|by) / &&
        line !~ /vgpreload|libc\.so|ld-linux|\((elf|iconv|string|nptl|misc|malloc)\/|sysdeps|g_malloc|g_slice|operator new|libstdc\+\+/)
      first = line
  }
  END { flush() }
' "$log")
if [[ -n $ours ]]; then
  echo "records in our code:"
  echo "$ours"
  exit 1
fi
echo "no error or definite leak in our code"
