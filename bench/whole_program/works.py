"""The workloads: for each, the programs that run it, their input and expected output, and the
targets that the program under test must meet against them."""

from __future__ import annotations

import dataclasses
import os
from typing import Callable, Iterator

from . import dialogue, reference, texts

MAIN = "main"


@dataclasses.dataclass
class Contestant:
    label: str
    argv: list[str]
    stdin: str  # path of the file fed to standard input
    expected: bytes  # the exact standard output
    expected_status: int = 0


@dataclasses.dataclass(frozen=True)
class Check:
    """A target. `row` is the contestant it is read against (MAIN for the program's own figures).
    measure: "speedup" (row's median time / main's), "slowdown" (main's / row's),
    "rss_per_line" (main's peak memory / the line) or "rate" (main's work per second)."""

    row: str
    measure: str
    comparison: str  # ">", ">=" or "<="
    limit: float


@dataclasses.dataclass
class Work:
    name: str
    amount: int  # what the throughput counts: bytes, or commands
    unit: str  # "MiB/s" or "commands/s"; empty for no throughput
    line_bytes: int  # length of the text line, for the memory target
    contestants: list[Contestant]
    checks: list[Check]
    runs: int
    measure_rss: bool = True  # off where the extra process that measures it would weigh on the time


@dataclasses.dataclass(frozen=True)
class Programs:
    main: str
    baseline: str


@dataclasses.dataclass(frozen=True)
class Sizes:
    text: int
    legacy: int
    commands: int
    runs: int
    cli_runs: int


def _write(directory: str, name: str, data: bytes) -> str:
    path = os.path.join(directory, name)
    with open(path, "wb") as file:
        file.write(data)
    return path


def _mib(size: int) -> str:
    return f"{size / 2**20:g} MiB"


def _line_work(directory: str, programs: Programs, sizes: Sizes, name: str, amount: int,
               command: tuple[str, int, str, bytes], result: bytes,
               rivals: list[tuple[Contestant, str, float]]) -> Work:
    """The menu running one `command` on one large line, against `rivals`: (program, comparison,
    limit) for the speed-up of the menu run over that program."""
    line = command[3]
    typed, written = reference.exchange(*command, (True, result))
    stdin, expected = reference.menu_session(typed, written)
    main = Contestant(MAIN, [programs.main], _write(directory, "menu.in", stdin), expected)
    checks = [Check(MAIN, "rss_per_line", "<=", 1.5)]
    checks += [Check(rival.label, "speedup", comparison, limit) for rival, comparison, limit in rivals]
    return Work(name, amount, "MiB/s", len(line), [main] + [rival for rival, _, _ in rivals], checks, sizes.runs)


def _text_work(directory: str, programs: Programs, sizes: Sizes, kind: str, decrypt: bool) -> Work:
    plain, moved = texts.shifted_text(kind, sizes.text)
    line, result = (moved, plain) if decrypt else (plain, moved)
    copy = line + b"\n"
    line_file = _write(directory, "line.in", copy)
    iconv = "iconv -f UTF-8 -t UTF-32LE | iconv -f UTF-32LE -t UTF-8"
    return _line_work(
        directory, programs, sizes,
        name=f"{'decrypt' if decrypt else 'encrypt'} {kind} {_mib(sizes.text)}",
        amount=len(line),
        command=("解密" if decrypt else "加密", texts.ENCRYPT_SHIFT, "+", line),
        result=result,
        rivals=[
            (Contestant("baseline_copy", [programs.baseline], line_file, copy), ">", 1.0),
            (Contestant("iconv pipeline", ["sh", "-c", iconv], line_file, copy), ">=", 3.0),
        ],
    )


def _legacy_works(directory: str, programs: Programs, sizes: Sizes) -> tuple[Callable[[], Work], Callable[[], Work]]:
    """Builders of the two legacy workloads, on the same random bytes. Both count the raw bytes as
    their amount of work: decryption produces them, each program from its own encoding."""
    raw = texts.legacy_bytes(sizes.legacy)
    tokens = texts.legacy_tokens(raw)
    digits = texts.base2(raw)

    def encrypt() -> Work:
        basenc = Contestant("basenc --base2msbf", ["basenc", "--base2msbf", "-w0"], _write(directory, "raw.in", raw),
                            digits)
        return _line_work(directory, programs, sizes, f"legacy encrypt {_mib(sizes.legacy)}", len(raw),
                          ("兼容加密", texts.LEGACY_SHIFT, "+", raw), tokens, [(basenc, ">", 1.0)])

    def decrypt() -> Work:
        basenc = Contestant("basenc -d --base2msbf", ["basenc", "-d", "--base2msbf"],
                            _write(directory, "digits.in", digits), raw)
        name = f"legacy decrypt {_mib(sizes.legacy)} (tokens {len(tokens) / 2**20:.1f} MiB)"
        return _line_work(directory, programs, sizes, name, len(raw),
                          ("兼容解密", texts.LEGACY_SHIFT, "+", tokens), raw, [(basenc, ">=", 0.5)])

    return encrypt, decrypt


def _dialogue_work(directory: str, programs: Programs, sizes: Sizes) -> Work:
    stdin, expected = dialogue.dialogue(sizes.commands)
    return Work(
        name=f"dialogue of {sizes.commands:,} commands",
        amount=sizes.commands,
        unit="commands/s",
        line_bytes=0,
        contestants=[Contestant(MAIN, [programs.main], _write(directory, "dialogue.in", stdin), expected)],
        checks=[Check(MAIN, "rate", ">=", 1_000_000)],
        runs=sizes.runs,
    )


def _command_line_work(programs: Programs, sizes: Sizes) -> Work:
    call = [programs.main, "--mode", "加密", "--shift", "3", "--text", "Hello"]
    return Work(
        name="one command-line call",
        amount=0,
        unit="",
        line_bytes=0,
        contestants=[
            Contestant(MAIN, call, os.devnull, b"Khoor\n"),
            Contestant("/bin/true", ["/bin/true"], os.devnull, b""),
        ],
        checks=[Check("/bin/true", "slowdown", "<=", 1.5)],
        runs=sizes.cli_runs,
        measure_rss=False,
    )


KEYS = [f"{op}-{kind}" for kind in texts.KINDS for op in ("encrypt", "decrypt")] + [
    "legacy-encrypt", "legacy-decrypt", "dialogue", "command-line"]


def all_works(directory: str, programs: Programs, sizes: Sizes, keys: list[str]) -> Iterator[Work]:
    """The workloads named by `keys` (see KEYS), in the order of KEYS. Each writes its input files
    into `directory` only when it is reached, replacing those of the one before: run each before
    asking for the next."""
    for kind in texts.KINDS:
        for decrypt in (False, True):
            if f"{'decrypt' if decrypt else 'encrypt'}-{kind}" in keys:
                yield _text_work(directory, programs, sizes, kind, decrypt)
    if "legacy-encrypt" in keys or "legacy-decrypt" in keys:
        encrypt, decrypt = _legacy_works(directory, programs, sizes)
        if "legacy-encrypt" in keys:
            yield encrypt()
        if "legacy-decrypt" in keys:
            yield decrypt()
    if "dialogue" in keys:
        yield _dialogue_work(directory, programs, sizes)
    if "command-line" in keys:
        yield _command_line_work(programs, sizes)
