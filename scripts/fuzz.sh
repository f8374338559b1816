#!/bin/bash
# Runs one libFuzzer target for a while: scripts/fuzz.sh TARGET SECONDS
#   TARGET: pathname | linefilter | textdecoder | follower
# Builds with clang (address and undefined-behaviour checks on) into
# build-fuzz/, starts from the seed corpus in fuzz/corpus/TARGET (new inputs go
# to build-fuzz/corpus-TARGET), and leaves any crashing input as
# build-fuzz/crash-* to be added to the seed corpus once fixed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?"usage: $0 TARGET SECONDS"}
seconds=${2:-60}
case $target in
  pathname) sources=(platform/pathname.cpp platform/bytepath.cpp) ;;
  linefilter) sources=(tailview/linefilter.cpp) ;;
  textdecoder) sources=(tailview/textdecoder.cpp) ;;
  follower) sources=(tailview/tailfollower.cpp platform/sharedfile.cpp platform/pathname.cpp platform/bytepath.cpp) ;;
  *) echo "unknown target: $target" >&2; exit 2 ;;
esac
"$root/scripts/deps.sh" clang
out=$root/build-fuzz
mkdir -p "$out" "$out/corpus-$target"
qt=/usr/include/x86_64-linux-gnu/qt6
binary=$out/fuzz_$target
if [[ ! -x $binary || -n $(find "$root/fuzz/fuzz_$target.cpp" "${sources[@]/#/$root/}" -newer "$binary") ]]; then
  clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" -I"$qt" -I"$qt/QtCore" \
    "$root/fuzz/fuzz_$target.cpp" "${sources[@]/#/$root/}" -lQt6Core -o "$binary"
fi
cd "$out"
start=$(date +%s)
set +e
"$binary" -max_total_time="$seconds" -print_final_stats=1 "$out/corpus-$target" "$root/fuzz/corpus/$target" 2>"$out/$target.log"
status=$?
set -e
end=$(date +%s)
runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$target.log" | grep -o '[0-9]*$' || true)
echo "target=$target seconds=$((end - start)) executions=${runs:-?} exit=$status"
[[ $status -eq 0 ]] || { tail -n 30 "$out/$target.log"; exit $status; }
