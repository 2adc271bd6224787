#!/usr/bin/env bash
# The benchmarks as a smoke test: the release build with the benchmarks, a brief pass of the
# micro-benchmarks, and the whole-program benchmark at small sizes, which checks every output
# byte for byte but judges no speed. From a fresh clone, as root, without standard input.
set -euo pipefail
cd "$(dirname "$0")/.."

# time: GNU time for the peak memory; libc-bin: iconv; coreutils: basenc and cat;
# python3-matplotlib: the chart, drawn by Debian's own /usr/bin/python3.
bash .ci/install.sh cmake make g++ python3 python3-matplotlib libbenchmark-dev time coreutils libc-bin

cmake --preset release -DZEP_BENCHMARKS=ON -DZEP_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release -j 2

# Only the small size of each micro-benchmark, long enough to see that each runs.
build/release/bench/micro_benchmarks --benchmark_filter='/65536$' --benchmark_min_time=0.01

# The chart and the record of a quick run go to the build tree, not over the one in docs/ nor
# among the records of full runs in bench/results/.
/usr/bin/python3 bench/run_benchmarks.py --quick --exe build/release/main --floor build/release/bench/floor_copy \
    --chart build/release/performance-quick.png --results build/release/bench-results
