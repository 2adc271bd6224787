"""Runs one program with standard input from a file, or from `cat` of that file through a pipe, and
standard output to a file; measures its wall time and peak resident memory, and compares what it
wrote with what was expected."""

from __future__ import annotations

import dataclasses
import os
import signal
import time

# GNU time reports the peak memory of the one program it starts. The peak cannot be read off a
# process that this script starts itself: the child's peak includes this script's own memory,
# which it shares or copies until it runs the program.
TIME = "/usr/bin/time"
CHUNK = 16 << 20
# Python ignores SIGPIPE, and a started program would inherit that; a shell's children do not.
DEFAULT_SIGNALS = (signal.SIGPIPE,)

# What a program must write: its exact bytes as a sequence of parts, or the name of a file that
# holds them.
Expected = tuple[bytes, ...] | str


@dataclasses.dataclass(frozen=True)
class Run:
    seconds: float
    peak_rss_bytes: int | None  # largest resident set of the program, or of any child it waited for
    status: int  # exit status, or -signal
    feeder_status: int = 0  # exit status of `cat` when fed through a pipe


def run(argv: list[str], stdin_path: str, stdout_path: str, rss_path: str | None, pipe: bool = False,
        writes: str | None = None) -> Run:
    """Starts `argv` (looked up on PATH) and waits for it. With `pipe`, `cat stdin_path` is started
    first and feeds the program through a pipe. With `rss_path` the program runs under GNU time,
    which writes the peak memory there; without, it is started directly. The clock runs from just
    before the first start to the end of the last wait, and so includes starting the processes."""
    for old in (stdout_path, writes):
        if old is not None and os.path.exists(old):
            os.unlink(old)  # dropping a large old output is not part of the next run
    if rss_path is not None:
        argv = [TIME, "--format=%M", f"--output={rss_path}", "--", *argv]
    output = (os.POSIX_SPAWN_OPEN, 1, stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    start = time.perf_counter()
    if pipe:
        read_end, write_end = os.pipe()
        feeder = os.posix_spawnp("cat", ["cat", "--", stdin_path], os.environ, setsigdef=DEFAULT_SIGNALS, file_actions=[
            (os.POSIX_SPAWN_DUP2, write_end, 1), (os.POSIX_SPAWN_CLOSE, read_end), (os.POSIX_SPAWN_CLOSE, write_end)])
        pid = os.posix_spawnp(argv[0], argv, os.environ, setsigdef=DEFAULT_SIGNALS, file_actions=[
            (os.POSIX_SPAWN_DUP2, read_end, 0), (os.POSIX_SPAWN_CLOSE, read_end), (os.POSIX_SPAWN_CLOSE, write_end),
            output])
        os.close(read_end)
        os.close(write_end)
        _, wait_status, _ = os.wait4(pid, 0)
        _, feeder_wait_status, _ = os.wait4(feeder, 0)
        feeder_status = os.waitstatus_to_exitcode(feeder_wait_status)
    else:
        pid = os.posix_spawnp(argv[0], argv, os.environ, setsigdef=DEFAULT_SIGNALS,
                              file_actions=[(os.POSIX_SPAWN_OPEN, 0, stdin_path, os.O_RDONLY, 0), output])
        _, wait_status, _ = os.wait4(pid, 0)
        feeder_status = 0
    seconds = time.perf_counter() - start
    status = os.waitstatus_to_exitcode(wait_status)
    peak = None
    if rss_path is not None:
        with open(rss_path, encoding="ascii") as reported:
            lines = reported.read().split()
        # GNU time writes "Command exited with non-zero status N" before the figure.
        peak = int(lines[-1]) * 1024
    return Run(seconds, peak, status, feeder_status)


def _parts_of_file(path: str):
    with open(path, "rb") as file:
        while chunk := file.read(CHUNK):
            yield chunk


def same_output(path: str, expected: Expected) -> bool:
    """Whether the file at `path` holds exactly the expected bytes; read a piece at a time, so that
    outputs of a gigabyte are compared without holding them."""
    parts = _parts_of_file(expected) if isinstance(expected, str) else expected
    size = os.path.getsize(expected) if isinstance(expected, str) else sum(map(len, expected))
    if os.path.getsize(path) != size:
        return False
    with open(path, "rb") as produced:
        for part in parts:
            view = memoryview(part)
            for start in range(0, len(view), CHUNK):
                piece = view[start : start + CHUNK]
                if produced.read(len(piece)) != piece:
                    return False
    return True
