"""Turns the runs of a workload into table rows and judges the targets."""

from __future__ import annotations

import dataclasses
import operator
import statistics

from .runner import Run
from .works import MAIN, Check, Work

MIB = 2**20
COMPARE = {">": operator.gt, ">=": operator.ge, "<=": operator.le}
HEADER = ["work", "program", "median s", "throughput", "peak RSS MiB", "ratio", "target", "result"]


@dataclasses.dataclass(frozen=True)
class Stats:
    median_seconds: float
    peak_rss_bytes: int | None


def summarise(runs: list[Run]) -> Stats:
    peaks = [r.peak_rss_bytes for r in runs if r.peak_rss_bytes is not None]
    return Stats(statistics.median(r.seconds for r in runs), max(peaks) if peaks else None)


def _measure(check: Check, work: Work, stats: dict[str, Stats]) -> tuple[float, str]:
    """The checked figure and how the ratio column shows it."""
    main = stats[MAIN]
    if check.measure == "speedup":
        value = stats[check.row].median_seconds / main.median_seconds
        return value, f"main {value:.2f}x as fast"
    if check.measure == "slowdown":
        value = main.median_seconds / stats[check.row].median_seconds
        return value, f"main takes {value:.2f}x"
    if check.measure == "rss_per_line":
        value = main.peak_rss_bytes / work.line_bytes
        return value, f"peak {value:.2f}x the line"
    value = work.amount / main.median_seconds
    return value, f"{value:,.0f}/s"


def _target(check: Check) -> str:
    return f"{check.comparison} {check.limit:,g}" + ("x" if check.measure != "rate" else "/s")


def rows(work: Work, stats: dict[str, Stats], judge: bool) -> tuple[list[list[str]], int]:
    """The table rows of one workload, and how many of its targets failed (0 when not judged)."""
    table, failed = [], 0
    for contestant in work.contestants:
        label = contestant.label
        figures = stats[label]
        checks = [c for c in work.checks if c.row == label] or [None]
        for index, check in enumerate(checks):
            row = [work.name, label, f"{figures.median_seconds:.4g}", _throughput(work, figures),
                   _mib(figures.peak_rss_bytes), "", "", ""]
            if index:
                row[:5] = ["", "", "", "", ""]
            if check is not None:
                value, shown = _measure(check, work, stats)
                passed = COMPARE[check.comparison](value, check.limit)
                failed += judge and not passed
                row[5:] = [shown, _target(check), ("PASS" if passed else "FAIL") if judge else "-"]
            table.append(row)
        work = dataclasses.replace(work, name="")  # the name only on the workload's first row
    return table, failed


def _throughput(work: Work, figures: Stats) -> str:
    if not work.unit:
        return ""
    per_second = work.amount / figures.median_seconds
    if work.unit == "MiB/s":
        return f"{per_second / MIB:,.1f} MiB/s"
    return f"{per_second:,.0f} {work.unit}"


def _mib(size: int | None) -> str:
    return "" if size is None else f"{size / MIB:.1f}"


def markdown(table: list[list[str]]) -> str:
    lines = ["| " + " | ".join(HEADER) + " |", "|" + "---|" * len(HEADER)]
    lines += ["| " + " | ".join(row) + " |" for row in table]
    return "\n".join(lines)
