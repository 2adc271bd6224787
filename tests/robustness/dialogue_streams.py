"""Inputs for the large-input runs, and the exact output that the rules call for with each.

Each maker returns a Stream: the bytes for standard input, and the bytes expected on standard
output, each as an iterable of chunks, so that neither has to be held in memory whole.
"""

import os
import sys
from dataclasses import dataclass
from typing import Callable, Iterable

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
import dialogue_model as model  # noqa: E402
from dialogue_model import (BAD_DIRECTION, BAD_SHIFT, BANNER, COMMAND_PROMPT, DIRECTION_PROMPT,  # noqa: E402
                            EMPTY_COMMAND, EXITED, RESULT, SHIFT_PROMPT, TEXT_PROMPT, TOKENS_PROMPT,
                            UNKNOWN_COMMAND)

CHUNK = 1 << 20


@dataclass
class Stream:
    input: Callable[[], Iterable[bytes]]
    output: Callable[[], Iterable[bytes]]
    line_bytes: int  # length of the longest input line


def repeated(block: bytes, total: int, tail: bytes = b"") -> Iterable[bytes]:
    """`block` repeated to `total` bytes (a whole number of blocks), in large chunks, then `tail`."""
    assert total % len(block) == 0
    chunk = block * max(1, CHUNK // len(block))
    left = total
    while left >= len(chunk):
        yield chunk
        left -= len(chunk)
    if left:
        yield block * (left // len(block))
    yield tail


def chain(*parts):
    for part in parts:
        if isinstance(part, bytes):
            yield part
        else:
            yield from part


def menu_text_line(size: int) -> Stream:
    """Encrypt with shift 1 one text line of `size` bytes: ASCII, Cyrillic, CJK and emoji."""
    block_text = "Hello, world! Привет, мир. 你好，世界。🙂 "
    block = block_text.encode()
    moved = model.shift_text(block, 1)
    whole = size // len(block) * len(block)
    pad = size - whole
    return Stream(
        input=lambda: chain("加密\n1\n".encode(), repeated(block, whole, b"a" * pad), b"\nexit\n"),
        output=lambda: chain(BANNER, COMMAND_PROMPT, SHIFT_PROMPT, TEXT_PROMPT, RESULT,
                             repeated(moved, len(moved) * (whole // len(block)), b"b" * pad),
                             b"\n", COMMAND_PROMPT, EXITED),
        line_bytes=size)


def token_line(count: int) -> Stream:
    """Legacy-decrypt with shift 0 one line of `count` tokens; every byte value occurs."""
    values = bytes((i * 37 + 11) % 256 for i in range(256))
    # Every eighth token carries leading zeros; the separators vary between blank and tab.
    words = [format(v, "08b") if i % 8 == 0 else format(v, "b") for i, v in enumerate(values)]
    block = "".join(w + ("\t" if i % 16 == 15 else " ") for i, w in enumerate(words)).encode()
    whole, rest = divmod(count, 256)
    tail = "".join(w + " " for w in words[:rest]).encode()
    return Stream(
        input=lambda: chain("兼容解密\n0\n+\n".encode(), repeated(block, len(block) * whole, tail), b"\nexit\n"),
        output=lambda: chain(BANNER, COMMAND_PROMPT, SHIFT_PROMPT, DIRECTION_PROMPT, TOKENS_PROMPT, RESULT,
                             repeated(values, 256 * whole, values[:rest]), b"\n", COMMAND_PROMPT, EXITED),
        line_bytes=len(block) * whole + len(tail))


def byte_line(count: int) -> Stream:
    """Legacy-encrypt with shift 1 and "+" one line of `count` bytes (all values but 0x0A, 0xFF)."""
    values = bytes(b for b in range(255) if b != 0x0A)
    whole, rest = divmod(count, len(values))
    written = model.legacy_encode(values, 1)

    def tokens():
        # Single blanks between all tokens, none after the last.
        if whole:
            yield written
            yield from repeated(b" " + written, (len(written) + 1) * (whole - 1))
        if rest:
            yield (b" " if whole else b"") + model.legacy_encode(values[:rest], 1)

    return Stream(
        input=lambda: chain("兼容加密\n1\n+\n".encode(), repeated(values, len(values) * whole, values[:rest]),
                            b"\nexit\n"),
        output=lambda: chain(BANNER, COMMAND_PROMPT, SHIFT_PROMPT, DIRECTION_PROMPT, TEXT_PROMPT, RESULT, tokens(), b"\n", COMMAND_PROMPT, EXITED),
        line_bytes=count)


def _refused(typed: str, *written: bytes) -> tuple[bytes, bytes]:
    return typed.encode(), COMMAND_PROMPT + b"".join(written) + b"\n"


# One command each: what the user types, and everything the menu writes for it from the command
# prompt on.
COMMANDS = [
    model.menu_exchange("加密", 3, "+", b"Hello"),
    model.menu_exchange("解密", 3, "+", b"Khoor"),
    model.menu_exchange("兼容加密", 1, "+", b"Hi"),
    model.menu_exchange("兼容解密", 3, "+", b"1001011 1101000"),
    _refused("\n", EMPTY_COMMAND),
    _refused("Exit\n", UNKNOWN_COMMAND),
    _refused("加密\nabc\n", SHIFT_PROMPT, BAD_SHIFT),
    _refused("兼容解密\n1\n*\n", SHIFT_PROMPT, DIRECTION_PROMPT, BAD_DIRECTION),
    model.menu_exchange("解密", 66, "+", b"A"),
    # Blanks around the command and the shift are trimmed; the text keeps its carriage return.
    (" encrypt \r\n 1 \r\n a\r\n".encode(), model.menu_exchange("encrypt", 1, "+", b" a\r")[1]),
]


def dialogue(count: int) -> Stream:
    """`count` commands in one run, cycling through COMMANDS, then "exit"."""
    typed = b"".join(c for c, _ in COMMANDS)
    answered = b"".join(a for _, a in COMMANDS)
    whole, rest = divmod(count, len(COMMANDS))
    typed_rest = b"".join(c for c, _ in COMMANDS[:rest])
    answered_rest = b"".join(a for _, a in COMMANDS[:rest])
    return Stream(
        input=lambda: chain(repeated(typed, len(typed) * whole, typed_rest), b"exit\n"),
        output=lambda: chain(BANNER, repeated(answered, len(answered) * whole, answered_rest), COMMAND_PROMPT, EXITED),
        line_bytes=max(len(line) for c, _ in COMMANDS for line in c.split(b"\n")))
