"""Inputs for the large-input runs, and the exact output that the rules call for with each.

Each maker returns a Stream: the bytes for standard input, and the bytes expected on standard
output, each as an iterable of chunks, so that neither has to be held in memory whole.
"""

from dataclasses import dataclass
from typing import Callable, Iterable

BANNER = "欢迎使用ZEP加密程序[v0.5.0]。\n\n可用命令: 加密, 解密, 兼容加密, 兼容解密, 退出\n".encode()
COMMAND = "\n请输入命令: ".encode()
SHIFT = "请输入位移量: ".encode()
DIRECTION = "请输入方向（+ 或 -）: ".encode()
TEXT = "请输入文本: ".encode()
TOKENS = "请输入空格分隔的二进制内容: ".encode()
RESULT = "结果: ".encode()
EXIT = "已退出。\n".encode()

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


def shift_text(text: str, amount: int) -> bytes:
    return "".join(chr(ord(c) + amount) for c in text).encode()


def tokens_of(data: bytes, move: int) -> bytes:
    """The written legacy form of each byte moved by `move`."""
    return " ".join(format(b + move, "b") for b in data).encode()


def menu_text_line(size: int) -> Stream:
    """Encrypt with shift 1 one text line of `size` bytes: ASCII, Cyrillic, CJK and emoji."""
    block_text = "Hello, world! Привет, мир. 你好，世界。🙂 "
    block = block_text.encode()
    whole = size // len(block) * len(block)
    pad = size - whole
    return Stream(
        input=lambda: chain("加密\n1\n".encode(), repeated(block, whole, b"a" * pad), b"\nexit\n"),
        output=lambda: chain(BANNER, COMMAND, SHIFT, TEXT, RESULT,
                             repeated(shift_text(block_text, 1), len(shift_text(block_text, 1)) * (whole // len(block)),
                                      b"b" * pad),
                             b"\n", COMMAND, EXIT),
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
        output=lambda: chain(BANNER, COMMAND, SHIFT, DIRECTION, TOKENS, RESULT,
                             repeated(values, 256 * whole, values[:rest]), b"\n", COMMAND, EXIT),
        line_bytes=len(block) * whole + len(tail))


def byte_line(count: int) -> Stream:
    """Legacy-encrypt with shift 1 and "+" one line of `count` bytes (all values but 0x0A, 0xFF)."""
    values = bytes(b for b in range(255) if b != 0x0A)
    whole, rest = divmod(count, len(values))
    written = tokens_of(values, 1)

    def tokens():
        # Single blanks between all tokens, none after the last.
        if whole:
            yield written
            yield from repeated(b" " + written, (len(written) + 1) * (whole - 1))
        if rest:
            yield (b" " if whole else b"") + tokens_of(values[:rest], 1)

    return Stream(
        input=lambda: chain("兼容加密\n1\n+\n".encode(), repeated(values, len(values) * whole, values[:rest]),
                            b"\nexit\n"),
        output=lambda: chain(BANNER, COMMAND, SHIFT, DIRECTION, TEXT, RESULT, tokens(), b"\n", COMMAND, EXIT),
        line_bytes=count)


# One command each: what the user types, and what the menu writes after the command prompt.
COMMANDS = [
    ("加密\n3\nHello\n", "请输入位移量: 请输入文本: 结果: Khoor\n"),
    ("解密\n3\nKhoor\n", "请输入位移量: 请输入文本: 结果: Hello\n"),
    ("兼容加密\n1\n+\nHi\n", "请输入位移量: 请输入方向（+ 或 -）: 请输入文本: 结果: 1001001 1101010\n"),
    ("兼容解密\n3\n+\n1001011 1101000\n", "请输入位移量: 请输入方向（+ 或 -）: 请输入空格分隔的二进制内容: 结果: He\n"),
    ("\n", "命令不能为空。\n"),
    ("Exit\n", "不支持的命令。\n"),
    ("加密\nabc\n", "请输入位移量: 位移量必须是合法整数。\n"),
    ("兼容解密\n1\n*\n", "请输入位移量: 请输入方向（+ 或 -）: 方向只能输入 + 或 -。\n"),
    ("解密\n66\nA\n", "请输入位移量: 请输入文本: 错误: 位移后的码点超出有效 Unicode 范围。\n"),
    (" encrypt \r\n 1 \r\n a\r\n", "请输入位移量: 请输入文本: 结果: !b\x0e\n"),
]


def dialogue(count: int) -> Stream:
    """`count` commands in one run, cycling through COMMANDS, then "exit"."""
    typed = "".join(c for c, _ in COMMANDS).encode()
    answered = b"".join(COMMAND + a.encode() for _, a in COMMANDS)
    whole, rest = divmod(count, len(COMMANDS))
    typed_rest = "".join(c for c, _ in COMMANDS[:rest]).encode()
    answered_rest = b"".join(COMMAND + a.encode() for _, a in COMMANDS[:rest])
    return Stream(
        input=lambda: chain(repeated(typed, len(typed) * whole, typed_rest), b"exit\n"),
        output=lambda: chain(BANNER, repeated(answered, len(answered) * whole, answered_rest), COMMAND, EXIT),
        line_bytes=max(len(line) for c, _ in COMMANDS for line in c.encode().split(b"\n")))
