#!/usr/bin/env python3
"""The reader of main.exe's redirected output leaves: `main.exe < dialogue | head -c 10` under Wine.
A write to a pipe whose reader has gone fails with ERROR_NO_DATA or ERROR_BROKEN_PIPE, which the C
runtime calls EINVAL; the program must end quietly with status 1, as on Linux.

Usage: reader_gone.py --exe PATH [--wrapper "wine"]
"""

import argparse
import os
import shlex
import subprocess
import sys
import tempfile

LINE = "加密\n3\nhello\n".encode()


def case(command, dialogue_size, reader_bytes):
    with tempfile.TemporaryFile() as dialogue:
        dialogue.write(LINE * (dialogue_size // len(LINE)))
        dialogue.seek(0)
        proc = subprocess.Popen(command, stdin=dialogue, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        got = os.read(proc.stdout.fileno(), reader_bytes)
        proc.stdout.close()
        try:
            err = proc.stderr.read()
            status = proc.wait(timeout=120)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            return f"still running after 120 s"
    if len(got) == 0:
        return "the reader got nothing"
    if (status, err) != (1, b""):
        return f"status {status}, standard error {err[:200]!r}"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wrapper", default="", help='command to run the program through, e.g. "wine"')
    opts = parser.parse_args()
    command = shlex.split(opts.wrapper) + [os.path.abspath(opts.exe)]
    passed = failed = 0
    for size, reader_bytes in ((20 << 20, 10), (1 << 20, 1)):
        name = f"reader leaves: main.exe < a {size >> 20} MiB dialogue | head -c {reader_bytes}"
        problem = case(command, size, reader_bytes)
        if problem:
            failed += 1
            print(f"FAIL {name}: {problem}")
        else:
            passed += 1
            print(f"ok   {name}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
