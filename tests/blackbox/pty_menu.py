#!/usr/bin/env python3
"""Runs the interactive menu on a pseudo-terminal, the way a person uses it.

Each answer is typed only after the prompt it answers has appeared on the
terminal, so a prompt that is not flushed before the program waits for input
makes the dialogue stall and the scenario fail on its timeout.

Usage: pty_menu.py --exe PATH [--wrapper "wine"] [--timeout SECONDS] [-v]
"""

import argparse
import os
import re
import select
import shlex
import signal
import subprocess
import sys
import termios
import time
import tty

BANNER = ("欢迎使用ZEP加密程序[v0.5.0]。\n"
          "\n"
          "可用命令: 加密, 解密, 兼容加密, 兼容解密, 退出\n").encode()
CMD = "请输入命令: ".encode()
SHIFT = "请输入位移量: ".encode()
DIR = "请输入方向（+ 或 -）: ".encode()
TEXT = "请输入文本: ".encode()
BIN = "请输入空格分隔的二进制内容: ".encode()

# Escape sequences a console layer may add (cursor moves, colours, titles).
ESCAPES = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07]*\x07|\x1b[@-Z\\-_]")


class Failure(Exception):
    pass


class Terminal:
    """The program on the slave side of a pty; this side reads the screen."""

    def __init__(self, argv, env, raw, timeout):
        self.master, slave = os.openpty()
        if raw:
            # No echo and no output translation: the screen holds exactly
            # the bytes the program wrote.
            tty.setraw(slave)
        else:
            attrs = termios.tcgetattr(slave)
            attrs[3] &= ~termios.ECHO  # keep line editing and EOF, drop echo
            termios.tcsetattr(slave, termios.TCSANOW, attrs)
        self.raw = raw
        self.timeout = timeout
        self.screen = b""
        self.seen = 0  # normalised screen up to here has been matched
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave,
                                     env=env, start_new_session=True, close_fds=True)
        os.close(slave)

    def normalised(self):
        text = ESCAPES.sub(b"", self.screen)
        return text.replace(b"\r\n", b"\n").replace(b"\r", b"")

    def _read_some(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return False
        ready, _, _ = select.select([self.master], [], [], min(remaining, 0.2))
        if ready:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # EIO: the slave side is closed
                chunk = b""
            if not chunk:
                return None
            self.screen += chunk
        return True

    def expect(self, wanted):
        """Wait until `wanted` appears after what was matched before."""
        deadline = time.monotonic() + self.timeout
        while True:
            screen = self.normalised()
            at = screen.find(wanted, self.seen)
            if at >= 0:
                self.seen = at + len(wanted)
                return
            state = self._read_some(deadline)
            if state is None or (state is False):
                tail = screen[self.seen:]
                why = "the program closed the terminal" if state is None else f"nothing within {self.timeout} s"
                raise Failure(f"waiting for {wanted.decode('utf-8', 'backslashreplace')!r}: {why}; "
                              f"unmatched screen: {tail.decode('utf-8', 'backslashreplace')!r}")

    def expect_quiet(self, seconds):
        """Nothing new may appear for a while (the program waits for input)."""
        deadline = time.monotonic() + seconds
        while self._read_some(deadline):
            pass
        extra = self.normalised()[self.seen:]
        if extra:
            raise Failure(f"unexpected output while waiting for input: {extra!r}")

    def type(self, data):
        os.write(self.master, data)

    def finish(self):
        """Wait for the exit and drain what is left on the screen."""
        deadline = time.monotonic() + self.timeout
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                raise Failure(f"the program did not exit within {self.timeout} s")
            self._read_some(min(deadline, time.monotonic() + 0.2))
        end = time.monotonic() + 1.0
        while self._read_some(end):
            pass
        return self.proc.returncode

    def close(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except OSError:
                pass
            self.proc.wait()
        os.close(self.master)


def dialogue_to_exit(term, exact):
    """Encrypt, a legacy decrypt and a refused shift, then "exit"."""
    steps = [
        (BANNER + b"\n" + CMD, b"\xe5\x8a\xa0\xe5\xaf\x86\n"),        # 加密
        (SHIFT, b"3\n"),
        (TEXT, b"Hello\n"),
        ("结果: Khoor\n".encode() + b"\n" + CMD, "兼容解密\n".encode()),
        (SHIFT, b" 3 \n"),
        (DIR, b"+\n"),
        (BIN, b"1001011 1101000\n"),
        ("结果: He\n".encode() + b"\n" + CMD, "兼容加密\n".encode()),
        (SHIFT, b"abc\n"),
        ("位移量必须是合法整数。\n".encode() + b"\n" + CMD, b"exit\n"),
    ]
    expected = b""
    for prompt, answer in steps:
        term.expect(prompt)
        term.expect_quiet(0.05)
        expected += prompt
        term.type(answer)
    term.expect("已退出。\n".encode())
    expected += "已退出。\n".encode()
    status = term.finish()
    if status != 0:
        raise Failure(f"exit status {status}, expected 0")
    if exact and term.screen != expected:
        raise Failure(f"screen differs from the transcript:\n  expected {expected!r}\n  actual   {term.screen!r}")


def dialogue_to_end_of_input(term, exact):
    """One legacy encryption, then end of input (^D) at the command prompt: the program ends the
    prompt's line, so that the shell's prompt starts on a fresh one, and writes nothing else."""
    term.expect(BANNER + b"\n" + CMD)
    term.type("兼容加密\n".encode())
    term.expect(SHIFT)
    term.type(b"1\n")
    term.expect(DIR)
    term.type(b"-\n")
    term.expect(TEXT)
    term.type(b"Hi\n")
    term.expect("结果: 1000111 1101000\n".encode() + b"\n" + CMD)
    term.expect_quiet(0.05)
    term.type(b"\x04")  # the terminal's end-of-file key (VEOF), ^D
    status = term.finish()
    if status != 1:
        raise Failure(f"exit status {status}, expected 1")
    rest = term.normalised()[term.seen:]
    if rest != b"\n":
        raise Failure(f"output after end of input: {rest!r}, expected one line feed")


SCENARIOS = [
    ("pty_dialogue_to_exit_raw", dialogue_to_exit, True),
    ("pty_dialogue_to_end_of_input_canonical", dialogue_to_end_of_input, False),
]


def main():
    parser = argparse.ArgumentParser(description="menu dialogue on a pseudo-terminal")
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wrapper", default="")
    parser.add_argument("--timeout", type=float, default=20.0, help="seconds to wait for each prompt")
    parser.add_argument("-k", dest="keyword", default="")
    parser.add_argument("-v", dest="verbose", action="store_true")
    opts = parser.parse_args()

    wrapper = shlex.split(opts.wrapper) if opts.wrapper else []
    argv = wrapper + [os.path.abspath(opts.exe) if os.path.exists(opts.exe) else opts.exe]
    env = dict(os.environ)
    if wrapper:
        env["LANG"] = "C.UTF-8"
        env.setdefault("WINEDEBUG", "-all")

    passed = failed = 0
    for name, scenario, raw in SCENARIOS:
        if opts.keyword and opts.keyword not in name:
            continue
        term = Terminal(argv, env, raw, opts.timeout)
        try:
            # A console layer in between may rewrite the screen, so the
            # byte-exact transcript is asserted only for a direct run.
            scenario(term, exact=raw and not wrapper)
        except Failure as exc:
            failed += 1
            print(f"FAIL {name}\n  {exc}")
        else:
            passed += 1
            if opts.verbose:
                print(f"ok   {name}")
        finally:
            term.close()
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
