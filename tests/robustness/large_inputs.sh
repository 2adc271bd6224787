#!/usr/bin/env bash
# Large and hostile input, measured (see large_inputs.py for what runs).
#   tests/robustness/large_inputs.sh --exe PATH [--scale full|ci]
set -euo pipefail
exec python3 "$(dirname "${BASH_SOURCE[0]}")/large_inputs.py" "$@"
