#!/usr/bin/env bash
# Draws the program's library graph from CMake's own target graph into
# docs/architecture.svg: every library of ours and the executable, with the
# arrows of target_link_libraries; tests, benchmarks, Qt and the system
# libraries left out. Run it after adding a folder or changing a link.
#
#   scripts/architecture.sh [OUTPUT.svg]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/architecture.svg}

"$root/scripts/deps.sh" build graphviz

work=$(mktemp -d /tmp/lumvue-graph.XXXXXX)
trap 'rm -rf "$work"' EXIT
cat >"$work/CMakeGraphVizOptions.cmake" <<'OPTIONS'
set(GRAPHVIZ_GRAPH_NAME "Lumvue")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_INTERFACE_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^tst_" "^bench_" "_resources_")
OPTIONS
cmake -S "$root" -B "$work" -DLUMVUE_BUILD_TESTS=OFF --graphviz="$work/lumvue.dot" >/dev/null
# Without CMake's legend, arrows pointing down: from the executable to the
# libraries that need nothing of ours.
sed -e '/subgraph clusterLegend {/,/^}/d' -e 's/^digraph "Lumvue" {/&\n  rankdir = TB;/' "$work/lumvue.dot" >"$work/graph.dot"
mkdir -p "$(dirname "$out")"
dot -Tsvg "$work/graph.dot" -o "$out"
echo "Saved $out"
