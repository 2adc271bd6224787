#!/usr/bin/env bash
# The black-box suite with every run of the program under valgrind's memcheck: any memory error
# or leak (definite, indirect or possible) makes valgrind exit with status 99 and write to
# standard error, so the case fails on its status and its standard error.
#
#   tests/robustness/blackbox_valgrind.sh --exe PATH
#
# PATH must be linked dynamically (ZEP_STATIC=OFF): memcheck finds leaks by replacing malloc,
# which it cannot do in a static executable. The case files run in parallel, two at a time.
set -euo pipefail

[ "${1:-}" = "--exe" ] && [ -n "${2:-}" ] || { echo "usage: $0 --exe PATH" >&2; exit 2; }
exe=$(realpath "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
runner="$here/../blackbox/run.py"
wrapper="valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=all"
wrapper+=" --errors-for-leak-kinds=definite,indirect,possible -q"

program_headers=$(readelf -l "$exe")
if ! grep -q INTERP <<<"$program_headers"; then
    echo "$exe is linked statically; memcheck cannot see its leaks (build with -DZEP_STATIC=OFF)" >&2
    exit 2
fi

# The wrapper must be able to fail: a program that loses memory has to come back with status 99.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'int main() { int* volatile lost = new int[4]; lost[0] = 1; lost = nullptr; return 0; }\n' >"$scratch/leak.cpp"
c++ -g -O0 -o "$scratch/leak" "$scratch/leak.cpp"
status=0
$wrapper "$scratch/leak" 2>"$scratch/leak.log" || status=$?
if [ "$status" -ne 99 ]; then
    echo "valgrind did not report a known leak (status $status); the run would prove nothing" >&2
    exit 1
fi
echo "check: a known leak under the same valgrind command gives status 99"

# One runner per case file, two at a time.
export exe wrapper runner scratch
ls "$here"/../blackbox/cases/*.json | xargs -P 2 -I{} bash -c '
    name=$(basename "{}" .json)
    status=0
    python3 "$runner" --exe "$exe" --wrapper "$wrapper" --timeout 120 --cases "{}" >"$scratch/$name.log" 2>&1 || status=$?
    echo "$status" >"$scratch/$name.status"'

failed=0
for cases in "$here"/../blackbox/cases/*.json; do
    name=$(basename "$cases" .json)
    echo "$name.json under valgrind: $(tail -n 1 "$scratch/$name.log")"
    if [ "$(cat "$scratch/$name.status")" != 0 ]; then
        grep -A12 '^FAIL' "$scratch/$name.log" | head -n 60 || true
        failed=1
    fi
done
exit "$failed"
