#!/usr/bin/env python3
"""Drives the interactive menu in a real terminal (a tmux pane) and reads the screen.

The program runs on a console of its own, so its input is read through the
console and its output drawn there, not piped. Each answer is typed only after
its prompt has appeared on the screen. At the end the whole screen must show
the dialogue exactly, and the program must have ended with status 0.

Usage: console_dialogue.py --exe PATH [--wrapper "wine"] [--timeout SECONDS]
"""

import argparse
import os
import shlex
import signal
import subprocess
import sys
import tempfile
import time

RESULT = "".join(chr(ord(c) + 3) for c in "你好")

# Each answer, and the prompt that must be shown before the next one is typed.
ANSWERS = [
    ("加密", "请输入位移量: "),
    ("3", "请输入文本: "),
    ("你好", "请输入命令: "),
    # The Enter key ends the line and is no part of the text: a carriage return kept in it would be
    # encoded as one more token, "1101".
    ("兼容加密", "请输入位移量: "),
    ("0", "请输入方向（+ 或 -）: "),
    ("+", "请输入文本: "),
    ("A", "请输入命令: "),
]

# What the pane shows after the whole dialogue; tmux drops the blanks at the end of each line.
EXPECTED_SCREEN = [
    "欢迎使用ZEP加密程序[v0.5.0]。",
    "",
    "可用命令: 加密, 解密, 兼容加密, 兼容解密, 退出",
    "",
    "请输入命令: 加密",
    "请输入位移量: 3",
    "请输入文本: 你好",
    f"结果: {RESULT}",
    "",
    "请输入命令: 兼容加密",
    "请输入位移量: 0",
    "请输入方向（+ 或 -）: +",
    "请输入文本: A",
    "结果: 1000001",
    "",
    "请输入命令: exit",
    "已退出。",
]


class Failure(Exception):
    pass


class Pane:
    def __init__(self, command, timeout):
        self.timeout = timeout
        self.socket = f"zep-dialogue-{os.getpid()}"
        # The pane stays after the program ends, so that its exit status can be read.
        self.config = tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False)
        self.config.write("set-option -g remain-on-exit on\n")
        self.config.close()
        self.tmux("new-session", "-d", "-s", "dialogue", "-x", "100", "-y", "30", command)

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-u", "-L", self.socket, "-f", self.config.name, *args],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if result.returncode != 0:
            raise Failure(f"tmux {args[0]} failed: {result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode("utf-8")

    def screen(self):
        """Everything the pane has shown, from the first line of its history, without the note that
        tmux adds below it once the program has ended."""
        lines = self.tmux("capture-pane", "-p", "-S", "-", "-t", "dialogue").split("\n")
        lines = [line for line in lines if not line.startswith("Pane is dead")]
        while lines and lines[-1] == "":
            lines.pop()
        return lines

    def wait_for(self, what, done):
        deadline = time.monotonic() + self.timeout
        while True:
            lines = self.screen()
            if done(lines):
                return lines
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for {what}; the screen shows:\n" + "\n".join(lines))
            time.sleep(0.1)

    def wait_for_last_line(self, line):
        # capture-pane drops the blank after the colon of a prompt.
        return self.wait_for(repr(line), lambda lines: bool(lines) and lines[-1] == line.rstrip())

    def type_line(self, text):
        self.tmux("send-keys", "-t", "dialogue", "-l", text)
        self.tmux("send-keys", "-t", "dialogue", "Enter")

    def ending(self):
        """"status/signal" once the program has ended; "/" while it runs."""
        return self.tmux("display-message", "-p", "-t", "dialogue", "#{pane_dead_status}/#{pane_dead_signal}").strip()

    def exit_status(self):
        # tmux may see the terminal close a moment before it learns how the program ended. Under
        # load it can also miss the SIGCHLD of the program's end altogether and leave the program a
        # zombie for good (seen once in about thirty runs with both processors busy); another
        # SIGCHLD makes it reap its children again, and does nothing while the program runs.
        server = int(self.tmux("display-message", "-p", "#{pid}").strip())

        def ended(_):
            if self.ending() != "/":
                return True
            os.kill(server, signal.SIGCHLD)
            return False

        self.wait_for("the end of the program", ended)
        status, ending_signal = self.ending().split("/")
        if ending_signal:
            raise Failure(f"the program was ended by signal {ending_signal}")
        return int(status)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        os.unlink(self.config.name)


def run_dialogue(pane):
    pane.wait_for_last_line("请输入命令: ")
    for answer, next_prompt in ANSWERS:
        pane.type_line(answer)
        pane.wait_for_last_line(next_prompt)
    pane.type_line("exit")
    status = pane.exit_status()
    screen = pane.screen()
    if screen != EXPECTED_SCREEN:
        raise Failure("the screen differs:\n  expected: " + "\n            ".join(map(repr, EXPECTED_SCREEN)) +
                      "\n  shown:    " + "\n            ".join(map(repr, screen)))
    if status != 0:
        raise Failure(f"exit status {status}, expected 0")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wrapper", default="", help='command to run the program through, e.g. "wine"')
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds to wait for each screen")
    opts = parser.parse_args()

    command = shlex.split(opts.wrapper) + [os.path.abspath(opts.exe)]
    pane = Pane(" ".join(shlex.quote(part) for part in ["env", "LANG=C.UTF-8", *command]), opts.timeout)
    try:
        run_dialogue(pane)
    except Failure as failure:
        print(f"FAIL console dialogue: {failure}")
        print("0 passed, 1 failed")
        return 1
    finally:
        pane.close()
    print(f"ok   console dialogue: 加密 3 你好 gives {RESULT}; 兼容加密 0 + A gives 1000001; exit gives status 0")
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
