#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for a bounded time.
#
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
#
# SECONDS_PER_TARGET defaults to 15. Every target starts from its seed corpus in fuzz/corpus/ and
# keeps what it finds in build/fuzz/corpus/ (never in the repository). The script fails as soon as
# a target reports a finding: a crash, a sanitizer report, a broken property, a hang (10 s for one
# input) or memory beyond 2 GiB; the input that caused it is left in build/fuzz/artifacts/.
set -euo pipefail

seconds=${1:-15}
shift || true
targets=("$@")

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZEP_FUZZ_BUILD_DIR:-$root/build/fuzz}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZEP_FUZZ=ON -DZEP_BUILD_TESTS=OFF >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
    targets=(code_point_shift legacy_codec arguments menu emitters)
    # The AVX-512 level on SIMDe, where CMake found it (Debian: libsimde-dev).
    grep -q '^SIMDe_INCLUDE_DIR:PATH=/' "$build/CMakeCache.txt" && targets+=(avx512_emulated)
fi
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/artifacts" "$build/logs"
summary=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus"
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096
             -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-")
    dictionary="$root/fuzz/dict/$target.dict"
    [ -f "$dictionary" ] && options+=(-dict="$dictionary")
    echo "== fuzz_$target for $seconds s"
    status=0
    "$build/fuzz/fuzz_$target" "${options[@]}" "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log"
        echo "fuzz_$target: FINDING (exit status $status); log $log; input in $build/artifacts/" >&2
        exit 1
    fi
    summary+=("fuzz_$target: ${runs:-?} runs in $seconds s, corpus $(ls "$corpus" | wc -l) inputs, no finding")
done
printf '%s\n' "${summary[@]}"
