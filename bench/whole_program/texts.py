"""Large reproducible texts for the one-line workloads, built together with their expected
encryption so that the program's output can be checked byte for byte without a slow reference.

A text is a random sequence drawn from a pool of random words (runs of 1 to 32 characters); each
word is moved once, and the moved text is the same sequence of moved words."""

from __future__ import annotations

import bisect
import itertools
import random

ENCRYPT_SHIFT = 3
WORDS = 4096
LEGACY_SHIFT = 3

# Code point ranges per kind, chosen so that a move by ENCRYPT_SHIFT stays valid.
ASCII = [(0x20, 0x7F - ENCRYPT_SHIFT)]
CJK = [(0x4E00, 0x9FFF - ENCRYPT_SHIFT)]
BY_LENGTH = [
    ASCII,
    [(0x80, 0x7FF - ENCRYPT_SHIFT)],
    [(0x800, 0xD7FF - ENCRYPT_SHIFT), (0xE000, 0xFFFF - ENCRYPT_SHIFT)],
    [(0x10000, 0x10FFFF - ENCRYPT_SHIFT)],
]
KINDS = {
    "ascii": [ASCII],
    "cjk": [CJK],
    "mixed": BY_LENGTH,  # each character's length, one to four bytes, equally likely
}


def _character(rng: random.Random, lengths: list[list[tuple[int, int]]]) -> int:
    ranges = rng.choice(lengths)
    low, high = rng.choice(ranges)
    return rng.randint(low, high)


def shifted_text(kind: str, size: int, seed: int = 1) -> tuple[bytes, bytes]:
    """A text of `size` bytes or a word more, and the same text with every code point moved up by
    ENCRYPT_SHIFT."""
    rng = random.Random(f"{kind}-{seed}")
    plain, moved = [], []
    for _ in range(WORDS):
        word = [_character(rng, KINDS[kind]) for _ in range(rng.randint(1, 32))]
        plain.append("".join(map(chr, word)).encode())
        moved.append("".join(chr(c + ENCRYPT_SHIFT) for c in word).encode())
    average = sum(map(len, plain)) / WORDS
    picks: list[int] = []
    ends: list[int] = []  # ends[i]: length of the text up to and including picks[i]
    while not ends or ends[-1] < size:
        done = ends[-1] if ends else 0
        batch = rng.choices(range(WORDS), k=int((size - done) / average) + 64)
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
