"""Runs one program with standard input from a file and standard output to a file, and measures
its wall time and peak resident memory."""

from __future__ import annotations

import dataclasses
import os
import time


# GNU time reports the peak memory of the one program it starts. The peak cannot be read off a
# process that this script starts itself: the child's peak includes this script's own memory,
# which it shares or copies until it runs the program.
TIME = "/usr/bin/time"


@dataclasses.dataclass(frozen=True)
class Run:
    seconds: float
    peak_rss_bytes: int | None  # largest resident set of the program, or of any child it waited for
    status: int  # exit status, or -signal


def run(argv: list[str], stdin_path: str, stdout_path: str, rss_path: str | None) -> Run:
    """Starts `argv` (looked up on PATH) and waits for it. With `rss_path` it runs under GNU time,
    which writes the peak memory there; without, it is started directly. The clock runs from just
    before the start to the end of the wait, and so includes starting the process (and GNU time)."""
    if os.path.exists(stdout_path):
        os.unlink(stdout_path)  # dropping a large old output is not part of the next run
    if rss_path is not None:
        argv = [TIME, "--format=%M", f"--output={rss_path}", "--", *argv]
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, stdin_path, os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
    ]
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, wait_status, _ = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    status = os.waitstatus_to_exitcode(wait_status)
    peak = None
    if rss_path is not None:
        with open(rss_path, encoding="ascii") as reported:
            lines = reported.read().split()
        # GNU time writes "Command exited with non-zero status N" before the figure.
        peak = int(lines[-1]) * 1024
    return Run(seconds, peak, status)


def same_file(path: str, expected: bytes) -> bool:
    if os.path.getsize(path) != len(expected):
        return False
    with open(path, "rb") as produced:
        return produced.read() == expected
