"""Judges the targets of the measured workloads and turns them into a markdown table of ratios."""

from __future__ import annotations

import dataclasses
import operator
import statistics

from .runner import Run
from .works import FLOOR, MAIN, Check, Work

MIB = 2**20
COMPARE = {">=": operator.ge, "<=": operator.le}
SYMBOL = {">=": "≥", "<=": "≤"}
HEADER = ["work", "input", "main s", "main throughput", "main peak MiB", "against", "its s", "figure", "target",
          "result"]


@dataclasses.dataclass(frozen=True)
class Stats:
    median_seconds: float
    peak_rss_bytes: int | None
    seconds: tuple[float, ...] = ()  # each round's, in the order of the rounds


def summarise(runs: list[Run]) -> Stats:
    peaks = [r.peak_rss_bytes for r in runs if r.peak_rss_bytes is not None]
    return Stats(statistics.median(r.seconds for r in runs), max(peaks) if peaks else None,
                 tuple(r.seconds for r in runs))


@dataclasses.dataclass(frozen=True)
class Result:
    work: Work
    stats: dict[str, Stats]  # by contestant label


@dataclasses.dataclass(frozen=True)
class Judged:
    result: Result
    check: Check
    value: float
    label: str  # what the figure is, in words
    passed: bool
    context: str = ""  # a figure beside it that helps to read it, judged by nothing


def _figure(check: Check, result: Result, by_name: dict[str, Result]) -> tuple[float, str]:
    main = result.stats[MAIN]
    if check.measure in ("speedup", "slowdown"):
        over, under = _times(check)
        return paired_ratio(result.stats[over], result.stats[under]), f"time: {over} ÷ {under}"
    if check.measure == "rss_mib":
        return (main.peak_rss_bytes or 0) / MIB, "peak memory, MiB"
    if check.measure == "rss_per_line":
        return (main.peak_rss_bytes or 0) / result.work.line_bytes, "peak memory ÷ line"
    if check.measure == "scaling":
        smaller = by_name[check.row]
        return _per_byte_ratio(result, smaller, MAIN, least=True), \
            f"least time per byte ÷ that at {_size_of(smaller.work)}"
    return result.work.amount / main.median_seconds, result.work.unit


def _times(check: Check) -> tuple[str, str]:
    """The programs whose times a speedup or slowdown divides, the dividend first."""
    return (check.row, MAIN) if check.measure == "speedup" else (MAIN, check.row)


def paired_ratio(a: Stats, b: Stats) -> float:
    """a's time ÷ b's, taken round by round and the median of those: both ran in the same round, one
    just after the other, so a machine that is slower for a while slows both. Rounds where either
    has no time (a workload run once) fall back to the ratio of the medians."""
    if not a.seconds or len(a.seconds) != len(b.seconds):
        return a.median_seconds / b.median_seconds
    return statistics.median(x / y for x, y in zip(a.seconds, b.seconds))


def _per_byte_ratio(larger: Result, smaller: Result, label: str, least: bool = False) -> float:
    """The time per byte of the larger line ÷ that of the smaller, from the medians, or with `least`
    from the least time of the rounds. A run here pays for the fresh memory it takes at a price that
    changes from run to run by up to three times, for the floor as for main, and more often the high
    price for the larger line; the median keeps that, while the run that paid least shows what the
    program's own work costs. So the target is judged on the least times, and the medians stand
    beside them."""
    def seconds(stats: Stats) -> float:
        return min(stats.seconds) if least and stats.seconds else stats.median_seconds
    return (seconds(larger.stats[label]) / larger.work.line_bytes) / \
        (seconds(smaller.stats[label]) / smaller.work.line_bytes)


def _context(check: Check, result: Result, by_name: dict[str, Result]) -> str:
    """For a ratio of times, the ratio of the medians beside the median of the rounds' ratios. For the
    time per byte, main's from the medians, and the floor's both ways: where fresh memory costs more
    per byte for the larger line, the floor shows it too."""
    if check.measure in ("speedup", "slowdown"):
        over, under = _times(check)
        return f"of the medians: {result.stats[over].median_seconds / result.stats[under].median_seconds:.2f}×"
    if check.measure != "scaling":
        return ""
    smaller = by_name[check.row]
    context = f"of the medians: {_per_byte_ratio(result, smaller, MAIN):.2f}×"
    if FLOOR in result.stats and FLOOR in smaller.stats:
        context += (f"; the floor's: {_per_byte_ratio(result, smaller, FLOOR, least=True):.2f}×, "
                    f"of the medians {_per_byte_ratio(result, smaller, FLOOR):.2f}×")
    return context


def _size_of(work: Work) -> str:
    return f"{work.line_bytes / MIB:,.0f} MiB"


def judge(results: list[Result]) -> list[Judged]:
    """Every target of every workload, measured; a "scaling" target is skipped when the workload it
    is read against was not run."""
    by_name = {r.work.name: r for r in results}
    judged = []
    for result in results:
        for check in result.work.checks:
            if check.measure == "scaling" and check.row not in by_name:
                continue
            value, label = _figure(check, result, by_name)
            judged.append(Judged(result, check, value, label, COMPARE[check.comparison](value, check.limit),
                                 _context(check, result, by_name)))
    return judged


def target(check: Check) -> str:
    limit = f"{check.limit:,.0f}" if check.limit >= 1000 else f"{check.limit:g}"
    return f"{SYMBOL[check.comparison]} {limit}" + {"rate": "", "rss_mib": " MiB"}.get(check.measure, "×")


def shown(judged: Judged) -> str:
    if judged.check.measure == "rss_mib":
        return f"{judged.value:.1f}"
    if judged.check.measure == "rate":
        return f"{judged.value:,.0f}"
    return f"{judged.value:.2f}×"


def _throughput(result: Result) -> str:
    work = result.work
    if not work.unit:
        return ""
    per_second = work.amount / result.stats[MAIN].median_seconds
    if work.unit == "MiB/s":
        return f"{per_second / MIB:,.0f} MiB/s"
    return f"{per_second:,.0f} {work.unit}"


def _seconds(value: float) -> str:
    return f"{value:.3f}" if value >= 0.01 else f"{value:.4f}"


def rows(judged: list[Judged], with_results: bool) -> list[list[str]]:
    """One row per target, the workload's own figures on its first row only."""
    table, last = [], None
    for item in judged:
        result, check = item.result, item.check
        main = result.stats[MAIN]
        row = ["", "", "", "", ""]
        if result is not last:
            peak = "" if main.peak_rss_bytes is None else f"{main.peak_rss_bytes / MIB:,.1f}"
            name = result.work.name.removesuffix(f", {result.work.feed}")
            row = [name, result.work.feed, _seconds(main.median_seconds), _throughput(result), peak]
            last = result
        against = check.row if check.row in result.stats and check.row != MAIN else ""
        its = _seconds(result.stats[against].median_seconds) if against else ""
        verdict = ("PASS" if item.passed else "FAIL") if with_results else "-"
        figure = f"{item.label} = {shown(item)}" + (f" ({item.context})" if item.context else "")
        table.append(row + [against, its, figure, target(check), verdict])
    return table


def markdown(table: list[list[str]]) -> str:
    lines = ["| " + " | ".join(HEADER) + " |", "|" + "---|" * len(HEADER)]
    lines += ["| " + " | ".join(row) + " |" for row in table]
    return "\n".join(lines)
