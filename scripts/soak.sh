#!/usr/bin/env bash
# Follows 100 busy log files in one Lumvue for a while and checks that it
# kept up with them: no crash, no long stall, no growth of file descriptors or
# memory beyond what it shows, and every display showing exactly what it
# should at the end.
#
#   scripts/soak.sh [MINUTES]        (default 10, at most 1440)
#
# The files, one writer for all of them (python3), at mixed rates: idle, 1, 50
# and 500 lines/s; some files get lines in two halves some milliseconds
# apart, some are CP949 text. A third of the files (all the fast ones among
# them) are rotated every 30 s, at a random point of the poll interval, by
# logrotate, half in "create" mode (renamed, a new file made) and half in
# "copytruncate" mode (copied, then cut to nothing), none in the last ten
# seconds; a few files are deleted and made again after some seconds; one is
# truncated half-way. The writer notes when each file was last cut to nothing
# or made anew, and how long it was at each step for a while after.
#
# At the end the writer stops, the program gets the polls it needs to reach
# every file's end, and each display in turn (F6; the main window's caption
# names its file) is read through its own select-all and copy commands. What
# it must show follows from how the program reloads (see check() below): the
# file from the point where the first poll after its last reset began, to its
# end; a file never reset, whole.
#
# Lines lost per rotation: in the files, the lines that never reached either
# the file or its rotated copy (copied or not); on the screen, the lines of
# the new file that the reload after the last rotation passed over. Lines
# written after the program's last poll of the old file and before the
# rotation (at most one interval of writing) are never shown either; they
# are gone from the display at the end and not counted here.
#
# Builds a Release lumvue into $LUMVUE_BUILD_DIR (default build-soak/) unless
# one is there; runs on a private Xvfb from LUMVUE_DISPLAYS ("FIRST LAST",
# default 90 130) with icewm, a temporary settings folder and files under
# $SOAK_TMPDIR (default /tmp), and deletes them unless SOAK_KEEP is set. Exits non-zero when the
# program crashed or hung, or a display is wrong.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

minutes=${1:-10}
[[ $minutes =~ ^[0-9]+$ ]] && ((minutes >= 1 && minutes <= 1440)) ||
  { echo "usage: $0 [MINUTES], 1 to 1440" >&2; exit 2; }

files=100
interval_ms=1500
buffer_size=50000
rotate_every=30

"$root/scripts/deps.sh" build test
build=${LUMVUE_BUILD_DIR:-$root/build-soak}
if [[ ! -x $build/lumvue ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target lumvue -j2 >/dev/null
fi
lumvue=$build/lumvue

. "$root/scripts/xserver.sh"
work=$(mktemp -d "${SOAK_TMPDIR:-/tmp}/lumvue-soak.XXXXXX")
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
mkdir -p "$XDG_CONFIG_HOME/Orvana(주)" "$work/logs" "$work/shown"
# KEEPROTATED=0: the check below models a display that reloads the tail after
# a rotation or truncation.
printf '[SETUP]\nINTERVAL=%d\nBUFFERSIZE=%d\nKEEPROTATED=0\n' "$interval_ms" "$buffer_size" \
  >"$XDG_CONFIG_HOME/Orvana(주)/Lumvue.ini"

# ---- the writer, rotations and the check, in python3 ------------------------
cat >"$work/soak.py" <<'EOF'
import os, random, sys, time, subprocess, re, json

def role(i, files):
    """What file i does: rate in lines/s, text, halves, rotation mode."""
    fast = [0, 1, 2, 3, 4]                      # 500 lines/s, all rotated
    if i in fast: rate = 500
    elif i < 20: rate = 50
    elif i < 60: rate = 1
    else: rate = 0
    rotate = None
    if i < 33:
        rotate = 'create' if i % 2 == 0 else 'copytruncate'
    return {
        'rate': rate,
        'cp949': i % 5 == 1,
        'halves': i % 7 == 3,
        'rotate': rotate,
        'delete': i in (40, 41, 45),
        'truncate': i == 15,
    }

def line(i, n, cp949):
    text = '2026-12-16 08:%02d:%02d.%03d [worker-%d] INFO  f%03d line %07d: ' % (
        n // 60 % 60, n % 60, n % 1000, n % 8, i, n)
    if cp949:
        return (text + '요청 처리 완료, 상태 정상 %d ms\n' % (n * 37 % 1000)).encode('cp949')
    return (text + 'request handled in %d ms, status 200\n' % (n * 37 % 1000)).encode()

def path(work, i):
    return '%s/logs/f%03d.log' % (work, i)

def append(p, data, create=False):
    flags = os.O_WRONLY | os.O_APPEND | (os.O_CREAT if create else 0)
    try:
        fd = os.open(p, flags, 0o644)
    except FileNotFoundError:
        return False
    try:
        os.write(fd, data)
    finally:
        os.close(fd)
    return True

def seed(work, files):
    for i in range(files):
        r = role(i, files)
        with open(path(work, i), 'wb') as f:
            for n in range(20):
                f.write(line(i, n, r['cp949']))

def rotation_config(work, files, mode):
    conf = '%s/logrotate-%s.conf' % (work, mode)
    with open(conf, 'w') as f:
        f.write(' '.join(path(work, i) for i in range(files) if role(i, files)['rotate'] == mode))
        f.write(' {\n  rotate 1\n  missingok\n  nocompress\n  %s\n}\n' % mode)
    return conf

def write(work, files, seconds, interval_s):
    """Appends at the rates for the given seconds; rotates, deletes and truncates on the way."""
    rnd = random.Random(1216)
    written = [20] * files
    half = {}                       # file -> second half still to write
    gone = {}                       # file -> time to make it again
    confs = [rotation_config(work, files, m) for m in ('create', 'copytruncate')]
    rotations = {'create': 0, 'copytruncate': 0}
    rotation_errors = 0
    lost = {'create': 0, 'copytruncate': 0}
    counted = {'create': 0, 'copytruncate': 0}
    start = time.monotonic()
    # The last time each file was cut to nothing or made anew, and its length
    # at every step for a while after: what the program's reload can find.
    resets = {}
    def reset(i, kind, t):
        resets[i] = {'kind': kind, 't': t, 'series': [(t, 0)]}
    next_rotation = start + rotate_every_s + rnd.uniform(0, interval_s)
    next_delete = start + 20
    truncated = False
    step = 0.1
    series_s = 30
    tick = start
    while True:
        now = time.monotonic()
        if now - start >= seconds:
            break
        elapsed = now - start
        for i in range(files):
            r = role(i, files)
            p = path(work, i)
            if i in gone:
                if now >= gone[i]:
                    del gone[i]
                    append(p, b'', create=True)
                    reset(i, 'deleted', time.monotonic())
                continue
            if i in half:
                if append(p, half.pop(i)):
                    pass
            due = int(elapsed * r['rate']) + 20
            if due <= written[i]:
                continue
            data = b''.join(line(i, n, r['cp949']) for n in range(written[i], due))
            if r['halves']:
                cut = len(data) - len(line(i, due - 1, r['cp949'])) // 2
                half[i] = data[cut:]
                data = data[:cut]
            append(p, data)
            written[i] = due
        # None in the last seconds: the displays should have something to show.
        if now >= next_rotation and seconds - elapsed > 10:
            for conf, mode in zip(confs, ('create', 'copytruncate')):
                state = '%s/logrotate-%s.state' % (work, mode)
                done = subprocess.run(['logrotate', '-f', '-s', state, conf],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                rotations[mode] += 1
                rotation_errors += done.returncode != 0
                for i in range(files):
                    if role(i, files)['rotate'] == mode:
                        reset(i, mode, time.monotonic())
            # A random point of the poll interval each time.
            next_rotation += rotate_every_s + rnd.uniform(-interval_s / 2, interval_s / 2)
        if now >= next_delete:
            for i in range(files):
                if role(i, files)['delete'] and i not in gone:
                    try:
                        os.unlink(path(work, i))
                    except FileNotFoundError:
                        pass
                    gone[i] = now + 3
            next_delete += 45
        if not truncated and elapsed >= seconds / 2:
            for i in range(files):
                if role(i, files)['truncate']:
                    os.truncate(path(work, i), 0)
                    reset(i, 'truncated', time.monotonic())
            truncated = True
        after = time.monotonic()
        for i, r in resets.items():
            if after - r['t'] < series_s:
                try:
                    r['series'].append((after, os.stat(path(work, i)).st_size))
                except FileNotFoundError:
                    pass
        tick += step
        time.sleep(max(0, tick - time.monotonic()))
    # Whatever is half-written is finished, and every file is there.
    for i, rest in half.items():
        append(path(work, i), rest)
    for i in list(gone):
        append(path(work, i), b'', create=True)
        reset(i, 'deleted', time.monotonic())
        append(path(work, i), line(i, written[i], role(i, files)['cp949']))
        written[i] += 1
        resets[i]['series'].append((time.monotonic(), os.stat(path(work, i)).st_size))
    # Lines that reached no file (written between a copy and its truncation).
    for i in range(files):
        r = role(i, files)
        if not r['rotate']:
            continue
        seen = set()
        for p in (path(work, i), path(work, i) + '.1'):
            try:
                with open(p, 'rb') as f:
                    for m in re.finditer(rb'line (\d{7})', f.read()):
                        seen.add(int(m.group(1)))
            except FileNotFoundError:
                pass
        # Only the last rotation is still on disk: the lines from the first
        # one of .1 to the last written span it.
        if seen and not r['truncate']:
            low = min(seen)
            lost[r['rotate']] += sum(1 for n in range(low, written[i]) if n not in seen)
            counted[r['rotate']] += 1
    json.dump({'rotations': rotations, 'rotation_errors': rotation_errors, 'lost': lost,
               'counted': counted, 'written': sum(written),
               'resets': {str(i): r for i, r in resets.items()}}, sys.stdout)

def shown_start(raw, shown, cp949):
    """Where in the file's bytes raw the display's text starts, or None when it
    is not the file's text up to its end. Text in UTF-8 (here ASCII) matches
    byte for byte. CP949 text that starts inside a character decodes into other
    characters up to the next blank, comma or digit, bytes that are never the
    second byte of a character; from there on it matches, and the start is
    known to within a byte or two."""
    if not cp949:
        tail = shown.encode()
        return len(raw) - len(tail) if raw.endswith(tail) else None
    sync = next((k for k, c in enumerate(shown) if c in ' ,0123456789\n'), len(shown))
    try:
        tail = shown[sync:].encode('cp949')
    except UnicodeEncodeError:
        return None
    if not raw.endswith(tail):
        return None
    return len(raw) - len(tail) - len(shown[:sync].encode('cp949', 'replace'))

def check(work, files, buffer_size, shown_dir, written_json, slack):
    """Compares each saved display with what the program's reloads can have
    left there; prints the mismatches.

    Since the last time a file was cut to nothing or made anew (rotated,
    truncated, deleted and made again; its start for the others) it has only
    grown, and the display holds what the first poll after that read, the
    file's last BUFFERSIZE bytes then (all of it when shorter), followed by
    everything read since. That poll came within `slack` seconds of the reset
    (one interval and the longest stall of the program's thread), so the
    display is the file from some byte s to its end, with s no later than the
    file's length at reset + slack, less BUFFERSIZE. A file never reset is
    shown whole. A display that jumped ahead ("bytes skipped") shows, after
    its last marker, at least the file's last BUFFERSIZE bytes."""
    marker = re.compile('\u2500\u2500 [0-9,]+ bytes skipped \u2500\u2500\n?')
    resets = json.load(open(written_json))['resets']
    found = 0
    bad = []
    shown_bytes = 0
    jumped = 0
    passed_over = {'create': [0, 0], 'copytruncate': [0, 0]}
    for i in range(files):
        shown_path = '%s/f%03d.txt' % (shown_dir, i)
        if not os.path.exists(shown_path):
            continue
        found += 1
        with open(shown_path, 'rb') as f:
            shown = f.read().decode('utf-8', 'replace')
        shown_bytes += len(shown.encode())
        with open(path(work, i), 'rb') as f:
            raw = f.read()
        cp949 = role(i, files)['cp949']
        parts = marker.split(shown)
        start = shown_start(raw, parts[-1], cp949)
        reset = resets.get(str(i))
        kind = reset['kind'] if reset else 'none'
        if reset is None:
            latest = 0
        else:
            limit = reset['t'] + slack
            series = reset['series']
            length = len(raw) if series[-1][0] < limit else max(n for t, n in series if t <= limit)
            latest = max(0, length - buffer_size)
        if start is None:
            other = re.findall(r'f(\d{3}) line', parts[-1])
            bad.append('f%03d: shows %d bytes of other text%s (file %d bytes)' % (
                i, len(parts[-1].encode()), ' (f%s\'s)' % other[-1] if other and int(other[-1]) != i else '',
                len(raw)))
        elif len(parts) > 1:
            jumped += 1
            if len(raw) - start < min(buffer_size, len(raw)) - 4:
                bad.append('f%03d: shows %d bytes after a jump, file %d bytes' % (i, len(raw) - start, len(raw)))
        elif start > latest + (2 if cp949 else 0):
            bad.append('f%03d: starts at byte %d of %d, no later than %d after its last reset (%s)' % (
                i, start, len(raw), latest, kind))
        elif kind in passed_over:
            # Lines of the new file the reload passed over, a cut one included.
            start = max(0, start)
            lines = raw[:start].count(b'\n') + (1 if start > 0 and raw[start - 1:start] != b'\n' else 0)
            passed_over[kind][0] += lines
            passed_over[kind][1] += 1
    json.dump({'found': found, 'bad': bad, 'shown_bytes': shown_bytes, 'jumped': jumped,
               'passed_over': passed_over}, sys.stdout)

if __name__ == '__main__':
    command, work, files = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if command == 'seed':
        seed(work, files)
    elif command == 'write':
        seconds, interval_s, rotate_every_s = float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
        write(work, files, seconds, interval_s)
    elif command == 'check':
        check(work, files, int(sys.argv[4]), sys.argv[5], sys.argv[6], float(sys.argv[7]))
EOF
soak() { python3 "$work/soak.py" "$@"; }

status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
fd_count() { ls "/proc/$1/fd" 2>/dev/null | wc -l; }
alive() { kill -0 "$1" 2>/dev/null && [[ $(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) != Z ]]; }
# Asks the program for its longest stall since the last ask: "ms count busy-ms".
stall_report() {
  rm -f "$work/stall.txt"
  kill -USR1 "$1" 2>/dev/null || return 0
  for _ in $(seq 1 50); do [[ -s $work/stall.txt ]] && break; sleep 0.1; done
  cat "$work/stall.txt" 2>/dev/null || echo "? ? ?"
}

# ---- run ---------------------------------------------------------------------
soak seed "$work" "$files"
paths=()
for ((i = 0; i < files; ++i)); do paths+=("$(printf '%s/logs/f%03d.log' "$work" "$i")"); done
LUMVUE_STALL_REPORT=$work/stall.txt "$lumvue" "${paths[@]}" >"$work/lumvue.log" 2>&1 &
lumvue_pid=$!
pids+=("$lumvue_pid")
win=""
for _ in $(seq 1 600); do
  # The main window: its caption names the active file. (The tray icon's
  # window belongs to the program too, and a name search may give it first.)
  for w in $(xdotool search --onlyvisible --pid "$lumvue_pid" 2>/dev/null || true); do
    [[ $(xdotool getwindowname "$w" 2>/dev/null) == *' - ['* ]] && { win=$w; break; }
  done
  [[ -n $win ]] && break
  sleep 0.1
done
[[ -n $win ]] || { echo "soak: no window"; cat "$work/lumvue.log"; exit 1; }
sleep 5
stall_report "$lumvue_pid" >/dev/null # the start is not part of the soak
fd_start=$(fd_count "$lumvue_pid")
rss_start=$(status_kb "$lumvue_pid" VmRSS)

seconds=$((minutes * 60))
soak write "$work" "$files" "$seconds" "$(awk -v i="$interval_ms" 'BEGIN { print i / 1000 }')" "$rotate_every" \
  >"$work/written.json"
# A display more than 20 reads behind jumps to the file's end, and every poll
# reads at least once: 21 polls bring every display up to its file's end.
sleep $((21 * interval_ms / 1000 + 2))

crashed=no
alive "$lumvue_pid" || crashed=yes
stall=$(stall_report "$lumvue_pid")
fd_end=$(fd_count "$lumvue_pid")
rss_end=$(status_kb "$lumvue_pid" VmRSS)

# Every display in turn (F6 is the next document window), named by the main
# window's caption, which holds the active file's path.
caption() { xdotool getwindowname "$win" 2>/dev/null || true; }
if [[ $crashed == no ]]; then
  xdotool windowactivate "$win" >/dev/null 2>&1 || true
  sleep 1
  for ((n = 0; n < files + 10; ++n)); do
    shown_now=$(caption)
    name=$(grep -o 'f[0-9]\{3\}\.log' <<<"${shown_now##*/}" | head -n 1 || true)
    if [[ -n $name && ! -e $work/shown/${name%.log}.txt ]]; then
      # A display that was covered takes in what it was given meanwhile a
      # slice per event-loop pass once it shows: copied again until it ends
      # with the file's last line, for up to ten seconds.
      last=$(tail -c 300 "$work/logs/$name" | grep -ao 'line [0-9]\{7\}' | tail -n 1 || true)
      for _ in $(seq 1 20); do
        # What stays in the clipboard when nothing is selected: an empty display.
        printf 'soak: nothing copied' | xclip -selection clipboard
        xdotool key --clearmodifiers ctrl+a ctrl+c
        tries=20
        [[ -s $work/logs/$name ]] || tries=3 # an empty file: nothing to copy
        for _ in $(seq 1 "$tries"); do
          sleep 0.15
          timeout 20 xclip -o -selection clipboard >"$work/shown/current" 2>/dev/null || true
          [[ $(head -c 20 "$work/shown/current") != 'soak: nothing copied' ]] && break
        done
        [[ $(head -c 20 "$work/shown/current") == 'soak: nothing copied' ]] && : >"$work/shown/current"
        [[ -z $last || $(tail -c 300 "$work/shown/current" | grep -ao 'line [0-9]\{7\}' | tail -n 1) == "$last" ]] && break
        sleep 0.5
      done
      mv "$work/shown/current" "$work/shown/${name%.log}.txt"
    fi
    (($(ls "$work/shown" | wc -l) >= files)) && break
    xdotool key --clearmodifiers F6
    for _ in $(seq 1 30); do
      sleep 0.1
      [[ $(caption) != "$shown_now" ]] && break
    done
  done
fi
# A reload comes within one interval and the longest stall of a reset.
slack=$(awk -v i="$interval_ms" -v s="${stall%% *}" 'BEGIN { if (s !~ /^[0-9.]+$/) s = 2000; print (i + s) / 1000 + 0.3 }')
soak check "$work" "$files" "$buffer_size" "$work/shown" "$work/written.json" "$slack" >"$work/check.json"
# Closed as a user closes it.
exit_status=""
if [[ $crashed == no ]]; then
  xdotool windowactivate "$win" >/dev/null 2>&1 || true
  sleep 0.5
  xdotool key --clearmodifiers alt+F4
  if ! timeout 30 tail --pid="$lumvue_pid" -f /dev/null; then
    crashed="hung at exit"
    kill "$lumvue_pid" 2>/dev/null || true
  fi
fi
wait "$lumvue_pid" 2>/dev/null && exit_status=0 || exit_status=$?

python3 - "$work/written.json" "$work/check.json" <<EOF
import json, sys
w = json.load(open(sys.argv[1])); c = json.load(open(sys.argv[2]))
stall = "$stall".split()
rot = w['rotations']
def per(mode):
    n = w['counted'][mode]
    return '%.2f' % (w['lost'][mode] / n) if n else 'n/a'
print('minutes                      %d' % $minutes)
print('files followed               %d (%d lines written)' % ($files, w['written']))
print('crashed                      %s (exit status %s)' % ("$crashed", "$exit_status"))
print('longest UI stall             %s ms (%s over 100 ms; busy %s ms)' % tuple(stall[:3]))
print('file descriptors             %s at start, %s at end' % ("$fd_start", "$fd_end"))
print('RSS                          %.1f MB at start, %.1f MB at end; %.1f MB shown at the end'
      % ($rss_start / 1024, $rss_end / 1024, c['shown_bytes'] / 1048576))
print('rotations                    %d create, %d copytruncate (%d logrotate errors)'
      % (rot['create'], rot['copytruncate'], w['rotation_errors']))
print('lines lost per rotation      create %s, copytruncate %s (in the files, the last rotation of each)'
      % (per('create'), per('copytruncate')))
def over(mode):
    lines, n = c['passed_over'][mode]
    return '%.2f' % (lines / n) if n else 'n/a'
print('lines the reload passed over create %s, copytruncate %s (new lines before the display, the last rotation)'
      % (over('create'), over('copytruncate')))
print('displays that jumped ahead   %d' % c['jumped'])
print('displays checked             %d of %d' % (c['found'], $files))
print('mismatching displays         %d' % len(c['bad']))
for b in c['bad']:
    print('   ' + b)
EOF
[[ $crashed == no && $exit_status -eq 0 ]] || exit 1
found=$(python3 -c 'import json,sys; c=json.load(open(sys.argv[1])); print(c["found"], len(c["bad"]))' "$work/check.json")
read -r checked bad <<<"$found"
((checked == files && bad == 0))
