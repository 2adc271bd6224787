#!/usr/bin/env bash
# Draws docs/layers.png, the picture of the layers on docs/architecture.md, from the build's own
# graph of its libraries (CMake's --graphviz): each layer a box, an arrow for each layer it may use,
# arrows implied by others left out (tred). Needs cmake and Debian's graphviz.
#   bash tools/draw_layers.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/layers.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$work/build" -DZEP_BUILD_TESTS=OFF --graphviz="$work/graph.dot" >/dev/null
python3 - "$work/graph.dot" >"$work/layers.dot" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
edges = set()
for a, b, style in re.findall(r'"(node\d+)" -> "(node\d+)"( \[ style = \w+ \])?', text):
    x, y = names[a], names[b]
    layer = lambda n: n == "main" or (n.startswith("zep_") and n not in ("zep_warnings", "zep_test_support"))
    # The program links its layers privately; between the layers, private links are build settings.
    if layer(x) and layer(y) and (not style or x == "main"):
        edges.add((x.removeprefix("zep_"), y.removeprefix("zep_")))
print('digraph layers {\n  rankdir=TB; node [shape=box, style="rounded,filled", fillcolor="#eef3fb", fontname="Helvetica"];')
print('  main [label="main (src/main.cpp)", fillcolor="#fdf1d8"];')
for x, y in sorted(edges):
    print(f'  "{x}" -> "{y}";')
print("}")
PY
tred "$work/layers.dot" | dot -Tpng -Gdpi=110 -o "$out"
echo "drew $out"
