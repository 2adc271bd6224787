"""A long scripted dialogue of short commands, with the menu's expected output."""

from __future__ import annotations

import random

from . import reference

POOL = 2000


def _short_text(rng: random.Random) -> bytes:
    kind = rng.randrange(3)
    length = rng.randint(1, 12)
    if kind == 0:
        return bytes(rng.randint(0x21, 0x7E) for _ in range(length))
    if kind == 1:
        return "".join(chr(rng.randint(0x4E00, 0x9FFF)) for _ in range(length // 3 + 1)).encode()
    return "".join(chr(rng.choice([rng.randint(0xA0, 0x7FF), rng.randint(0x1F300, 0x1F6FF), rng.randint(0x41, 0x5A)]))
                   for _ in range(length // 2 + 1)).encode()


def _command(rng: random.Random) -> tuple[bytes, bytes]:
    """One command with mixed modes and short texts; about one in twenty fails in its operation."""
    word = rng.choice(list(reference.MODE_WORDS))
    mode = reference.MODE_WORDS[word]
    shift = rng.randint(-5, 5) if rng.random() > 0.05 else rng.choice([300, -300, 1_200_000])
    direction = rng.choice("+-")
    text = _short_text(rng)
    if mode == "legacy-decrypt":
        # Tokens of a short byte string that decrypt back to it, or fail when the shift is too large.
        sign = 1 if direction == "+" else -1
        text = b" ".join(format((b + sign * shift) % 256, "b").encode() for b in text[:8])
    return reference.menu_exchange(word, shift, direction, text)


def dialogue(commands: int, seed: int = 1) -> tuple[bytes, bytes]:
    """Standard input for a menu run of `commands` commands then "exit", and its expected output."""
    rng = random.Random(f"dialogue-{seed}")
    pool = [_command(rng) for _ in range(POOL)]
    picks = rng.choices(pool, k=commands)
    return reference.menu_session(b"".join(typed for typed, _ in picks), b"".join(written for _, written in picks))
