#!/usr/bin/env python3
"""Whole-program benchmark: runs the program and the programs it is compared with on generated
workloads, interleaved, and prints a table of median time, throughput, peak memory and the
targets. Every output is checked byte for byte, so a fast wrong answer fails.

    python3 bench/run_benchmarks.py --exe build/release/main --baseline build/release/bench/baseline_copy

--quick runs small sizes once to check that everything works and every output is right; it judges
no target. Exit status: 0, or 1 when an output or exit status was wrong (or, with
--require-targets, a target was missed)."""

from __future__ import annotations

import argparse
import datetime
import os
import platform
import sys
import tempfile

sys.dont_write_bytecode = True  # leave no cache files in the source tree
from whole_program import report, runner, works  # noqa: E402

FULL = works.Sizes(text=64 << 20, legacy=16 << 20, commands=1_000_000, runs=5, cli_runs=200)
QUICK = works.Sizes(text=256 << 10, legacy=64 << 10, commands=2_000, runs=1, cli_runs=5)


def parse_arguments() -> argparse.Namespace:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True, help="the program under test")
    parser.add_argument("--baseline", required=True, help="the minimal copy program (bench/baseline_copy.cpp)")
    parser.add_argument("--quick", action="store_true", help="small sizes, one run, no targets judged")
    parser.add_argument("--runs", type=int, help="runs of each program per workload (default 5, quick 1)")
    parser.add_argument("--cli-runs", type=int, help="runs of the command-line call (default 200, quick 5)")
    parser.add_argument("--only", nargs="+", choices=works.KEYS, default=works.KEYS, metavar="WORK",
                        help="run only these workloads: " + ", ".join(works.KEYS))
    parser.add_argument("--require-targets", action="store_true", help="exit 1 when a target is missed")
    return parser.parse_args()


def machine() -> str:
    model = ""
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as info:
            model = next((line.split(":", 1)[1].strip() for line in info if line.startswith("model name")), "")
    except OSError:
        pass
    return f"{platform.system()} {platform.release()}, {os.cpu_count()} cores {model}".strip()


def run_work(work: works.Work, output: str, rss: str) -> tuple[dict[str, report.Stats], list[str]]:
    """Runs every contestant `work.runs` times, each round in a rotated order, checking each output."""
    runs: dict[str, list[runner.Run]] = {c.label: [] for c in work.contestants}
    errors = []
    for round_ in range(work.runs):
        shift = round_ % len(work.contestants)
        for contestant in work.contestants[shift:] + work.contestants[:shift]:
            run = runner.run(contestant.argv, contestant.stdin, output, rss if work.measure_rss else None)
            runs[contestant.label].append(run)
            if run.status != contestant.expected_status:
                errors.append(f"{work.name}: {contestant.label} exited with {run.status}")
            elif not runner.same_file(output, contestant.expected):
                errors.append(f"{work.name}: {contestant.label} wrote a wrong output")
    return {label: report.summarise(r) for label, r in runs.items()}, errors


def main() -> int:
    args = parse_arguments()
    sizes = QUICK if args.quick else FULL
    sizes = works.Sizes(sizes.text, sizes.legacy, sizes.commands, args.runs or sizes.runs,
                        args.cli_runs or sizes.cli_runs)
    programs = works.Programs(os.path.abspath(args.exe), os.path.abspath(args.baseline))
    table, failed, errors = [], 0, []
    with tempfile.TemporaryDirectory(prefix="zep-bench-") as directory:
        for work in works.all_works(directory, programs, sizes, args.only):
            print(f"running {work.name} ({work.runs} rounds)", file=sys.stderr, flush=True)
            stats, work_errors = run_work(work, os.path.join(directory, "out"), os.path.join(directory, "rss"))
            errors += work_errors
            work_rows, work_failed = report.rows(work, stats, judge=not args.quick)
            table += work_rows
            failed += work_failed
    print(f"{datetime.date.today()}, {machine()}; {sizes.runs} rounds of each workload, "
          f"{sizes.cli_runs} of the command-line call; medians of wall time, peak RSS the largest seen.")
    print()
    print(report.markdown(table))
    print()
    for error in dict.fromkeys(errors):
        print(f"WRONG ({errors.count(error)}x): {error}")
    if args.quick:
        print(f"quick run: {'outputs all correct' if not errors else f'{len(errors)} wrong'}; targets not judged")
    else:
        judged = sum(1 for row in table if row[-1] in ("PASS", "FAIL"))
        print(f"targets: {judged - failed} of {judged} met")
    return 1 if errors or (args.require_targets and failed) else 0


if __name__ == "__main__":
    sys.exit(main())
