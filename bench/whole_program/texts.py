"""Large reproducible texts for the one-line workloads, built together with their expected
encryption so that the program's output can be checked byte for byte without a slow reference.

A text is a random sequence drawn from a pool of random pieces: words of random characters (runs
of 1 to 32 characters), or sentences of prose. Each piece is moved once, and the moved text is the
same sequence of moved pieces."""

from __future__ import annotations

import bisect
import itertools
import random
from typing import Callable

from . import prose

ENCRYPT_SHIFT = 3
PIECES = 4096
LEGACY_SHIFT = 3

# Code point ranges, each whole except where a move by ENCRYPT_SHIFT would leave the valid
# characters (into the surrogates, or past U+10FFFF). Printable ASCII includes "}" and "~", which
# the move carries to two-byte characters.
PRINTABLE = [(0x20, 0x7E)]
CJK = [(0x4E00, 0x9FFF)]
BY_LENGTH = [
    PRINTABLE,
    [(0x80, 0x7FF)],
    [(0x800, 0xD7FF - ENCRYPT_SHIFT), (0xE000, 0xFFFF)],
    [(0x10000, 0x10FFFF - ENCRYPT_SHIFT)],
]


def _random_word(lengths: list[list[tuple[int, int]]]) -> Callable[[random.Random], str]:
    """Words of 1 to 32 characters; each character of a length drawn from `lengths` with equal odds."""

    def word(rng: random.Random) -> str:
        characters = []
        for _ in range(rng.randint(1, 32)):
            low, high = rng.choice(rng.choice(lengths))
            characters.append(chr(rng.randint(low, high)))
        return "".join(characters)

    return word


KINDS: dict[str, Callable[[random.Random], str]] = {
    "ascii": _random_word([PRINTABLE]),  # random printable ASCII, every byte 0x20-0x7E
    "english": prose.english_sentence,
    "chinese": prose.chinese_sentence,
    "cjk": _random_word([CJK]),  # random ideographs U+4E00-U+9FFF
    "mixed": _random_word(BY_LENGTH),  # one- to four-byte characters with equal odds, in random order
}


def shifted_text(kind: str, size: int, seed: int = 1) -> tuple[bytes, bytes]:
    """A text of `size` bytes or a piece more, and the same text with every code point moved up by
    ENCRYPT_SHIFT."""
    rng = random.Random(f"{kind}-{seed}")
    pieces = [KINDS[kind](rng) for _ in range(PIECES)]
    plain = [piece.encode() for piece in pieces]
    moved = ["".join(chr(ord(c) + ENCRYPT_SHIFT) for c in piece).encode() for piece in pieces]
    average = sum(map(len, plain)) / PIECES
    picks: list[int] = []
    ends: list[int] = []  # ends[i]: length of the text up to and including picks[i]
    while not ends or ends[-1] < size:
        done = ends[-1] if ends else 0
        batch = rng.choices(range(PIECES), k=int((size - done) / average) + 64)
        picks += batch
        ends += list(itertools.accumulate((len(plain[i]) for i in batch), initial=done))[1:]
    picks = picks[: bisect.bisect_left(ends, size) + 1]
    return b"".join(plain[i] for i in picks), b"".join(moved[i] for i in picks)


def legacy_bytes(size: int, seed: int = 1) -> bytes:
    """Random bytes for a text line: no line feed, and nothing above 0xFF - LEGACY_SHIFT."""
    raw = random.Random(f"legacy-{seed}").randbytes(size)
    high = bytes(range(0x100 - LEGACY_SHIFT, 0x100))
    return raw.translate(bytes.maketrans(b"\n" + high, bytes(b ^ 0x40 for b in b"\n" + high)))

_TOKENS = [format(b + LEGACY_SHIFT, "b").encode() if b + LEGACY_SHIFT < 0x100 else b"" for b in range(0x100)]
_BASE2 = [format(b, "08b").encode() for b in range(0x100)]


def _join_pieces(raw: bytes, pieces: list[bytes], separator: bytes) -> bytes:
    # Joined a block at a time: one join over millions of pieces is several times slower here.
    block = 1 << 16
    return separator.join(
        separator.join(map(pieces.__getitem__, raw[start : start + block])) for start in range(0, len(raw), block)
    )


def legacy_tokens(raw: bytes) -> bytes:
    """The tokens that legacy encryption with LEGACY_SHIFT and "+" makes of `raw`."""
    return _join_pieces(raw, _TOKENS, b" ")


def base2(raw: bytes) -> bytes:
    """`basenc --base2msbf -w0` of `raw`: eight digits per byte, most significant first."""
    return _join_pieces(raw, _BASE2, b"")
