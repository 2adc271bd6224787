"""The workloads: for each, the programs that run it, their input and expected output, and the
targets that the program under test must meet against them."""

from __future__ import annotations

import dataclasses
import os
import shutil
from typing import Iterator

from . import dialogue, reference, texts
from .runner import Expected

MAIN = "main"
FLOOR = "floor"
ICONV = "iconv"
ICONV_COMMAND = "iconv -f UTF-8 -t UTF-32LE | iconv -f UTF-32LE -t UTF-8"
FILE, PIPE = "file", "pipe"


@dataclasses.dataclass
class Contestant:
    label: str
    argv: list[str]
    stdin: str  # path of the file fed to standard input
    expected: Expected  # the exact standard output, or with `writes` what that file must hold
    expected_status: int = 0
    writes: str | None = None  # the file the program writes its result to, instead of standard output


@dataclasses.dataclass(frozen=True)
class Check:
    """A target. `row` is the contestant it is read against (MAIN for the program's own figures),
    or for "scaling" the name of the smaller workload.
    measure: "speedup" (row's median time / main's), "slowdown" (main's / row's),
    "rss_per_line" (main's peak memory / the line, or the file), "rss_mib" (main's peak memory in MiB),
    "rate" (main's work per second) or "scaling"
    (main's least time per byte of the line / the same in workload `row`)."""

    row: str
    measure: str
    comparison: str  # ">=" or "<="
    limit: float


@dataclasses.dataclass
class Work:
    name: str
    feed: str  # FILE: standard input is the file; PIPE: `cat file |`
    amount: int  # what the throughput counts: bytes, or commands
    unit: str  # "MiB/s" or "commands/s"; empty for no throughput
    line_bytes: int  # length of the text line, for the memory target
    contestants: list[Contestant]
    checks: list[Check]
    runs: int
    measure_rss: bool = True  # off where the extra process that measures it would weigh on the time

    def __post_init__(self) -> None:
        # The order of the programs is rotated each round, and a run is slowed or helped by the one
        # before it (whose freed memory it may take over, say). So the rounds are a whole number of
        # rotations, and each program holds each place in the order equally often: a workload of
        # two programs runs an even number of rounds. A single round (the quick run) only checks the
        # outputs.
        if self.runs > 1:
            self.runs = -(-self.runs // len(self.contestants)) * len(self.contestants)


@dataclasses.dataclass(frozen=True)
class Programs:
    main: str
    floor: str
    previous: str | None = None  # an earlier build of main, for the short-line workloads


PREVIOUS = "previous build"
NOT_SLOWER = 1.05  # "not slower" within what this benchmark can tell apart on a shared machine


def _previous(programs: Programs, argv: list[str], stdin: str, expected: Expected) -> list[tuple[Contestant, Check]]:
    """The earlier build running the same short-line workload, when there is one."""
    if programs.previous is None:
        return []
    contestant = Contestant(PREVIOUS, [programs.previous, *argv[1:]], stdin, expected)
    return [(contestant, Check(PREVIOUS, "slowdown", "<=", NOT_SLOWER))]


@dataclasses.dataclass(frozen=True)
class Sizes:
    text: int  # each text line
    legacy: int  # the bytes of the legacy workloads
    large: tuple[int, ...]  # the English lines through a pipe, smallest first
    commands: int
    runs: int
    large_runs: int
    cli_runs: int


def _write(directory: str, name: str, parts: tuple[bytes, ...]) -> str:
    path = os.path.join(directory, name)
    with open(path, "wb") as file:
        for part in parts:
            file.write(part)
    return path


def _mib(size: int) -> str:
    for unit, scale in (("GiB", 2**30), ("MiB", 2**20)):
        if size >= scale:
            return f"{size / scale:g} {unit}"
    return f"{size / 2**10:g} KiB"


_MARK = b"\0<the line>\0"


def menu_frame(word: str, shift: int, direction: str) -> tuple[bytes, bytes, bytes, bytes]:
    """What comes before and after the text line in a menu run of one command then "exit": in its
    standard input, and before and after the result in its standard output."""
    typed, written = reference.exchange(word, shift, direction, _MARK, (True, _MARK))
    stdin, stdout = reference.menu_session(typed, written)
    stdin_head, stdin_tail = stdin.split(_MARK)
    stdout_head, stdout_tail = stdout.split(_MARK)
    return stdin_head, stdin_tail, stdout_head, stdout_tail


@dataclasses.dataclass(frozen=True)
class MenuRun:
    """A menu input file holding one large line, and the menu's expected output."""

    stdin: str
    expected: Expected
    line_bytes: int


def _menu_run(directory: str, name: str, word: str, shift: int, line: tuple[bytes, ...],
              result: tuple[bytes, ...]) -> MenuRun:
    stdin_head, stdin_tail, stdout_head, stdout_tail = menu_frame(word, shift, "+")
    path = _write(directory, name, (stdin_head, *line, stdin_tail))
    return MenuRun(path, (stdout_head, *result, stdout_tail), sum(map(len, line)))


def _line_work(name: str, feed: str, menu: MenuRun, main: str, rivals: list[tuple[Contestant, Check]],
               runs: int, amount: int | None = None) -> Work:
    """The menu running one command on one large line, against `rivals`, each with its target."""
    contestants = [Contestant(MAIN, [main], menu.stdin, menu.expected)] + [rival for rival, _ in rivals]
    checks = [Check(MAIN, "rss_per_line", "<=", 1.5)] + [check for _, check in rivals]
    return Work(f"{name}, {feed}", feed, amount or menu.line_bytes, "MiB/s", menu.line_bytes, contestants, checks,
                runs)


def _text_works(directory: str, programs: Programs, sizes: Sizes, kind: str, keys: list[str]) -> Iterator[Work]:
    """Encryption of the text of `kind`, and decryption of its encryption, each from a file and
    through a pipe. The floor and the iconv round trip read the same input as the menu (the line
    and the few typed lines around it) and must give it back unchanged."""
    ops = [op for op in ("encrypt", "decrypt") if f"{op}-{kind}" in keys]
    if not ops:
        return
    plain, moved = texts.shifted_text(kind, sizes.text)
    for op in ops:
        line, result = (moved, plain) if op == "decrypt" else (plain, moved)
        word = "解密" if op == "decrypt" else "加密"
        menu = _menu_run(directory, f"{op}-{kind}.in", word, texts.ENCRYPT_SHIFT, (line,), (result,))
        rivals = [
            (Contestant(FLOOR, [programs.floor], menu.stdin, menu.stdin), Check(FLOOR, "slowdown", "<=", 1.25)),
            (Contestant(ICONV, ["sh", "-c", ICONV_COMMAND], menu.stdin, menu.stdin), Check(ICONV, "speedup", ">=", 6)),
        ]
        for feed in (FILE, PIPE):
            yield _line_work(f"{op} {kind} {_mib(sizes.text)}", feed, menu, programs.main, rivals, sizes.runs)


def _large_works(directory: str, programs: Programs, sizes: Sizes) -> Iterator[Work]:
    """Encryption of ever longer English lines through a pipe, against the floor; each line is the
    English text of the other workloads, repeated. The time per byte must not grow with the line."""
    plain, moved = texts.shifted_text("english", sizes.text)
    smallest = ""
    for size in sizes.large:
        copies = max(1, round(size / len(plain)))
        menu = _menu_run(directory, f"large-{size}.in", "加密", texts.ENCRYPT_SHIFT, (plain,) * copies,
                         (moved,) * copies)
        floor = Contestant(FLOOR, [programs.floor], menu.stdin, menu.stdin)
        work = _line_work(f"encrypt english {_mib(size)}", PIPE, menu, programs.main,
                          [(floor, Check(FLOOR, "slowdown", "<=", 1.25))], sizes.large_runs)
        if smallest:
            work.checks.append(Check(smallest, "scaling", "<=", 1.25))
        else:
            smallest = work.name
        yield work


def _legacy_works(directory: str, programs: Programs, sizes: Sizes, keys: list[str]) -> list[Work]:
    """The legacy workloads named by `keys`, on the same random bytes. Both count the raw bytes as
    their amount of work: decryption produces them, each program from its own encoding."""
    if "legacy-encrypt" not in keys and "legacy-decrypt" not in keys:
        return []
    raw = texts.legacy_bytes(sizes.legacy)
    tokens = texts.legacy_tokens(raw)
    digits = texts.base2(raw)
    works = []
    if "legacy-encrypt" in keys:
        basenc = Contestant("basenc", ["basenc", "--base2msbf", "-w0"],
                            _write(directory, "raw.in", (raw,)), (digits,))
        menu = _menu_run(directory, "legacy-encrypt.in", "兼容加密", texts.LEGACY_SHIFT, (raw,), (tokens,))
        works.append(_line_work(f"legacy encrypt {_mib(sizes.legacy)}", FILE, menu, programs.main,
                                [(basenc, Check(basenc.label, "slowdown", "<=", 0.6))], sizes.runs))
    if "legacy-decrypt" in keys:
        basenc = Contestant("basenc -d", ["basenc", "-d", "--base2msbf"],
                            _write(directory, "digits.in", (digits,)), (raw,))
        menu = _menu_run(directory, "legacy-decrypt.in", "兼容解密", texts.LEGACY_SHIFT, (tokens,), (raw,))
        name = f"legacy decrypt {_mib(sizes.legacy)} (tokens {len(tokens) / 2**20:.0f} MiB)"
        works.append(_line_work(name, FILE, menu, programs.main,
                                [(basenc, Check(basenc.label, "slowdown", "<=", 0.5))], sizes.runs, amount=len(raw)))
    return works


def _dialogue_work(directory: str, programs: Programs, sizes: Sizes) -> Work:
    stdin, expected = dialogue.dialogue(sizes.commands)
    main = Contestant(MAIN, [programs.main], _write(directory, "dialogue.in", (stdin,)), (expected,))
    previous = _previous(programs, main.argv, main.stdin, main.expected)
    return Work(
        name=f"dialogue of {sizes.commands:,} commands",
        feed=FILE,
        amount=sizes.commands,
        unit="commands/s",
        line_bytes=0,
        contestants=[main] + [contestant for contestant, _ in previous],
        checks=[Check(MAIN, "rate", ">=", 3_000_000)] + [check for _, check in previous],
        runs=sizes.runs,
    )


def _command_line_work(programs: Programs, sizes: Sizes) -> Work:
    call = [programs.main, "--mode", "加密", "--shift", "3", "--text", "Hello"]
    previous = _previous(programs, call, os.devnull, (b"Khoor\n",))
    return Work(
        name="one command-line call",
        feed=FILE,
        amount=0,
        unit="",
        line_bytes=0,
        contestants=[
            Contestant(MAIN, call, os.devnull, (b"Khoor\n",)),
            Contestant("/bin/true", ["/bin/true"], os.devnull, ()),
        ] + [contestant for contestant, _ in previous],
        checks=[Check("/bin/true", "slowdown", "<=", 1.5)] + [check for _, check in previous],
        runs=sizes.cli_runs,
        measure_rss=False,
    )


FILE_KEYS = ["files", "files-large", "files-legacy"]


def _file_works(directory: str, programs: Programs, sizes: Sizes, keys: list[str]) -> Iterator[Work]:
    """Whole files: each kind of text encrypted and decrypted with `--file F --output O` against
    `cat F > O`, with `--file F > O` against the floor reading F, and with `cat F | main --file -`
    against the same pipe into the floor; the memory of the first the same small figure for files
    of 8, 32 and 128 times the text's size (256 MiB, 1 GiB and 4 GiB in a full run); the legacy
    codec between files against basenc."""
    result = os.path.join(directory, "result")
    if "files" in keys:
        for kind in texts.KINDS:
            plain, moved = texts.shifted_text(kind, sizes.text)
            for op, word in (("encrypt", "加密"), ("decrypt", "解密")):
                source, target = (moved, plain) if op == "decrypt" else (plain, moved)
                path = _write(directory, f"file-{op}-{kind}", (source,))
                call = [programs.main, "--mode", word, "--shift", str(texts.ENCRYPT_SHIFT), "--file"]
                name = f"{op} {kind} {_mib(len(source))}"
                cat = Contestant("cat", ["cat", path], os.devnull, (source,))
                yield Work(f"{name} --file F --output O, {FILE}", FILE, len(source), "MiB/s", len(source),
                           [Contestant(MAIN, call + [path, "--output", result], os.devnull, (target,), writes=result), cat],
                           [Check("cat", "slowdown", "<=", 1.25), Check(MAIN, "rss_mib", "<=", 64)], sizes.runs)
                floor = Contestant(FLOOR, [programs.floor], path, (source,))
                yield Work(f"{name} --file F > O, {FILE}", FILE, len(source), "MiB/s", len(source),
                           [Contestant(MAIN, call + [path], os.devnull, (target,)), floor],
                           [Check(FLOOR, "slowdown", "<=", 1.25), Check(MAIN, "rss_per_line", "<=", 1.3)], sizes.runs)
                yield Work(f"{name} --file - > O, {PIPE}", PIPE, len(source), "MiB/s", len(source),
                           [Contestant(MAIN, call + ["-"], path, (target,)), floor],
                           [Check(FLOOR, "slowdown", "<=", 1.25), Check(MAIN, "rss_per_line", "<=", 1.3)], sizes.runs)
    if "files-large" in keys:
        plain, moved = texts.shifted_text("english", sizes.text)
        for copies in (8, 32, 128):
            path = _write(directory, f"file-large-{copies}", (plain,) * copies)
            size = len(plain) * copies
            call = [programs.main, "--mode", "加密", "--shift", str(texts.ENCRYPT_SHIFT), "--file", path,
                    "--output", result]
            yield Work(f"encrypt english {_mib(size)} --file F --output O, {FILE}", FILE, size, "MiB/s", size,
                       [Contestant(MAIN, call, os.devnull, (moved,) * copies, writes=result),
                        Contestant("cat", ["cat", path], os.devnull, (plain,) * copies)],
                       [Check("cat", "slowdown", "<=", 1.25), Check(MAIN, "rss_mib", "<=", 64)], sizes.large_runs)
    if "files-legacy" in keys:
        raw = texts.legacy_bytes(sizes.legacy)
        tokens, digits = texts.legacy_tokens(raw), texts.base2(raw)
        raw_path = _write(directory, "file-raw", (raw,))
        tokens_path = _write(directory, "file-tokens", (tokens,))
        legacy = ["--shift", str(texts.LEGACY_SHIFT), "--direction", "+", "--output", result, "--file"]
        yield Work(f"legacy encrypt {_mib(len(raw))} --file raw --output tokens, {FILE}", FILE, len(raw), "MiB/s",
                   len(raw),
                   [Contestant(MAIN, [programs.main, "--mode", "兼容加密", *legacy, raw_path], os.devnull, (tokens,),
                               writes=result),
                    Contestant("basenc", ["basenc", "--base2msbf", "-w0"], raw_path, (digits,))],
                   [Check("basenc", "slowdown", "<=", 0.6), Check(MAIN, "rss_mib", "<=", 64)], sizes.runs)
        yield Work(f"legacy decrypt {_mib(len(raw))} --file tokens --output raw, {FILE}", FILE, len(raw), "MiB/s",
                   len(raw),
                   [Contestant(MAIN, [programs.main, "--mode", "兼容解密", *legacy, tokens_path], os.devnull, (raw,),
                               writes=result),
                    Contestant("basenc -d", ["basenc", "-d", "--base2msbf"], _write(directory, "file-digits", (digits,)),
                               (raw,))],
                   [Check("basenc -d", "slowdown", "<=", 0.5), Check(MAIN, "rss_mib", "<=", 64)], sizes.runs)


KEYS = [f"{op}-{kind}" for kind in texts.KINDS for op in ("encrypt", "decrypt")] + [
    "large", "legacy-encrypt", "legacy-decrypt", "dialogue", "command-line"] + FILE_KEYS


def work_groups(directory: str, programs: Programs, sizes: Sizes, keys: list[str]) -> Iterator[list[Work]]:
    """The workloads named by `keys` (see KEYS), in the order of KEYS, in groups that are run side by
    side: the text lines, the large lines, the legacy codec, the short lines. Each group writes its
    input files into a directory of its own under `directory` when it is reached, and the directory
    goes once the next group is asked for, so that only one group's files take room at a time."""
    def texts_group(where: str) -> list[Work]:
        return [work for kind in texts.KINDS for work in _text_works(where, programs, sizes, kind, keys)]

    def large_group(where: str) -> list[Work]:
        return list(_large_works(where, programs, sizes)) if "large" in keys else []

    def legacy_group(where: str) -> list[Work]:
        return _legacy_works(where, programs, sizes, keys)

    def short_group(where: str) -> list[Work]:
        return ([_dialogue_work(where, programs, sizes)] if "dialogue" in keys else []) + \
            ([_command_line_work(programs, sizes)] if "command-line" in keys else [])

    def files_group(where: str) -> list[Work]:
        return list(_file_works(where, programs, sizes, keys))

    for number, group in enumerate((texts_group, large_group, legacy_group, short_group, files_group)):
        where = os.path.join(directory, f"group-{number}")
        os.mkdir(where)
        works = group(where)
        if works:
            yield works
        shutil.rmtree(where)
