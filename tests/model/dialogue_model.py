"""The menu's dialogue, stated plainly and slowly: its fixed texts, the four operations and what
the menu writes for a command. The one Python model of the program, shared by the whole-program
benchmark (bench/whole_program), the large-input runs (tests/robustness) and the fault suite
(tests/faults), which work out their expected output with it. It handles short texts; the large
workloads build their expected output from the way they are built, out of the pieces here."""

from __future__ import annotations

INVALID_UTF8 = "输入文本不是合法的 UTF-8 编码。"
OUT_OF_RANGE = "位移后的码点超出有效 Unicode 范围。"
LEGACY_ENCODE_RANGE = "legacy 模式位移后超出单字节范围。"
LEGACY_EMPTY = "legacy 解密输入不能为空。"
LEGACY_TOO_LONG = "legacy 二进制片段长度不能超过 8 位。"
LEGACY_NOT_BINARY = "legacy 模式只接受由 0 和 1 组成的二进制片段。"
LEGACY_DECODE_RANGE = "legacy 解密后超出单字节范围。"

BANNER = "欢迎使用ZEP加密程序[v0.5.0]。\n\n可用命令: 加密, 解密, 兼容加密, 兼容解密, 退出\n".encode()
COMMAND_PROMPT = "\n请输入命令: ".encode()
SHIFT_PROMPT = "请输入位移量: ".encode()
DIRECTION_PROMPT = "请输入方向（+ 或 -）: ".encode()
TEXT_PROMPT = "请输入文本: ".encode()
TOKENS_PROMPT = "请输入空格分隔的二进制内容: ".encode()
RESULT = "结果: ".encode()
ERROR = "错误: ".encode()
EXITED = "已退出。\n".encode()
# The menu's refusals; each is written with a line break, and the menu asks for a command again.
EMPTY_COMMAND = "命令不能为空。".encode()
UNKNOWN_COMMAND = "不支持的命令。".encode()
BAD_SHIFT = "位移量必须是合法整数。".encode()
BAD_DIRECTION = "方向只能输入 + 或 -。".encode()

MODE_WORDS = {
    "加密": "encrypt", "encrypt": "encrypt",
    "解密": "decrypt", "decrypt": "decrypt",
    "兼容加密": "legacy-encrypt", "legacy-encrypt": "legacy-encrypt",
    "兼容解密": "legacy-decrypt", "legacy-decrypt": "legacy-decrypt",
}

class Failure(Exception):
    """An operation's fixed failure message."""


def _valid_scalar(value: int) -> bool:
    return 0 <= value <= 0x10FFFF and not 0xD800 <= value <= 0xDFFF


def shift_text(text: bytes, delta: int) -> bytes:
    try:
        characters = text.decode("utf-8")
    except UnicodeDecodeError:
        raise Failure(INVALID_UTF8) from None
    moved = [ord(c) + delta for c in characters]
    if not all(_valid_scalar(v) for v in moved):
        raise Failure(OUT_OF_RANGE)
    return "".join(map(chr, moved)).encode("utf-8")


def legacy_encode(text: bytes, delta: int) -> bytes:
    if any(not 0 <= b + delta <= 0xFF for b in text):
        raise Failure(LEGACY_ENCODE_RANGE)
    return b" ".join(format(b + delta, "b").encode() for b in text)


def legacy_decode(text: bytes, delta: int) -> bytes:
    """`delta` is the move that encryption made; decryption makes the opposite one."""
    tokens = text.split()  # bytes.split() splits at exactly the six separators of the token text
    if not tokens:
        raise Failure(LEGACY_EMPTY)
    out = bytearray()
    for token in tokens:
        if len(token) > 8:
            raise Failure(LEGACY_TOO_LONG)
        if any(c not in b"01" for c in token):
            raise Failure(LEGACY_NOT_BINARY)
        value = int(token, 2) - delta
        if not 0 <= value <= 0xFF:
            raise Failure(LEGACY_DECODE_RANGE)
        out.append(value)
    return bytes(out)


def run_operation(mode: str, shift: int, direction: str, text: bytes) -> tuple[bool, bytes]:
    """(success, output or message) of one operation, as the menu would print it."""
    sign = 1 if direction == "+" else -1
    try:
        if mode == "encrypt":
            return True, shift_text(text, shift)
        if mode == "decrypt":
            return True, shift_text(text, -shift)
        if mode == "legacy-encrypt":
            return True, legacy_encode(text, sign * shift)
        return True, legacy_decode(text, sign * shift)
    except Failure as failure:
        return False, str(failure).encode()


def menu_exchange(word: str, shift: int, direction: str, text: bytes) -> tuple[bytes, bytes]:
    """The lines typed for one command, and everything the menu writes for it."""
    mode = MODE_WORDS[word]
    return exchange(word, shift, direction, text, run_operation(mode, shift, direction, text))


def exchange(word: str, shift: int, direction: str, text: bytes, outcome: tuple[bool, bytes]) -> tuple[bytes, bytes]:
    """The same, for an operation whose outcome is already known."""
    mode = MODE_WORDS[word]
    typed = [word.encode(), str(shift).encode()]
    written = [COMMAND_PROMPT, SHIFT_PROMPT]
    if mode.startswith("legacy"):
        typed.append(direction.encode())
        written.append(DIRECTION_PROMPT)
    typed.append(text)
    written.append(TOKENS_PROMPT if mode == "legacy-decrypt" else TEXT_PROMPT)
    success, output = outcome
    written += [RESULT if success else ERROR, output, b"\n"]
    return b"".join(line + b"\n" for line in typed), b"".join(written)


def menu_session(exchanges_in: bytes, exchanges_out: bytes) -> tuple[bytes, bytes]:
    """A whole run of the menu around some exchanges, ended by "exit"."""
    return exchanges_in + b"exit\n", BANNER + exchanges_out + COMMAND_PROMPT + EXITED
