#!/usr/bin/env python3
"""Differential test of the program's UTF-8 decoder against Python's strict UTF-8 codec.

Python's codec accepts exactly the well-formed UTF-8 of RFC 3629 (no overlong forms, no encoded
surrogates, nothing above U+10FFFF). Both decoders get the same byte sequences; they must agree
on acceptance and, when they accept, on every code point.

  utf8_oracle.py --harness PATH [--seed N] [--sample N] [--jobs N]

Sequences: every code point encoded (the surrogates in their 3-byte forms, which must be
rejected); every 1-, 2- and 3-byte sequence; every 4-byte sequence with a lead byte F0 to F7
followed by three continuation bytes; random 4-byte sequences; random mixed texts of up to 255
bytes built from valid characters, stray and truncated pieces and random bytes. The sequences go
to the harness in batches of 65,536, one harness process per batch.
"""

import argparse
import functools
import itertools
import multiprocessing
import os
import random
import struct
import subprocess
import sys
import time

BATCH = 1 << 16
REPORTED = 20  # disagreements listed in full


# ---- the sequences, one batch at a time -------------------------------------------------------

@functools.lru_cache(maxsize=None)
def all_tails(length):
    return [bytes(t) for t in itertools.product(range(256), repeat=length)]


def code_point_batch(start):
    return [chr(v).encode("utf-8", "surrogatepass") for v in range(start, min(start + BATCH, 0x110000))]


def fixed_batch(length, lead):
    """Every sequence of `length` bytes (with the given first byte when length is 3)."""
    if length < 3:
        return all_tails(length)
    prefix = bytes((lead,))
    return [prefix + tail for tail in all_tails(2)]


def four_byte_structured_batch(lead):
    continuation = range(0x80, 0xC0)
    return [bytes((lead, b, c, d)) for b in continuation for c in continuation for d in continuation]


def random_four_byte_batch(seed, index, count):
    rng = random.Random(f"{seed}/4/{index}")
    return [rng.randbytes(4) for _ in range(count)]


def random_character(rng):
    """A valid character of a random UTF-8 length."""
    length = rng.randrange(4)
    if length == 0:
        value = rng.randrange(0x80)
    elif length == 1:
        value = rng.randrange(0x80, 0x800)
    elif length == 2:
        value = rng.choice((rng.randrange(0x800, 0xD800), rng.randrange(0xE000, 0x10000)))
    else:
        value = rng.randrange(0x10000, 0x110000)
    return chr(value).encode("utf-8")


MALFORMED = (b"\xc0\x80", b"\xc1\xbf", b"\xe0\x9f\xbf", b"\xed\xa0\x80", b"\xf0\x8f\xbf\xbf",
             b"\xf4\x90\x80\x80", b"\xf5\x80\x80\x80", b"\xf8\x88\x80\x80\x80", b"\xff", b"\xbf")


def random_piece(rng):
    kind = rng.randrange(10)
    if kind < 6:
        return random_character(rng)
    if kind == 6:
        return random_character(rng)[:-1] or b"\x80"  # cut short
    if kind == 7:
        return rng.randbytes(rng.randrange(1, 4))
    if kind == 8:
        return rng.choice(MALFORMED)
    return b"a" * rng.randrange(1, 64)  # ASCII runs, for the block-wise paths


def mixed_batch(seed, index, count):
    rng = random.Random(f"{seed}/mixed/{index}")
    texts = []
    for _ in range(count):
        target = rng.choice((rng.randrange(1, 16), rng.randrange(16, 256)))
        text = b""
        while len(text) < target:
            text += random_piece(rng)
        texts.append(text[:255])
    return texts


def plan(seed, sample):
    """(family, maker, arguments) for every batch."""
    batches = [("every code point", code_point_batch, (start,)) for start in range(0, 0x110000, BATCH)]
    batches += [("every 1-byte sequence", fixed_batch, (1, None)), ("every 2-byte sequence", fixed_batch, (2, None))]
    batches += [("every 3-byte sequence", fixed_batch, (3, lead)) for lead in range(256)]
    batches += [("4-byte, lead F0-F7, 3 continuation bytes", four_byte_structured_batch, (lead,))
                for lead in range(0xF0, 0xF8)]
    for family, maker in (("4-byte, random", random_four_byte_batch), ("mixed texts of 1-255 bytes", mixed_batch)):
        count = sample if maker is random_four_byte_batch else sample // 4
        for index, start in enumerate(range(0, count, BATCH)):
            batches.append((family, maker, (seed, index, min(BATCH, count - start))))
    return batches


# ---- both decoders over one batch -------------------------------------------------------------

def oracle_answer(record):
    try:
        text = record.decode("utf-8", "strict")
    except UnicodeDecodeError:
        return b"\0"
    return bytes((1, len(text))) + text.encode("utf-32-le")


def harness_input(records):
    lengths = {len(r) for r in records}
    if len(lengths) == 1:
        prefix = bytes((lengths.pop(),))
        return prefix + prefix.join(records)
    return b"".join(bytes((len(r),)) + r for r in records)


def split_answers(data):
    answers, at = [], 0
    while at < len(data):
        end = at + 1 if data[at] == 0 else at + 2 + 4 * data[at + 1]
        answers.append(data[at:end])
        at = end
    return answers


def describe(answer):
    if answer is None:
        return "no answer"
    if answer == b"\0":
        return "reject"
    points = struct.unpack(f"<{answer[1]}I", answer[2:])
    return "accept " + " ".join(f"U+{p:04X}" for p in points)


def check_batch(harness, job):
    family, maker, arguments = job
    records = maker(*arguments)
    expected = [oracle_answer(r) for r in records]
    proc = subprocess.run([harness], input=harness_input(records), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    complaints = proc.stderr.decode("utf-8", "replace").splitlines()
    if proc.returncode not in (0, 3):
        return family, len(records), 0, 1, [f"[{family}] harness ended with status {proc.returncode}: {complaints}"]
    # Disagreements between the program's own two decoding paths.
    wrong = [f"[{family}] {line}" for line in complaints]
    if proc.returncode == 3 and not wrong:
        wrong.append(f"[{family}] the streaming path disagrees")
    accepted = len(records) - expected.count(b"\0")
    if proc.stdout != b"".join(expected):
        actual = split_answers(proc.stdout)
        actual += [None] * (len(records) - len(actual))
        wrong += [f"[{family}] {r.hex(' ')}: python: {describe(e)}; program: {describe(a)}"
                  for r, e, a in zip(records, expected, actual) if e != a]
        if len(actual) > len(records):
            wrong.append(f"[{family}] {len(actual)} answers to {len(records)} sequences")
    return family, len(records), accepted, len(wrong), wrong[:REPORTED]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--harness", required=True, help="the harness binary")
    parser.add_argument("--seed", type=int, default=20240607, help="seed of the random samples")
    parser.add_argument("--sample", type=int, default=1_000_000, help="number of random 4-byte sequences")
    parser.add_argument("--jobs", type=int, default=min(2, os.cpu_count() or 1), help="worker processes")
    opts = parser.parse_args()

    started = time.monotonic()
    totals = {}
    failed = 0
    reported = []
    with multiprocessing.Pool(opts.jobs) as pool:
        work = functools.partial(check_batch, os.path.abspath(opts.harness))
        for family, count, accepted, wrong, examples in pool.imap(work, plan(opts.seed, opts.sample)):
            seen = totals.setdefault(family, [0, 0])
            seen[0] += count
            seen[1] += accepted
            failed += wrong
            reported += examples[:REPORTED - len(reported)]

    total = 0
    for family, (count, accepted) in totals.items():
        total += count
        print(f"{family:42} {count:>11,} sequences {accepted:>10,} accepted {count - accepted:>11,} rejected")
    print(f"seed {opts.seed}; {time.monotonic() - started:.1f} s with {opts.jobs} worker(s)")
    for line in reported:
        print("DISAGREE", line)
    print(f"{total - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
