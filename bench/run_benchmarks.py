#!/usr/bin/env python3
"""Whole-program benchmark: runs the program and the programs it is compared with on generated
workloads, a round of each in turn, judges the targets, and prints a markdown table of the ratios; a
full run also draws them into a chart and keeps its record in a file of its own under bench/results/.
Every output is checked byte for byte, so a fast wrong answer fails.

    /usr/bin/python3 bench/run_benchmarks.py --exe build/release/main --floor build/release/bench/floor_copy

--quick runs small sizes once to check that everything works and every output is right; it judges
no target, and draws a chart only where --chart names one and matplotlib is there, and writes a
record only where --results names a directory, so it never replaces the chart of a full run in
docs/ nor adds to the records in bench/results/. Exit status: 0, or 1 when an output or exit status
was wrong, the record could not be written (or, with --require-targets, a target was missed)."""

from __future__ import annotations

import argparse
import datetime
import os
import platform
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # leave no cache files in the source tree
from whole_program import records, report, runner, works  # noqa: E402

FULL = works.Sizes(text=32 << 20, legacy=16 << 20, large=(256 << 20, 1 << 30), commands=1_000_000, runs=3,
                   large_runs=3, cli_runs=200)
QUICK = works.Sizes(text=256 << 10, legacy=64 << 10, large=(1 << 20, 4 << 20), commands=2_000, runs=1,
                    large_runs=1, cli_runs=5)
CHART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "performance.png")
RESULTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "results")


def parse_arguments() -> argparse.Namespace:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True, help="the program under test")
    parser.add_argument("--floor", required=True, help="the floor program (bench/floor_copy.cpp)")
    parser.add_argument("--previous", help="an earlier build of the program: the short-line workloads (dialogue, "
                        "command-line call) run it too, and main must not be slower")
    parser.add_argument("--quick", action="store_true", help="small sizes, one run, no targets judged")
    parser.add_argument("--runs", type=int, help="runs of each program per workload (default 3, quick 1)")
    parser.add_argument("--cli-runs", type=int, help="runs of the command-line call (default 200, quick 5)")
    parser.add_argument("--only", nargs="+", choices=works.KEYS, default=works.KEYS, metavar="WORK",
                        help="run only these workloads: " + ", ".join(works.KEYS))
    parser.add_argument("--chart", help="where to draw the chart (a full run: default docs/performance.png; a quick "
                        "run draws one only here)")
    parser.add_argument("--results", help="the directory that keeps a record of the run, a file named by its start "
                        "and the commit (a full run: default bench/results/; a quick run writes one only here)")
    parser.add_argument("--tmpdir", help="where to put the inputs and outputs (default /dev/shm when there is "
                        "room, else the system's temporary directory)")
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


def commit() -> str:
    """The commit of the source tree the script is in, marked when its files (other than the
    documents) have changes."""
    try:
        here = os.path.dirname(os.path.abspath(__file__))
        head = subprocess.run(["git", "-C", here, "rev-parse", "--short", "HEAD"], capture_output=True, text=True,
                              check=True).stdout.strip()
        # The documents, this run's chart among them, and the records of runs are no part of what is
        # measured.
        dirty = subprocess.run(["git", "-C", here, "status", "--porcelain", "--untracked-files=no", "--",
                                ":(top,exclude)docs", ":(top,exclude)bench/results"], capture_output=True, text=True,
                               check=True).stdout.strip()
        return head + (" with changes" if dirty else "")
    except (OSError, subprocess.CalledProcessError):
        return "unknown commit"


def temporary_root(asked: str | None, sizes: works.Sizes) -> str | None:
    if asked:
        return asked
    # The inputs of the largest group of workloads (the large lines), and the largest output.
    room = sum(sizes.large) + max(sizes.large + (sizes.text,))
    if os.path.isdir("/dev/shm") and shutil.disk_usage("/dev/shm").free > room:
        return "/dev/shm"
    return None


def run_round(work: works.Work, round_: int, output: str, rss: str, runs: dict[str, list[runner.Run]]) -> list[str]:
    """Runs every contestant of `work` once, in an order rotated by the round, checking each output."""
    errors = []
    shift = round_ % len(work.contestants)
    for contestant in work.contestants[shift:] + work.contestants[:shift]:
        run = runner.run(contestant.argv, contestant.stdin, output, rss if work.measure_rss else None,
                         pipe=work.feed == works.PIPE, writes=contestant.writes)
        runs[contestant.label].append(run)
        if run.status != contestant.expected_status:
            errors.append(f"{work.name}: {contestant.label} exited with {run.status}")
        elif run.feeder_status != 0:
            errors.append(f"{work.name}: cat feeding {contestant.label} exited with {run.feeder_status} "
                          "(the program left input unread)")
        elif not runner.same_output(contestant.writes or output, contestant.expected):
            errors.append(f"{work.name}: {contestant.label} wrote a wrong output")
    return errors


def run_side_by_side(group: list[works.Work], output: str, rss: str) -> tuple[list[report.Result], list[str]]:
    """Runs a group of workloads side by side: round after round, a round of each in turn, until each
    has had its `runs`. A stretch of time in which the machine runs slower (a busy host, a task in the
    background) then costs many workloads a round each, which their medians leave out, instead of
    costing one workload all of its rounds."""
    runs = [{c.label: [] for c in work.contestants} for work in group]
    errors = []
    rounds = max(work.runs for work in group)
    for round_ in range(rounds):
        due = [(work, work_runs) for work, work_runs in zip(group, runs) if round_ < work.runs]
        print(f"round {round_ + 1} of {rounds}: {len(due)} workloads, from {due[0][0].name}", file=sys.stderr, flush=True)
        for work, work_runs in due:
            errors += run_round(work, round_, output, rss, work_runs)
    results = [report.Result(work, {label: report.summarise(r) for label, r in work_runs.items()})
               for work, work_runs in zip(group, runs)]
    return results, errors


def main() -> int:
    args = parse_arguments()
    chart_path = args.chart or (None if args.quick else CHART)
    chart_ready = chart_path is not None
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        if not args.quick:
            print(f"{sys.executable} finds no matplotlib, and a full run draws the chart: install Debian's "
                  "python3-matplotlib and run this with Debian's /usr/bin/python3", file=sys.stderr)
            return 2
        chart_ready = False
    sizes = QUICK if args.quick else FULL
    sizes = works.Sizes(sizes.text, sizes.legacy, sizes.large, sizes.commands, args.runs or sizes.runs,
                        args.runs or sizes.large_runs, args.cli_runs or sizes.cli_runs)
    programs = works.Programs(os.path.abspath(args.exe), os.path.abspath(args.floor),
                              os.path.abspath(args.previous) if args.previous else None)
    records_directory = args.results or (None if args.quick else RESULTS)
    started_at = datetime.datetime.now(datetime.timezone.utc)
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="zep-bench-", dir=temporary_root(args.tmpdir, sizes)) as directory:
        results, errors = [], []
        for group in works.work_groups(directory, programs, sizes, args.only):
            group_results, group_errors = run_side_by_side(group, os.path.join(directory, "out"),
                                                           os.path.join(directory, "rss"))
            results += group_results
            errors += group_errors
    judged = report.judge(results)
    seconds = time.monotonic() - started
    tree = commit()
    method = (f"rounds: {sizes.runs} of each workload, {sizes.large_runs} of the largest lines, {sizes.cli_runs} of "
              f"the command-line call, each count above one rounded up to a whole number of rotations of the "
              f"programs' order, a round of each workload in turn; medians of wall time, a ratio of two "
              f"programs' times the median of the rounds' ratios, the growth of the time per byte from each "
              f"program's least time, peak RSS the largest seen")
    heading = f"{datetime.date.today()}, source tree at {tree}; {machine()}; {method}"
    table = report.markdown(report.rows(judged, with_results=not args.quick))
    print(heading + f"; the run took {seconds:.0f} s.")
    print()
    print(table)
    print()
    for error in dict.fromkeys(errors):
        print(f"WRONG ({errors.count(error)}x): {error}")
    if chart_ready:
        from whole_program import chart

        chart.draw(judged, chart_path, heading + ("" if not args.quick else " (quick run: targets not judged)"),
                   with_results=not args.quick)
        print(f"chart: {os.path.relpath(chart_path)}")
    failed = sum(not j.passed for j in judged)
    if args.quick:
        outcome = f"quick run: {'outputs all correct' if not errors else f'{len(errors)} wrong'}; targets not judged"
    else:
        outcome = f"targets: {len(judged) - failed} of {len(judged)} met"
    print(outcome)
    unwritten = False
    if records_directory is not None:
        command = " ".join(["bench/run_benchmarks.py", *sys.argv[1:]])
        text = records.record(started_at, seconds, tree, machine(), command, method, table, outcome, errors)
        try:
            path = records.write(records_directory, records.file_name(started_at, tree), text)
            print(f"record: {os.path.relpath(path)}")
        except OSError as error:
            print(f"the record of this run could not be written: {error}", file=sys.stderr)
            unwritten = True
    return 1 if errors or unwritten or (args.require_targets and failed) else 0


if __name__ == "__main__":
    sys.exit(main())
