#!/usr/bin/env bash
# Whole-program figures for Lumvue, measured from outside the process, next to
# coreutils tail doing the same job:
#   P1  open a 4 GB log: time until the tail is on screen and the process is
#       idle, and peak RSS (vs tail -n)
#   P2  CPU over a minute while following 100 unchanged files at the default
#       interval (vs tail ---disable-inotify -F -s 1.5)
#   P3  CPU of the program and the X server while a writer appends 200 lines/s
#       to each of 10 files for a minute; every display must end with the last
#       line written (vs tail -F as in P2)
#   P6  start to the first window with one file
#   P13 exit with session restore on and 10, 100 and 256 windows open: from
#       the window manager's close (Alt+F4) to the end of the process
#   P14 CPU over a minute with 250, 500, 1,000 and 2,000 windows waiting for
#       files that do not exist, and how long a second start with a file
#       takes to hand it over to the running program (from its start to its
#       end) at each count
#   P15 the same with 1,000 idle files followed
#   P10 standard input: seq 1 10000000 (about 79 MB) piped into "lumvue -",
#       against the same bytes appended to a followed file, in the same run:
#       time from the writer's end until the last line is shown, the longest
#       user-interface stall, peak RSS and CPU per MB
#   P7  a 10 MB line appended in 64 KB pieces; P8 Ctrl+Home, Ctrl+End, Page Up
#       and a typed key in a display of one million lines; P9 50 MB appended
#       at once: the longest time the user-interface thread was busy, CPU
#       seconds, and for P9 the seconds until the last line is shown. These run
#       in-process (bench/bench_stall, offscreen), each in both wrap modes
#       unless --wrap; an event-loop watchdog inside measures the stalls.
#   P11 find in all windows: 20 windows of 50 MB, a word on 0.1 % of lines;
#       the time to the first result and to the last, against grep -c over
#       the same bytes in the same run, and the longest user-interface stall
#       (bench/bench_findall, offscreen, with and without case).
#   P12 all of a 400 MB log read back above its tail while 200 lines/s are
#       appended: the time, against our own reading and decoding of the same
#       bytes without a display in the same run, the longest user-interface
#       stall, and resident memory per byte shown (bench/bench_earlier,
#       offscreen; not in the default set).
#
#   scripts/bench.sh [--only P1,P2,P3,P6,P7,P8,P9,P10,P11,P12,P13,P14,P15] [--seconds N] [--runs N] [--wrap 0|1]
#                    [--set KEY=VALUE]... [--rules] [--no-build]
#
# --wrap writes WRAPMODE into the settings (without it Lumvue's default, 1).
# --set writes any other value of the settings' SETUP section, e.g.
# --set ENCODING=auto --set MAXLINES=100000 --set KEEPROTATED=1.
# --rules stores ten highlight rules, three of them regular expressions (those
# of bench/bench_highlight), so that every display line is judged by them.
# Installs what it needs, builds a Release lumvue into $LUMVUE_BUILD_DIR
# (default build-bench/), runs everything on a private Xvfb with icewm and a
# temporary settings folder, and deletes its files. Big files go under
# $BENCH_TMPDIR (default /tmp); BENCH_DISPLAY_FIRST and BENCH_DISPLAY_LAST
# bound the X display numbers it may take (default 140 to 180).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

only="P1,P2,P3,P6,P7,P8,P9,P10,P11,P13"
seconds=60
runs=3
build_it=yes
rules=no
wrap=""
setup_values=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --only) only=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --no-build) build_it=no; shift ;;
    --rules) rules=yes; shift ;;
    --wrap) wrap=$2; shift 2 ;;
    --set)
      [[ $2 =~ ^[A-Za-z]+=[^[:cntrl:]]*$ ]] || { echo "--set wants KEY=VALUE: $2" >&2; exit 2; }
      setup_values+=("$2"); shift 2 ;;
    -h|--help) sed -n '2,51p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
wants() { [[ ",$only," == *",$1,"* ]]; }

interval_ms=1500
buffer_size=50000
p2_files=100
p3_files=10
p3_rate=200 # lines per second and file
big_size=$((4 * 1024 * 1024 * 1024))

"$root/scripts/deps.sh" build test time
build=${LUMVUE_BUILD_DIR:-$root/build-bench}
if [[ $build_it == yes ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target lumvue bench_stall bench_highlight bench_findall bench_earlier -j2 >/dev/null
fi
lumvue=$build/lumvue
[[ -x "$lumvue" ]] || { echo "No $lumvue; build it or drop --no-build." >&2; exit 1; }

big_dir=${BENCH_TMPDIR:-/tmp}
if wants P1; then
  avail_kb=$(df -Pk "$big_dir" | awk 'NR == 2 { print $4 }')
  # The 4 GB file is sparse, but leave room should the file system not be.
  if (( avail_kb < 6 * 1024 * 1024 )); then
    echo "Less than 6 GB free in $big_dir; P1 skipped (set BENCH_TMPDIR)." >&2
    only=${only//P1/}
  fi
fi

. "$root/scripts/xserver.sh"
work=$(mktemp -d "$big_dir/lumvue-bench.XXXXXX")
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do stop_pid "$p"; done
  stop_pid "$WM_PID"; stop_pid "$XVFB_PID"
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# ---- helpers ---------------------------------------------------------------
# The loops that run while something is measured start no process per pass:
# time, CPU and sleeps come from bash itself, and the window wait reads the X
# server's map events from one xev instead of asking xdotool every few ms.
exec {nap_fd}<> <(:)
nap() { read -r -t "$1" -u "$nap_fd" || true; } # sleeps without a process
now() { echo "$EPOCHREALTIME"; }
# Microseconds since the epoch into the variable named $1.
now_us() { printf -v "$1" '%s' "${EPOCHREALTIME//[.,]/}"; }
# Seconds ("0.3", "20") as microseconds.
to_us() {
  local s=$1 i f=""
  i=${s%%.*}
  [[ $s == *.* ]] && f=${s#*.}
  f=${f}000000
  echo $((10#${i:-0} * 1000000 + 10#${f:0:6}))
}
# Microseconds as seconds with six decimals, as now() gives them.
us_to_s() { printf '%d.%06d\n' $(($1 / 1000000)) $(($1 % 1000000)); }
hz=$(getconf CLK_TCK)

# CPU seconds (user + system, all threads) of a process, in clock ticks.
cpu_ticks() {
  local stat rest
  stat=$(<"/proc/$1/stat") || { echo 0; return; }
  rest=${stat##*) }
  read -r -a f <<<"$rest"
  echo $(( f[11] + f[12] ))
}
# Nanoseconds on the CPU of pid $2, summed over its threads (fine-grained, for
# idleness), into the variable named $1.
run_ns() {
  local -n run_ns_out=$1
  local sum=0 t v
  for t in /proc/"$2"/task/*/schedstat; do
    read -r v _ <"$t" 2>/dev/null && sum=$((sum + v))
  done
  run_ns_out=$sum
}
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1fx", a / b; else print "n/a" }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Whether pid has ended: no such process, or one that has exited and waits
# for its parent to collect it (kill -0 still succeeds on those).
gone() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
  stat=${stat##*) }
  [[ ${stat%% *} == [ZX] ]]
}

# Every wait below gives up after a bounded time with a message on stderr and a
# non-zero status; the callers pass that on through fail, and the script then
# ends with status 1 after its table, naming what could not be measured.
failures=()
fail() { echo "bench.sh: $*" >&2; failures+=("$*"); }

# The first visible top-level window of pid; waits up to $2 seconds. xdotool
# runs once at the start, then when the X server maps a window, and at the
# latest every 100 ms (a map that came before xev listened), each run bounded
# by timeout. Every line xev prints is weighed against the clock, so a stream
# of other events cannot hold the wait; should xev end, plain 100 ms naps
# take its place.
wait_window() {
  local pid=$1 limit deadline t next win="" line fd why rc wait_s
  limit=$(to_us "$2")
  now_us t; deadline=$((t + limit))
  coproc XEV { exec stdbuf -oL xev -root -event substructure 2>/dev/null; }
  local xev_pid=$XEV_PID
  fd=${XEV[0]:-}
  while :; do
    win=$(timeout 5 xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [[ -n "$win" ]] && break
    if gone "$pid"; then why="the process ended"; break; fi
    now_us t
    if ((t >= deadline)); then why="none after $2 s"; break; fi
    # Until a map event, 100 ms or the deadline, whichever comes first.
    next=$((t + 100000))
    ((next > deadline)) && next=$deadline
    while ((t < next)); do
      printf -v wait_s '%d.%06d' $(((next - t) / 1000000)) $(((next - t) % 1000000))
      if [[ -z $fd ]]; then nap "$wait_s"; break; fi
      read -r -t "$wait_s" -u "$fd" line && rc=0 || rc=$?
      if ((rc == 0)); then
        [[ $line == MapNotify* ]] && break
      elif ((rc > 128)); then
        break # timed out
      else
        fd="" # xev has ended
      fi
      now_us t
    done
  done
  stop_pid "$xev_pid"
  [[ -n "$win" ]] && { echo "$win"; return 0; }
  echo "bench.sh: no window of process $pid: $why" >&2
  return 1
}

# Waits until pid has used no CPU for $2 seconds (at most $3 seconds) and
# prints the time of its last run before that quiet spell. Non-zero, with a
# message and nothing printed, when the time runs out or the process ends.
wait_idle() {
  local pid=$1 quiet limit start t ns last_ns last_change
  quiet=$(to_us "$2"); limit=$(to_us "$3")
  now_us start; last_change=$start
  run_ns last_ns "$pid"
  while :; do
    nap 0.005
    if gone "$pid"; then
      echo "bench.sh: process $pid ended while waiting for it to go idle" >&2
      return 1
    fi
    now_us t; run_ns ns "$pid"
    if ((ns != last_ns)); then last_ns=$ns; last_change=$t; fi
    ((t - last_change >= quiet)) && break
    if ((t - start >= limit)); then
      echo "bench.sh: process $pid still busy after $3 s" >&2
      return 1
    fi
  done
  us_to_s "$last_change"
}

# n log lines tagged with name, numbered from first.
gen_lines() {
  local name=$1 first=$2 n=$3 i
  for ((i = first; i < first + n; ++i)); do
    printf '2026-12-16 08:%02d:%02d.%03d [worker-%d] INFO  %s line %07d: request handled in %d ms, status 200\n' \
      $((i / 60 % 60)) $((i % 60)) $((i % 1000)) $((i % 8)) "$name" "$i" $((i * 37 % 1000))
  done
}

# The text of the active document window, read through its own select-all and
# copy commands and the X clipboard.
active_display_text() {
  local win=$1
  timeout 10 xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  printf '' | xclip -selection clipboard
  timeout 10 xdotool key --clearmodifiers ctrl+a ctrl+c || true
  nap 0.3
  timeout 10 xclip -o -selection clipboard 2>/dev/null || true
}
last_line() { awk 'NF { l = $0 } END { print l }'; }

start_lumvue() {
  "$lumvue" "$@" >"$work/lumvue.log" 2>&1 &
  lumvue_pid=$!
  pids+=("$lumvue_pid")
}
# Stops pid (SIGTERM, then SIGKILL after 5 s) and collects it.
stop_pid() {
  local pid=$1 t end p rest=()
  [[ -n $pid ]] || return 0
  kill "$pid" 2>/dev/null || true
  now_us t; end=$((t + 5000000))
  while ! gone "$pid" && ((t < end)); do nap 0.05; now_us t; done
  if ! gone "$pid"; then
    echo "bench.sh: process $pid still there 5 s after SIGTERM; killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
  for p in "${pids[@]}"; do [[ $p == "$pid" ]] || rest+=("$p"); done
  pids=("${rest[@]}")
}

# ---- display and settings ----------------------------------------------------
start_display "${BENCH_DISPLAY_FIRST:-140}" "${BENCH_DISPLAY_LAST:-180}" "$work" || exit 1
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/Orvana(주)"
ini="$XDG_CONFIG_HOME/Orvana(주)/Lumvue.ini"
printf '[SETUP]\nINTERVAL=%d\nBUFFERSIZE=%d\n' "$interval_ms" "$buffer_size" >"$ini"
[[ -n "$wrap" ]] && printf 'WRAPMODE=%d\n' "$wrap" >>"$ini"
(( ${#setup_values[@]} )) && printf '%s\n' "${setup_values[@]}" >>"$ini"
# Written by the program's own code, so that they read back as they were meant.
[[ $rules == yes ]] && { "$build/bench/bench_highlight" --save-rules "$ini" || { echo "Cannot store the rules." >&2; exit 1; }; }
nap 1

rows=()
row() { rows+=("$(printf '%-46s %12s %12s %9s %10s' "$@")"); }
note() { rows+=("   $*"); }

# ---- P1 ----------------------------------------------------------------------
if wants P1; then
  big=$work/big.log
  gen_lines big 0 10000 >"$work/tail.txt"
  truncate -s $((big_size - $(stat -c %s "$work/tail.txt"))) "$big"
  cat "$work/tail.txt" >>"$big"
  expected=$(tail -n 1 "$big")
  times=(); rss=(); cpus=(); ok=yes
  for ((r = 0; r < runs; ++r)); do
    t0=$(now)
    start_lumvue "$big"
    win=$(wait_window "$lumvue_pid" 20) || { ok="no window"; fail "P1 run $((r + 1)): no window"; stop_pid "$lumvue_pid"; break; }
    idle=$(wait_idle "$lumvue_pid" 0.3 20) || { ok="not idle"; fail "P1 run $((r + 1)): not idle"; stop_pid "$lumvue_pid"; break; }
    times+=("$(secs "$t0" "$idle")")
    rss+=("$(status_kb "$lumvue_pid" VmHWM)")
    cpus+=("$(awk -v t="$(cpu_ticks "$lumvue_pid")" -v hz="$hz" 'BEGIN { printf "%.2f", t / hz }')")
    if (( r == 0 )); then
      got=$(active_display_text "$win" | last_line)
      [[ "$got" == "$expected" ]] || ok="shows '$got'"
    fi
    stop_pid "$lumvue_pid"
  done
  ttimes=(); trss=()
  for ((r = 0; r < runs; ++r)); do
    t0=$(now)
    rss_kb=$( { /usr/bin/time -f '%M' tail -n 500 "$big" >/dev/null; } 2>&1 )
    ttimes+=("$(secs "$t0" "$(now)")")
    trss+=("$rss_kb")
  done
  rm -f "$big"
  l=$(median "${times[@]:-0}"); a=$(median "${ttimes[@]}")
  row "P1 4 GB log: tail shown, idle (s)" "$l" "$a" "$(ratio "$l" "$a")" "<= 0.5"
  l=$(awk -v k="$(median "${rss[@]:-0}")" 'BEGIN { printf "%.1f", k / 1024 }')
  a=$(awk -v k="$(median "${trss[@]}")" 'BEGIN { printf "%.1f", k / 1024 }')
  row "P1 peak RSS (MB)" "$l" "$a" "$(ratio "$l" "$a")" ""
  note "anchor: tail -n 500; median of $runs runs; Lumvue used $(median "${cpus[@]:-0}") CPU-s until idle"
  note "the display ends with the file's last line: $ok"
fi

# ---- P2 ----------------------------------------------------------------------
if wants P2; then
  mkdir -p "$work/p2"
  files=()
  for ((i = 0; i < p2_files; ++i)); do
    f=$(printf '%s/p2/idle%03d.log' "$work" "$i")
    gen_lines "idle$i" 0 200 >"$f"
    files+=("$f")
  done
  start_lumvue "${files[@]}"
  wait_window "$lumvue_pid" 60 >/dev/null || fail "P2: no window; its figure is not valid"
  wait_idle "$lumvue_pid" 0.3 30 >/dev/null || fail "P2: not idle before the minute began; its figure is not valid"
  nap 2
  c0=$(cpu_ticks "$lumvue_pid"); x0=$(cpu_ticks "$XVFB_PID")
  nap "$seconds"
  c1=$(cpu_ticks "$lumvue_pid"); x1=$(cpu_ticks "$XVFB_PID")
  stop_pid "$lumvue_pid"
  lcpu=$(awk -v d=$((c1 - c0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", d / hz * 60 / s }')
  xcpu=$(awk -v d=$((x1 - x0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", d / hz * 60 / s }')

  tail ---disable-inotify -F -s 1.5 "${files[@]}" >/dev/null 2>&1 &
  tail_pid=$!; pids+=("$tail_pid")
  nap 2
  c0=$(cpu_ticks "$tail_pid")
  nap "$seconds"
  c1=$(cpu_ticks "$tail_pid")
  stop_pid "$tail_pid"
  tcpu=$(awk -v d=$((c1 - c0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", d / hz * 60 / s }')
  row "P2 $p2_files idle files: CPU-s per minute" "$lcpu" "$tcpu" "$(ratio "$lcpu" "$tcpu")" "<= 0.15"
  note "anchor: tail ---disable-inotify -F -s 1.5; X server meanwhile: $xcpu CPU-s/min; over $seconds s"
fi

# ---- P3 ----------------------------------------------------------------------
# Appends rate lines per second to each file for the given seconds, in steps of
# 0.1 s, keeping to the schedule by the clock.
writer() {
  local secs=$1 rate=$2; shift 2
  local files=("$@") start written=0 due t e i
  now_us start
  while :; do
    now_us t
    e=$((t - start))
    ((e > secs * 1000000)) && e=$((secs * 1000000))
    due=$((e * rate / 1000000))
    if (( due > written )); then
      for i in "${!files[@]}"; do
        gen_lines "p3file$i" "$written" $((due - written)) >>"${files[$i]}"
      done
      written=$due
    fi
    (( written >= secs * rate )) && break
    nap 0.1
  done
}

if wants P3; then
  mkdir -p "$work/p3"
  files=()
  for ((i = 0; i < p3_files; ++i)); do
    f="$work/p3/busy$i.log"
    : >"$f"
    files+=("$f")
  done
  start_lumvue "${files[@]}"
  win=$(wait_window "$lumvue_pid" 30) || fail "P3: no window; its figure is not valid"
  wait_idle "$lumvue_pid" 0.3 30 >/dev/null || fail "P3: not idle before the writer began"
  nap 2
  c0=$(cpu_ticks "$lumvue_pid"); x0=$(cpu_ticks "$XVFB_PID"); w0=$(cpu_ticks "$WM_PID")
  writer "$seconds" "$p3_rate" "${files[@]}"
  nap $(awk -v i="$interval_ms" 'BEGIN { print i / 1000 + 0.3 }') # the last tick
  c1=$(cpu_ticks "$lumvue_pid"); x1=$(cpu_ticks "$XVFB_PID"); w1=$(cpu_ticks "$WM_PID")
  # Every display, one after the other (F6 is the next document window).
  checked=0; good=0; seen=""
  for ((i = 0; i < p3_files; ++i)); do
    text=$(active_display_text "$win")
    got=$(last_line <<<"$text")
    tag=$(grep -o 'p3file[0-9]*' <<<"$got" | head -n 1 || true)
    if [[ -n "$tag" && " $seen " != *" $tag "* ]]; then
      seen+=" $tag"; checked=$((checked + 1))
      [[ "$got" == "$(tail -n 1 "$work/p3/busy${tag#p3file}.log")" ]] && good=$((good + 1))
    fi
    xdotool key F6
    nap 0.3
  done
  stop_pid "$lumvue_pid"
  span=$(awk -v s="$seconds" -v i="$interval_ms" 'BEGIN { print s + i / 1000 + 0.3 }')
  per_min() { awk -v d="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", d / hz * 60 / s }'; }
  lcpu=$(per_min $((c1 - c0))); xcpu=$(per_min $((x1 - x0))); wcpu=$(per_min $((w1 - w0)))
  both=$(awk -v a="$lcpu" -v b="$xcpu" 'BEGIN { printf "%.2f", a + b }')

  for f in "${files[@]}"; do : >"$f"; done
  tail ---disable-inotify -F -s 1.5 "${files[@]}" >/dev/null 2>&1 &
  tail_pid=$!; pids+=("$tail_pid")
  nap 1
  c0=$(cpu_ticks "$tail_pid")
  writer "$seconds" "$p3_rate" "${files[@]}"
  nap 1.8
  c1=$(cpu_ticks "$tail_pid")
  stop_pid "$tail_pid"
  tcpu=$(per_min $((c1 - c0)))
  row "P3 $p3_files x $p3_rate lines/s: CPU-s/min, +X" "$both" "$tcpu" "$(ratio "$both" "$tcpu")" "<= 1.5"
  note "Lumvue $lcpu + Xvfb $xcpu (window manager $wcpu); over ${span} s, per minute of writing"
  note "displays ending with the last line written: $good of $p3_files (found $checked)"
fi

# ---- P6 ----------------------------------------------------------------------
if wants P6; then
  small=$work/one.log
  gen_lines one 0 300 >"$small"
  mapped=(); idle=(); cpus=()
  for ((r = 0; r < runs + 2; ++r)); do
    t0=$(now)
    start_lumvue "$small"
    wait_window "$lumvue_pid" 20 >/dev/null || { fail "P6 run $((r + 1)): no window"; stop_pid "$lumvue_pid"; continue; }
    t1=$(now)
    t2=$(wait_idle "$lumvue_pid" 0.2 20) || { fail "P6 run $((r + 1)): not idle"; stop_pid "$lumvue_pid"; continue; }
    mapped+=("$(secs "$t0" "$t1")"); idle+=("$(secs "$t0" "$t2")")
    cpus+=("$(awk -v t="$(cpu_ticks "$lumvue_pid")" -v hz="$hz" 'BEGIN { printf "%.2f", t / hz }')")
    stop_pid "$lumvue_pid"
  done
  row "P6 start to first window, one file (s)" "$(median "${idle[@]:-0}")" "-" "-" ""
  note "window mapped after $(median "${mapped[@]:-0}") s, then idle (painted); $(median "${cpus[@]:-0}") CPU-s; median of $((runs + 2))"
fi

# ---- P13 ---------------------------------------------------------------------
if wants P13; then
  exit_conf=$work/exit-config
  mkdir -p "$exit_conf/Orvana(주)" "$work/exit"
  for n in 10 100 256; do
    files=()
    for ((i = 0; i < n; ++i)); do
      f=$work/exit/w$i.log
      [[ -f $f ]] || gen_lines "w$i" 0 200 >"$f"
      files+=("$f")
    done
    times=()
    for ((r = 0; r < runs; ++r)); do
      printf '[SETUP]\nINTERVAL=%d\nBUFFERSIZE=%d\nRESTORESESSION=1\n' "$interval_ms" "$buffer_size" \
        >"$exit_conf/Orvana(주)/Lumvue.ini"
      XDG_CONFIG_HOME=$exit_conf start_lumvue "${files[@]}"
      win=$(wait_window "$lumvue_pid" 20) || { fail "P13 $n windows: no window"; stop_pid "$lumvue_pid"; continue; }
      wait_idle "$lumvue_pid" 0.5 120 >/dev/null || { fail "P13 $n windows: not idle"; stop_pid "$lumvue_pid"; continue; }
      timeout 10 xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
      now_us t0
      timeout 10 xdotool key --clearmodifiers alt+F4 || true
      now_us t; end=$((t + 30000000))
      while ! gone "$lumvue_pid" && ((t < end)); do nap 0.002; now_us t; done
      if ! gone "$lumvue_pid"; then fail "P13 $n windows: still running 30 s after Alt+F4"; stop_pid "$lumvue_pid"; continue; fi
      now_us t1
      wait "$lumvue_pid" 2>/dev/null || true
      stop_pid "$lumvue_pid"
      grep -q "^Count=$n\$" "$exit_conf/Orvana(주)/Lumvue.ini" || { fail "P13 $n windows: the session was not saved"; continue; }
      times+=("$(secs "$(us_to_s "$t0")" "$(us_to_s "$t1")")")
    done
    row "P13 exit, session on, $n windows (s)" "$(median "${times[@]:-0}")" "-" "-" "$( ((n == 256)) && echo '<0.3')"
  done
  note "P13: Alt+F4 to the end of the process, 200-line files, median of $runs"
fi

# ---- P14, P15 ----------------------------------------------------------------
# Waits until the start-up of pid's windows is over for the program and the
# X server alike: over two 3 s slices in a row, the program's CPU neither
# falls nor rises by more than a fifth (give or take a tick) and stays under
# 90 % of a core, and the X server's stays under 5 % of a core (at most $2
# seconds). The X server draws what the program sent it for a while after
# the program itself has calmed down.
settle() {
  local pid=$1 limit=$2 prev=-1 cur xcur c0 c1 x0 x1 t0 t calm=0
  now_us t0
  c0=$(cpu_ticks "$pid"); x0=$(cpu_ticks "$XVFB_PID")
  while :; do
    nap 3
    gone "$pid" && return 1
    c1=$(cpu_ticks "$pid"); x1=$(cpu_ticks "$XVFB_PID")
    cur=$((c1 - c0)); xcur=$((x1 - x0)); c0=$c1; x0=$x1
    if ((prev >= 0 && cur * 10 >= prev * 8 - 10 && cur * 10 <= prev * 12 + 10 && cur * 10 < 3 * hz * 9 && xcur * 20 < 3 * hz)); then
      ((++calm >= 2)) && return 0
    else
      calm=0
    fi
    prev=$cur
    now_us t
    ((t - t0 > limit * 1000000)) && { echo "bench.sh: process $pid or the X server still busy after $limit s" >&2; return 1; }
  done
}
# Seconds a second start with file $1 takes until it ends, having handed the
# file over; "none" when it ran on its own instead (it is stopped after 20 s).
handover_time() {
  local t0 t1 rc
  t0=$(now)
  timeout 20 "$lumvue" "$1" >/dev/null 2>"$work/second.log" && rc=0 || rc=$?
  t1=$(now)
  if ((rc == 0)) && ! grep -q "running on its own" "$work/second.log"; then secs "$t0" "$t1"; else echo none; fi
}
# Waits up to $2 seconds for pid's main window, which shows once every
# document window is open (its tray icon, a small window of its own, shows
# at once), every half second.
wait_main_window() {
  local pid=$1 limit t0 t w width
  limit=$(to_us "$2"); now_us t0
  while :; do
    for w in $(timeout 5 xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      width=$(timeout 5 xwininfo -id "$w" 2>/dev/null | awk '/^ *Width:/ { print $2 }')
      ((${width:-0} > 100)) && return 0
    done
    gone "$pid" && { echo "bench.sh: process $pid ended before its main window showed" >&2; return 1; }
    now_us t
    ((t - t0 >= limit)) && { echo "bench.sh: no main window of process $pid after $2 s" >&2; return 1; }
    nap 0.5
  done
}
# Lumvue following the given files: seconds until its main window showed
# (mw_shown) and until its start-up settled (mw_start), CPU-s per minute of it
# (mw_lumvue) and of the X server (mw_xserver) after that, and the hand-over's
# time while the windows open (mw_early) and after (mw_handover). Non-zero
# when it could not be measured.
many_windows() {
  local c0 c1 x0 x1 t0
  mw_lumvue=-; mw_xserver=-; mw_handover=-; mw_start=-; mw_early=-; mw_shown=-
  start_lumvue "$@"
  t0=$(now)
  # One second start while the windows open, one once they run.
  nap 3
  mw_early=$(handover_time "$work/p10/handed.log")
  # The main window shows once every window is open.
  wait_main_window "$lumvue_pid" 1800 || { stop_pid "$lumvue_pid"; return 1; }
  mw_shown=$(secs "$t0" "$(now)")
  settle "$lumvue_pid" 600 || { stop_pid "$lumvue_pid"; return 1; }
  mw_start=$(secs "$t0" "$(now)")
  c0=$(cpu_ticks "$lumvue_pid"); x0=$(cpu_ticks "$XVFB_PID")
  nap "$seconds"
  c1=$(cpu_ticks "$lumvue_pid"); x1=$(cpu_ticks "$XVFB_PID")
  mw_handover=$(handover_time "$work/p10/handed.log")
  stop_pid "$lumvue_pid"
  mw_lumvue=$(awk -v d=$((c1 - c0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", d / hz * 60 / s }')
  mw_xserver=$(awk -v d=$((x1 - x0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", d / hz * 60 / s }')
}

if wants P14 || wants P15; then
  mkdir -p "$work/p10"
  gen_lines handed 0 10 >"$work/p10/handed.log"
fi
if wants P14; then
  for n in 250 500 1000 2000; do
    files=()
    for ((i = 0; i < n; ++i)); do files+=("$(printf '%s/p10/missing%04d.log' "$work" "$i")"); done
    many_windows "${files[@]}" || fail "P14 $n windows: not measured"
    per=$(awk -v c="$mw_lumvue" -v n="$n" 'BEGIN { if (c != "-") printf "%.1f", c * 1000 / n; else print "-" }')
    row "P14 $n waiting windows: CPU-s per minute" "$mw_lumvue" "-" "-" "flat"
    note "$per CPU-ms per window and minute; X server $mw_xserver CPU-s/min; a second start handed a file over in $mw_early s while the windows opened, $mw_handover s after; main window after $mw_shown s, settled after $mw_start s; load $(cut -d' ' -f1 /proc/loadavg)"
  done
fi
if wants P15; then
  mkdir -p "$work/p15"
  files=()
  for ((i = 0; i < 1000; ++i)); do
    f=$(printf '%s/p15/idle%04d.log' "$work" "$i")
    gen_lines "idle$i" 0 20 >"$f"
    files+=("$f")
  done
  many_windows "${files[@]}" || fail "P15: not measured"
  row "P15 1000 idle files: CPU-s per minute" "$mw_lumvue" "-" "-" ""
  note "X server $mw_xserver CPU-s/min; a second start handed a file over in $mw_early s while the windows opened, $mw_handover s after; main window after $mw_shown s, settled after $mw_start s; load $(cut -d' ' -f1 /proc/loadavg)"
fi

# ---- P10 ---------------------------------------------------------------------
# One run of P10: "stdin" pipes seq into "lumvue -", "file" appends seq's
# output to the file Lumvue follows. The writer waits until Lumvue's window is
# up and idle; CPU counts from there. Prints "seconds stall-ms rss-kb cpu-s".
p10_run() {
  local mode=$1 go=$work/p10.go ended=$work/p10.ended stall=$work/p10.stall log=$work/p10.log
  local win cpu0 t_end t_last got expected=10000000 deadline t
  rm -f "$go" "$ended" "$stall" "$log"
  mkfifo "$go"
  : >"$log"
  if [[ $mode == stdin ]]; then
    { read -r _ <"$go"; seq 1 10000000; now >"$ended"; } | LUMVUE_STALL_REPORT=$stall "$lumvue" --new-instance - \
      >"$work/lumvue.log" 2>&1 &
    lumvue_pid=$!
  else
    LUMVUE_STALL_REPORT=$stall "$lumvue" --new-instance "$log" >"$work/lumvue.log" 2>&1 &
    lumvue_pid=$!
    { read -r _ <"$go"; seq 1 10000000 >>"$log"; now >"$ended"; } &
  fi
  pids+=("$lumvue_pid")
  win=$(wait_window "$lumvue_pid" 20) || { fail "P10 $mode: no window"; stop_pid "$lumvue_pid"; return 1; }
  # The stall watchdog keeps the program from ever being idle: a second's rest instead.
  nap 1
  kill -USR1 "$lumvue_pid"; nap 0.2 # the start's stalls are not this figure's
  cpu0=$(cpu_ticks "$lumvue_pid")
  echo go >"$go"
  now_us t; deadline=$((t + 120000000))
  while [[ ! -s $ended ]]; do nap 0.05; now_us t; ((t < deadline)) || { fail "P10 $mode: the writer did not end"; stop_pid "$lumvue_pid"; return 1; }; done
  t_end=$(<"$ended")
  # Read the display until its last line is the writer's last (each look
  # costs a select-all and a copy: the figure is the time of the first look
  # that found it, so at most one look late).
  while :; do
    got=$(active_display_text "$win" | last_line)
    t_last=$(now)
    [[ $got == "$expected" ]] && break
    now_us t; ((t < deadline)) || { fail "P10 $mode: shows '$got', not the last line"; stop_pid "$lumvue_pid"; return 1; }
    nap 0.1
  done
  kill -USR1 "$lumvue_pid"; nap 0.3
  printf '%s %s %s %s\n' "$(secs "$t_end" "$t_last")" "$(cut -d' ' -f1 "$stall" 2>/dev/null || echo '?')" \
    "$(status_kb "$lumvue_pid" VmHWM)" \
    "$(awk -v a="$cpu0" -v b="$(cpu_ticks "$lumvue_pid")" -v hz="$hz" 'BEGIN { printf "%.2f", (b - a) / hz }')"
  stop_pid "$lumvue_pid"
  rm -f "$go" "$log"
}
if wants P10; then
  mb=$(seq 1 10000000 | wc -c | awk '{ printf "%.1f", $1 / 1048576 }')
  declare -A p10
  for ((r = 0; r < runs; ++r)); do
    for mode in stdin file; do
      read -r p10_s p10_stall p10_rss p10_cpu < <(p10_run "$mode") || continue
      p10[$mode,s]+=" $p10_s"; p10[$mode,stall]+=" $p10_stall"; p10[$mode,rss]+=" $p10_rss"; p10[$mode,cpu]+=" $p10_cpu"
    done
  done
  if [[ -n ${p10[stdin,s]:-} && -n ${p10[file,s]:-} ]]; then
    # shellcheck disable=SC2086
    {
      row "P10 seq | lumvue -: last line after writer (s)" "$(median ${p10[stdin,s]})" "$(median ${p10[file,s]})" "" "<= 3"
      row "P10 longest stall (ms)" "$(median ${p10[stdin,stall]})" "$(median ${p10[file,stall]})" "" "<= 100"
      row "P10 peak RSS (MB)" "$(awk -v k="$(median ${p10[stdin,rss]})" 'BEGIN { printf "%.1f", k / 1024 }')" \
        "$(awk -v k="$(median ${p10[file,rss]})" 'BEGIN { printf "%.1f", k / 1024 }')" "" ""
      s_cpu=$(median ${p10[stdin,cpu]}); f_cpu=$(median ${p10[file,cpu]})
      row "P10 CPU per MB (ms)" "$(awk -v c="$s_cpu" -v m="$mb" 'BEGIN { printf "%.1f", c * 1000 / m }')" \
        "$(awk -v c="$f_cpu" -v m="$mb" 'BEGIN { printf "%.1f", c * 1000 / m }')" "$(ratio "$s_cpu" "$f_cpu")" "<= 1.2x"
    }
    note "P10: columns are standard input and the same $mb MB appended to a followed file (not tail); median of $runs runs"
  fi
fi

# ---- table -------------------------------------------------------------------
echo
echo "Lumvue $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'), wrap mode ${wrap:-default}${setup_values:+, ${setup_values[*]}}$([[ $rules == yes ]] && echo ", 10 highlight rules"), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-46s %12s %12s %9s %10s\n' "measure" "Lumvue" "tail" "ratio" "target"
printf '%s\n' "${rows[@]}"

# ---- P7-P9 -------------------------------------------------------------------
stall_sections=()
wants P7 && stall_sections+=(longline)
wants P8 && stall_sections+=(navigate)
wants P9 && stall_sections+=(burst)
if ((${#stall_sections[@]})); then
  [[ -x "$build/bench/bench_stall" ]] || { echo "No $build/bench/bench_stall; build it or drop --no-build." >&2; exit 1; }
  echo
  echo "P7 longline, P8 navigate, P9 burst (bench_stall; busy = longest stretch of user-interface thread CPU)"
  QT_QPA_PLATFORM=offscreen "$build/bench/bench_stall" "${stall_sections[@]}" ${wrap:+--wrap "$wrap"}
fi

# ---- P11 ---------------------------------------------------------------------
if wants P11; then
  [[ -x "$build/bench/bench_findall" ]] || { echo "No $build/bench/bench_findall; build it or drop --no-build." >&2; exit 1; }
  echo
  echo "P11 find in all windows (bench_findall; goal: last result within 2x grep -c, first within 200 ms, no stall over 100 ms)"
  for case_flag in "" --ignore-case; do
    QT_QPA_PLATFORM=offscreen "$build/bench/bench_findall" --windows 20 --mb 50 $case_flag \
      || failures+=("P11${case_flag:+ $case_flag}: the results differ from grep -c")
  done
  echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
fi

# ---- P12 ---------------------------------------------------------------------
if wants P12; then
  [[ -x "$build/bench/bench_earlier" ]] || { echo "No $build/bench/bench_earlier; build it or drop --no-build." >&2; exit 1; }
  echo
  echo "P12 all of a 400 MB log read back (bench_earlier; goal: 200 MB/s from a warm cache, no stall over 100 ms, resident memory per shown byte no worse than 2.5)"
  QT_QPA_PLATFORM=offscreen "$build/bench/bench_earlier" --mb 400 ${wrap:+--wrap "$wrap"} \
    || failures+=("P12: the display does not hold the file from its start")
  echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
fi

if ((${#failures[@]})); then
  echo
  echo "Not measured or not valid (a wait gave up):"  printf '  %s\n' "${failures[@]}"
  exit 1
fi
