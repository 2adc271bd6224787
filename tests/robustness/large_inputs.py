#!/usr/bin/env python3
"""Large and hostile input, measured: every run must give exactly the output and exit status
that the rules call for, within a bound on its peak resident memory.

  large_inputs.py --exe PATH [--scale full|ci]

full: a 1 GiB text line, 10 million tokens, 1 million dialogue commands; ci: the same runs at
64 MiB, 1 million and 100,000. The menu runs take standard input from a pipe and again from a
regular file. Peak memory is measured with /usr/bin/time -v; the bound is 1.5 times the longest
input line, and never below a floor of 16 MiB for the process, from a pipe and from a file alike.
"""

import argparse
import hashlib
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # leave no cache files in the source tree
import dialogue_streams as streams  # noqa: E402

SCALES = {
    "full": {"line": 1 << 30, "tokens": 10_000_000, "commands": 1_000_000},
    "ci": {"line": 64 << 20, "tokens": 1_000_000, "commands": 100_000},
}
ARGUMENT_BYTES = 128 * 1024 - 1  # the longest single argument Linux passes (128 KiB with its NUL)
FLOOR_KIB = 16 * 1024
TIME = "/usr/bin/time"


class Outcome:
    def __init__(self):
        self.status = None
        self.signal = None
        self.seconds = 0.0
        self.rss_kib = None
        self.stdout_sha = None
        self.stdout_head = b""
        self.stderr = b""


def feed(pipe, chunks):
    try:
        for chunk in chunks:
            pipe.write(chunk)
    except BrokenPipeError:
        pass
    finally:
        try:
            pipe.close()
        except BrokenPipeError:
            pass


def run(argv, stdin_chunks=None, stdout="hash", measure=True, stdin_file=None):
    """Runs the program with standard input from a pipe fed with `stdin_chunks`, or from the
    regular file `stdin_file`. stdout: "hash" (read all, keep a digest), "early" (read 100 bytes,
    then close the pipe), "closed" (no descriptor 1 at all) or "full" (/dev/full)."""
    outcome = Outcome()
    report = tempfile.NamedTemporaryFile(prefix="rss-", delete=False)
    report.close()
    command = ([TIME, "-v", "-o", report.name] if measure else []) + argv
    targets = {"hash": subprocess.PIPE, "early": subprocess.PIPE, "closed": None, "full": open("/dev/full", "wb")}
    # With descriptor 1 closed, time's own report file could take its place, so that run is not measured.
    assert not (measure and stdout == "closed")
    started = time.monotonic()
    stdin = open(stdin_file, "rb") if stdin_file else subprocess.PIPE if stdin_chunks else subprocess.DEVNULL
    proc = subprocess.Popen(command, stdin=stdin,
                            stdout=targets[stdout], stderr=subprocess.PIPE,
                            preexec_fn=(lambda: os.close(1)) if stdout == "closed" else None)
    threads = [threading.Thread(target=lambda: setattr(outcome, "stderr", proc.stderr.read()))]
    if stdin_chunks:
        threads.append(threading.Thread(target=feed, args=(proc.stdin, stdin_chunks)))
    for thread in threads:
        thread.start()
    if stdout == "hash":
        digest = hashlib.sha256()
        first = True
        while chunk := proc.stdout.read(1 << 20):
            if first:
                outcome.stdout_head, first = chunk[:100], False
            digest.update(chunk)
        outcome.stdout_sha = digest.hexdigest()
    elif stdout == "early":
        outcome.stdout_head = proc.stdout.read(100)
        proc.stdout.close()
    proc.wait()
    for thread in threads:
        thread.join()
    outcome.seconds = time.monotonic() - started
    if stdin_file:
        stdin.close()
    if stdout == "full":
        targets["full"].close()
    outcome.status = proc.returncode
    if measure:
        with open(report.name, encoding="utf-8", errors="replace") as fh:
            for line in fh:
                line = line.strip()
                if line.startswith("Maximum resident set size (kbytes):"):
                    outcome.rss_kib = int(line.rsplit(":", 1)[1])
                elif line.startswith("Exit status:"):
                    outcome.status = int(line.rsplit(":", 1)[1])
                elif line.startswith("Command terminated by signal"):
                    outcome.signal = int(line.rsplit(" ", 1)[1])
    elif outcome.status < 0:
        outcome.signal = -outcome.status
    os.unlink(report.name)
    return outcome


def sha256_of(chunks):
    digest = hashlib.sha256()
    for chunk in chunks:
        digest.update(chunk)
    return digest.hexdigest()


def first_bytes(chunks, count):
    head = b""
    for chunk in chunks:
        head += chunk[:count - len(head)]
        if len(head) >= count:
            break
    return head


class Report:
    def __init__(self):
        self.rows = []
        self.failed = 0

    def add(self, name, outcome, problems, bound_kib=None):
        self.failed += bool(problems)
        rss = f"{outcome.rss_kib / 1024:,.1f} MiB" if outcome.rss_kib is not None else "-"
        bound = f"{bound_kib / 1024:,.1f} MiB" if bound_kib is not None else "-"
        verdict = "ok" if not problems else "FAILED: " + "; ".join(problems)
        row = (name, f"{outcome.seconds:.2f} s", rss, bound, str(outcome.status), verdict)
        self.rows.append(row)
        print(" | ".join(row), flush=True)


def check(outcome, status, sha=None, bound_kib=None, stderr=b"", head=None):
    problems = []
    if outcome.signal is not None:
        problems.append(f"ended by signal {outcome.signal}")
    if outcome.status != status:
        problems.append(f"exit status {outcome.status}, expected {status}")
    if sha is not None and outcome.stdout_sha != sha:
        problems.append("standard output differs from the expected bytes")
    if head is not None and outcome.stdout_head != head:
        problems.append(f"first output bytes {outcome.stdout_head[:40]!r} differ")
    if outcome.stderr != stderr:
        problems.append(f"standard error {outcome.stderr[:200]!r}")
    if bound_kib is not None and (outcome.rss_kib is None or outcome.rss_kib > bound_kib):
        problems.append(f"peak RSS {outcome.rss_kib} KiB above {bound_kib} KiB")
    return problems


def bound_for(line_bytes):
    return max(FLOOR_KIB, int(line_bytes * 1.5) // 1024)


def write_file(path, chunks):
    with open(path, "wb") as fh:
        for chunk in chunks:
            fh.write(chunk)


def menu_runs(exe, sizes, report):
    cases = [
        (f"menu: Encrypt one text line of {sizes['line']:,} bytes", streams.menu_text_line(sizes["line"])),
        (f"menu: LegacyDecrypt one line of {sizes['tokens']:,} tokens", streams.token_line(sizes["tokens"])),
        (f"menu: LegacyEncrypt one line of {sizes['tokens']:,} bytes", streams.byte_line(sizes["tokens"])),
        (f"menu: {sizes['commands']:,} commands in one run", streams.dialogue(sizes["commands"])),
    ]
    for name, stream in cases:
        bound = bound_for(stream.line_bytes)
        expected = sha256_of(stream.output())
        outcome = run([exe], stream.input())
        report.add(name, outcome, check(outcome, 0, expected, bound), bound)
        # The same input as a regular file, read like any other input: the same bound holds,
        # whatever the size of the file.
        with tempfile.TemporaryDirectory(prefix="large-input-") as scratch:
            path = os.path.join(scratch, "stdin")
            write_file(path, stream.input())
            outcome = run([exe], stdin_file=path)
            report.add(name + ", from a file", outcome, check(outcome, 0, expected, bound), bound)


def argument_runs(exe, report):
    unit = "Hello, 世界! "
    data = unit * (ARGUMENT_BYTES // len(unit.encode()))
    data += "a" * (ARGUMENT_BYTES - len(data.encode()))
    expected = streams.model.shift_text(data.encode(), 1) + b"\n"
    outcome = run([exe, "--mode", "encrypt", "--shift", "1", "--text", data])
    report.add(f"command line: Encrypt a {ARGUMENT_BYTES:,}-byte argument", outcome,
               check(outcome, 0, hashlib.sha256(expected).hexdigest(), FLOOR_KIB), FLOOR_KIB)

    values = bytes(i % 256 for i in range(ARGUMENT_BYTES // 9))
    tokens = " ".join(format(v, "08b") for v in values)
    outcome = run([exe, "--mode", "legacy-decrypt", "--shift", "0", "--direction", "+", "--input", tokens])
    report.add(f"command line: LegacyDecrypt a {len(tokens):,}-byte token argument", outcome,
               check(outcome, 0, hashlib.sha256(values + b"\n").hexdigest(), FLOOR_KIB), FLOOR_KIB)

    outcome = run([exe, "--mode", "encrypt", "--shift", "3", "--text", data, "--bogus"])
    report.add("command line: unknown argument after a 128 KiB text", outcome,
               check(outcome, 1, stderr="参数错误: 未知参数: --bogus\n".encode()))


def closed_output_runs(exe, sizes, report):
    """Output that cannot be written ends the run at once with status 1: quietly when the reader
    has gone, with one line on standard error otherwise. No signal ends it."""
    line = streams.menu_text_line(min(sizes["line"], 64 << 20))
    outcome = run([exe], line.input(), stdout="early")
    report.add("menu: reader leaves after 100 bytes of a large result", outcome,
               check(outcome, 1, head=first_bytes(line.output(), 100)))

    text = "x" * ARGUMENT_BYTES
    outcome = run([exe, "--mode", "encrypt", "--shift", "1", "--text", text], stdout="early")
    report.add("command line: reader leaves after 100 bytes", outcome, check(outcome, 1, head=b"y" * 100))

    small = streams.dialogue(1000)
    for target, reason in (("closed", "未打开"), ("full", "设备上没有空间")):
        what = "standard output closed" if target == "closed" else "standard output is /dev/full"
        failed = f"无法写入标准输出: {reason}。\n".encode()
        outcome = run([exe], small.input(), stdout=target, measure=False)
        report.add(f"menu: {what}, ends on exit", outcome, check(outcome, 1, stderr=failed))
        outcome = run([exe], [b"\xe5\x8a\xa0\xe5\xaf\x86\n3\nHello\n"], stdout=target, measure=False)
        report.add(f"menu: {what}, input ends", outcome, check(outcome, 1, stderr=failed))
        outcome = run([exe, "--mode", "encrypt", "--shift", "3", "--text", "Hello"], stdout=target, measure=False)
        report.add(f"command line: {what}, success", outcome, check(outcome, 1, stderr=failed))
        outcome = run([exe, "--mode", "encrypt", "--shift", "x", "--text", "Hello"], stdout=target, measure=False)
        report.add(f"command line: {what}, argument error", outcome,
                   check(outcome, 1, stderr="参数错误: --shift 必须是合法整数。\n".encode() + failed))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="the program")
    parser.add_argument("--scale", choices=sorted(SCALES), default="full")
    opts = parser.parse_args()
    exe = os.path.abspath(opts.exe)
    if not os.access(TIME, os.X_OK):
        print(f"{TIME} is needed (Debian package 'time')", file=sys.stderr)
        return 2

    report = Report()
    print("run | wall time | peak RSS | RSS bound | exit status | result")
    menu_runs(exe, SCALES[opts.scale], report)
    argument_runs(exe, report)
    closed_output_runs(exe, SCALES[opts.scale], report)
    print(f"{len(report.rows) - report.failed} passed, {report.failed} failed")
    return 1 if report.failed else 0


if __name__ == "__main__":
    sys.exit(main())
