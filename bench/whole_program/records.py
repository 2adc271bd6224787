"""Keeps the record of one run in a file of its own: when and on what it ran, how it was run, and
every target with the medians it was judged from and its verdict. The history of the runs is these
files (bench/results/ for full runs), not the pages of docs/."""

from __future__ import annotations

import datetime
import os

# The processor features that decide which level of the shift the program runs.
VECTOR_FLAGS = ("avx2", "avx512f", "avx512bw", "avx512vl", "avx512vbmi", "avx512_vbmi2")


def file_name(started: datetime.datetime, commit: str) -> str:
    """Named by the time the run started (UTC) and the commit measured, so that two runs of one
    build on one day keep a file each and the names sort by time."""
    return f"{started:%Y-%m-%dT%H%MZ}-{commit.replace(' ', '-')}.md"


def machine_details() -> str:
    """The vector features and the memory of this machine, as far as Linux tells them."""
    details = []
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as info:
            flags = next((line.split(":", 1)[1].split() for line in info if line.startswith("flags")), [])
        details.append("vector features: " + (", ".join(f for f in VECTOR_FLAGS if f in flags) or "none of "
                                              + ", ".join(VECTOR_FLAGS)))
    except OSError:
        pass
    try:
        with open("/proc/meminfo", encoding="ascii") as info:
            kib = next((int(line.split()[1]) for line in info if line.startswith("MemTotal:")), 0)
        if kib:
            details.append(f"memory {kib / 2**20:.1f} GiB")
    except (OSError, ValueError):
        pass
    return "; ".join(details)


def record(started: datetime.datetime, seconds: float, commit: str, machine: str, command: str, method: str,
           table: str, outcome: str, errors: list[str]) -> str:
    """The text of the file: a heading, the setup, every target, and the outcome."""
    setup = [
        f"started: {started:%Y-%m-%d %H:%M} UTC; the run took {seconds:.0f} s",
        f"program: the source tree at {commit}",
        f"machine: {machine}" + (f"; {details}" if (details := machine_details()) else ""),
        f"command: `{command}`",
        f"method: {method}",
        f"outcome: {outcome}",
    ]
    lines = [f"# Benchmark run of {commit}, {started:%Y-%m-%d %H:%M} UTC", ""]
    lines += [f"- {item}" for item in setup]
    lines += ["", table, ""]
    lines += [f"WRONG ({errors.count(error)}x): {error}" for error in dict.fromkeys(errors)]
    return "\n".join(lines).rstrip("\n") + "\n"


def write(directory: str, name: str, text: str) -> str:
    """Writes the record as `name` in `directory` (made if missing) and returns its path. An existing
    record is never overwritten."""
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, name)
    with open(path, "x", encoding="utf-8") as file:
        file.write(text)
    return path
