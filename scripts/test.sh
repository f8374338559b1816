#!/usr/bin/env bash
# Installs what building and testing need, builds Lumvue twice (a normal build
# and an ASan+UBSan build without the benchmarks, which only the normal build's
# figures are worth running) and runs every test through CTest, and in the normal
# build a two-minute scripts/soak.sh. Tests that need a
# real X server run on an Xvfb display with a window manager and tray host that
# this script starts and always stops.
#
#   scripts/test.sh [--quick] [--tree release|asan|both] [-R REGEX]
#
# --quick is --tree release. --tree builds and runs one tree only. -R runs the
# tests whose names match REGEX (CTest's -R) and builds only those.
# LUMVUE_DISPLAYS="FIRST LAST" narrows the X display numbers it (and the tests
# that start an X server of their own) may take (default 90 130). The full run
# (no -R) of the normal build also makes the Debian package from that build and
# installs it into a scratch root (scripts/package.sh --check). Run as root, the
# profile tests whose permission cases root cannot check run once more as nobody.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

tree=both
regex=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --quick) tree=release; shift ;;
    --tree) tree=$2; shift 2 ;;
    -R) regex=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
case "$tree" in
  release|asan|both) ;;
  *) echo "--tree takes release, asan or both" >&2; exit 2 ;;
esac

"$root/scripts/deps.sh" build test

. "$root/scripts/xserver.sh"
work=$(mktemp -d /tmp/lumvue-test.XXXXXX)
cleanup() {
  stop_display
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private display; no D-Bus session, so the tray goes through XEmbed.
read -r display_first display_last <<<"${LUMVUE_DISPLAYS:-90 130}"
# The tests that start an X server of their own take theirs from the same range.
export LUMVUE_DISPLAYS="$display_first $display_last"
start_display "$display_first" "$display_last" "$work" || exit 1
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME="$work/config"
export HOME_FOR_TESTS="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME_FOR_TESTS"

# Runs the test binary $1 as nobody, with a home and temporary folder of its
# own, when this script runs as root; the binary's output goes to a log that
# is shown when it fails. The binary runs from a copy in that folder, since
# nobody may not be able to reach the build tree (a checkout under /root).
run_unprivileged() {
  local binary=$1 name home
  name=$(basename "$binary")
  [[ $(id -u) -eq 0 && -x "$binary" ]] || return 0
  home=$(mktemp -d "$work/unprivileged.XXXXXX")
  chmod 755 "$work"
  cp "$binary" "$home/$name"
  chown -R nobody:nogroup "$home"
  if setpriv --reuid=nobody --regid=nogroup --clear-groups \
       env HOME="$home" TMPDIR="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
       QT_QPA_PLATFORM=offscreen "$home/$name" >"$home.log" 2>&1; then
    echo "$name as nobody: passed"
  else
    echo "$name as nobody: FAILED"
    cat "$home.log"
    return 1
  fi
}

# A compiler cache, where the machine has one, shared by checkouts in any folder.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

status=0
run_suite() {
  local name=$1 dir=$2; shift 2
  local targets=()
  echo "== $name build"
  cmake -S "$root" -B "$dir" "${launcher[@]}" "$@" >/dev/null
  if [[ -n "$regex" ]]; then
    # Test names are their executables' target names.
    mapfile -t targets < <(cd "$dir" && ctest -N -R "$regex" | sed -n 's/^ *Test *#[0-9]*: *//p')
    if [[ ${#targets[@]} -eq 0 ]]; then
      echo "No test matches '$regex'." >&2
      status=1
      return
    fi
    cmake --build "$dir" -j"$jobs" --target "${targets[@]}"
  else
    cmake --build "$dir" -j"$jobs"
  fi
  echo "== $name tests"
  if [[ -z "$regex" ]] || printf '%s\n' "${targets[@]}" | grep -qx tst_profile; then
    run_unprivileged "$dir/tests/platform/tst_profile" || status=1
  fi
  local filter=()
  [[ -n "$regex" ]] && filter=(-R "$regex")
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 300 "${filter[@]}") || status=1
}

if [[ $tree != asan ]]; then
  run_suite "Release" "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  if [[ -z "$regex" ]]; then
    echo "== Debian package"
    "$root/scripts/package.sh" --build-dir "$root/build-test" --out "$work/package" --check || status=1
  fi
fi
# Two minutes of 100 busy files in one program: no crash, no hang, every
# display right at the end (its own X display from the same range).
if [[ $tree != asan && -z "$regex" ]]; then
  echo "== Soak, 2 minutes"
  LUMVUE_BUILD_DIR="$root/build-test" LUMVUE_DISPLAYS="$display_first $display_last" \
    "$root/scripts/soak.sh" 2 || status=1
fi
if [[ $tree != release ]]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
    run_suite "Sanitizer" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DLUMVUE_SANITIZE=ON -DLUMVUE_BUILD_BENCH=OFF
fi

exit $status
