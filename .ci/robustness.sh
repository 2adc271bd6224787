#!/usr/bin/env bash
# Robustness checks: every fuzz target for a bounded time, the UTF-8 decoder against Python's,
# the black-box suite under valgrind, and the large-input runs at their CI size.
# Runs from a fresh clone, as root, without standard input. ZEP_FUZZ_SECONDS sets the time per
# fuzz target (default 15).
set -euo pipefail
cd "$(dirname "$0")/.."

stage() { printf '\n=== robustness: %s (%ss)\n' "$1" "$SECONDS"; }

stage "packages"
bash .ci/install.sh clang libclang-rt-14-dev g++ cmake ninja-build python3 libgtest-dev libsimde-dev valgrind time binutils

stage "fuzzing, ${ZEP_FUZZ_SECONDS:-15} s per target"
fuzz/run.sh "${ZEP_FUZZ_SECONDS:-15}"

stage "release build"
cmake -S . -B build/robust-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/robust-release -j 2 --target main utf8_oracle_harness

stage "UTF-8 decoder against Python's strict codec"
python3 tests/oracle/utf8_oracle.py --harness build/robust-release/tests/oracle/utf8_oracle_harness

stage "large inputs (CI size)"
tests/robustness/large_inputs.sh --exe build/robust-release/main --scale ci

stage "black-box suite under valgrind"
cmake -S . -B build/robust-valgrind -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEP_STATIC=OFF \
    -DZEP_BUILD_TESTS=OFF >/dev/null
cmake --build build/robust-valgrind -j 2 --target main
tests/robustness/blackbox_valgrind.sh --exe build/robust-valgrind/main

stage "done"
