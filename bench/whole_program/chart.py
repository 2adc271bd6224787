"""Draws the judged targets of one run into an image: how main's time compares with the floor's,
how it compares with the iconv round trip, and the remaining targets as a share of their limits.
Each bar is green when its target is met and red when it is missed; the line is the target."""

from __future__ import annotations

import textwrap

from .report import Judged, shown, target
from .works import FLOOR, ICONV

MET, MISSED, UNJUDGED, LINE = "#2a9d55", "#d1495b", "#7f8c9a", "#333333"


def _label(judged: Judged, what: bool) -> str:
    work = judged.result.work
    label = work.name.removesuffix(f", {work.feed}") + (f" · {work.feed}" if work.unit == "MiB/s" else "")
    return f"{label}: {judged.label}" if what else label


def _panel(axes, items: list[Judged], values: list[float], limit: float, title: str, log: bool, judged: bool) -> None:
    what = limit == 1.0  # the panel of mixed targets says what each bar is
    positions = range(len(items))
    colours = [(MET if item.passed else MISSED) if judged else UNJUDGED for item in items]
    axes.barh(positions, values, color=colours, height=0.7)
    axes.set_yticks(list(positions), [_label(item, what) for item in items], fontsize=8)
    axes.invert_yaxis()
    axes.axvline(limit, color=LINE, linewidth=1.2, linestyle="--")
    if log:
        from matplotlib.ticker import LogLocator

        axes.set_xscale("log")
        axes.xaxis.set_major_locator(LogLocator(base=10, subs=(1.0, 2.0, 5.0)))
        axes.xaxis.set_major_formatter(lambda value, _: f"{value:g}")
        axes.xaxis.set_minor_formatter(lambda value, _: "")
    axes.set_xlim(0 if not log else min(min(values), limit) / 1.5, max(max(values), limit) * (2 if log else 1.3))
    for position, value, item in zip(positions, values, items):
        axes.annotate(f" {shown(item)} (target {target(item.check)})", (value, position), va="center", fontsize=7)
    axes.set_title(title, fontsize=10, loc="left")
    axes.grid(axis="x", linewidth=0.3)


def draw(judged: list[Judged], path: str, heading: str, with_results: bool) -> None:
    """Writes the chart to `path` (PNG), the bars grey when `with_results` is false. Needs
    matplotlib; raises ImportError without it."""
    import matplotlib

    matplotlib.use("Agg")
    from matplotlib import pyplot

    floor = [j for j in judged if j.check.row == FLOOR]
    iconv = [j for j in judged if j.check.row == ICONV]
    # The rest, each as its figure ÷ its limit turned so that a met target is at most 1; of the
    # memory targets only the largest (the table has them all).
    others = [j for j in judged if j not in floor and j not in iconv and j.check.measure != "rss_per_line"]
    memory = [j for j in judged if j.check.measure == "rss_per_line"]
    if memory:
        others.append(max(memory, key=lambda j: j.value))
    panels = [p for p in [
        (floor, [j.value for j in floor], 1.25, "main's time ÷ the floor's (target ≤ 1.25×)", False),
        (iconv, [j.value for j in iconv], 6.0, "iconv round trip's time ÷ main's (target ≥ 6×)", True),
        (others, [_share(j) for j in others], 1.0, "other targets: share of the limit used (met at ≤ 1; "
         "memory: the largest peak ÷ line of all workloads)", True),
    ] if p[0]]
    heights = [len(p[0]) + 2 for p in panels]
    figure, axes = pyplot.subplots(len(panels), 1, figsize=(11, 0.25 * sum(heights) + 1.5), layout="constrained",
                                   gridspec_kw={"height_ratios": heights}, squeeze=False)
    for ax, (items, values, limit, title, log) in zip(axes[:, 0], panels):
        _panel(ax, items, values, limit, title, log, with_results)
    figure.suptitle("\n".join(textwrap.wrap(heading, 130)), fontsize=9)
    figure.savefig(path, dpi=110)
    pyplot.close(figure)


def _share(judged: Judged) -> float:
    if judged.check.comparison == "<=":
        return judged.value / judged.check.limit
    return judged.check.limit / judged.value
