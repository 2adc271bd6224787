#!/usr/bin/env python3
"""Files and whole streams, done for real against the built program: --file, --output and --version.

Every case runs the program in a folder of its own and checks its status, its two streams and the
files it leaves (the output, and no stray file beside it). Round trips of every mode through files,
through `--file -` from a pipe and from a file; equality with the --text result; all or nothing
(a failing operation, a full disk, an interrupted run); in place; symbolic links; permission bits;
every message; large files through the streaming path; a file cut short while it is read.

    python3 tests/files/run_file_cases.py --exe build/dev/main [--wrapper wine --platform windows]

On Windows (under Wine) the cases that need POSIX (permission bits, limits, another user, descriptors)
are left out, a replaced file's attributes and links followed are checked instead, the names of files
and folders are Chinese, and an interrupted run is stopped by Ctrl-C and by ends the program cannot see.
"""

import argparse
import os
import random
import resource
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

TIMEOUT = 120
NOBODY = 65534

EXE = None
END_CHILD = None
WRAPPER = []
WINDOWS = False
failures = []
passed = 0


def run(args, stdin=subprocess.DEVNULL, cwd=None, preexec_fn=None, input_bytes=None):
    proc = subprocess.run(WRAPPER + [EXE] + args, stdin=None if input_bytes is not None else stdin,
                          input=input_bytes, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                          preexec_fn=preexec_fn, timeout=TIMEOUT)
    return proc.returncode, proc.stdout, proc.stderr


def check(name, condition, detail=""):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(f"{name}: {detail}")
        print(f"FAIL {name}: {detail}", file=sys.stderr)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def listing(folder):
    return sorted(os.listdir(folder))


def folder():
    return tempfile.mkdtemp(prefix="zep-files-")


def args_of(mode, shift, direction):
    args = ["--mode", mode, "--shift", str(shift)]
    return args + (["--direction", direction] if direction else [])


# Every mode, with texts that matter for files: no final line feed, CR LF, a byte-order mark, bytes
# of every value for the legacy modes.
MODES = [
    ("加密", "解密", 3, None),
    ("encrypt", "decrypt", 70000, None),
    ("兼容加密", "兼容解密", 3, "+"),
    ("legacy-encrypt", "legacy-decrypt", 7, "-"),
]
TEXTS = [
    ("text", "Hello, 世界! 😀\nZweite Zeile\n".encode()),
    ("no_final_line_feed", "最后一行没有换行".encode()),
    ("crlf", b"one\r\ntwo\r\n"),
    ("utf8_bom", b"\xef\xbb\xbf" + "带标记的文本\n".encode()),
    ("empty", b""),
]
BINARY = bytes(range(256)) + bytes(random.Random(7).randrange(256) for _ in range(4096))


def round_trips():
    for encrypt, decrypt, shift, direction in MODES:
        legacy = direction is not None
        texts = TEXTS + ([("binary", BINARY)] if legacy else [])
        for label, data in texts:
            name = f"round_trip_{encrypt}_{label}"
            d = folder()
            write(os.path.join(d, "a"), data)
            # Bytes of every value fit the byte range only unmoved.
            moved = 0 if label == "binary" else shift
            fwd, back = args_of(encrypt, moved, direction), args_of(decrypt, moved, direction)
            status, out, err = run(fwd + ["--file", "a", "--output", "b"], cwd=d)
            check(name, (status, out, err) == (0, b"", b""), f"encrypt: {status} {out[:80]!r} {err!r}")
            if status != 0:
                continue
            encrypted = read(os.path.join(d, "b"))
            # The same bytes on standard output, from the file, a pipe and a redirected file.
            check(name, run(fwd + ["--file", "a"], cwd=d) == (0, encrypted, b""), "--file a to standard output")
            check(name, run(fwd + ["--file", "-"], input_bytes=data, cwd=d) == (0, encrypted, b""), "--file - pipe")
            with open(os.path.join(d, "a"), "rb") as f:
                check(name, run(fwd + ["--file", "-"], stdin=f, cwd=d) == (0, encrypted, b""), "--file - < a")
            # What --text gives for the same bytes, less its line feed (arguments hold no NUL, and
            # on Windows only valid text).
            if b"\0" not in data and data and not (WINDOWS and legacy and label == "binary"):
                status, out, _ = run(fwd + ["--text", data.decode("utf-8", "surrogateescape")])
                check(name, status == 0 and out == encrypted + b"\n", f"--text gives {out[:60]!r}")
            if legacy and not data:
                # An empty file encrypts to nothing, and nothing is no token to decrypt, as today.
                status, out, err = run(back + ["--file", "b", "--output", "c"], cwd=d)
                check(name, status == 1 and err == "执行失败: legacy 解密输入不能为空。\n".encode(), repr(err))
                continue
            status, out, err = run(back + ["--file", "b", "--output", "c"], cwd=d)
            check(name, status == 0 and read(os.path.join(d, "c")) == data, f"decrypt back: {status} {err!r}")
            check(name, listing(d) == ["a", "b", "c"], f"files left: {listing(d)}")
    # --text into a file: its bytes, no line feed.
    d = folder()
    status, out, err = run(["--mode", "加密", "--shift", "3", "--text", "Hello", "--output", "o"], cwd=d)
    check("text_into_file", (status, out, err, read(os.path.join(d, "o"))) == (0, b"", b"", b"Khoor"),
          f"{status} {err!r}")
    # The last of --text, --input and --file wins.
    write(os.path.join(d, "f"), b"abc")
    check("last_source_wins", run(["--mode", "加密", "--shift", "1", "--file", "f", "--text", "x"], cwd=d)
          == (0, b"y\n", b""), "--text after --file")
    check("last_source_wins", run(["--mode", "加密", "--shift", "1", "--input", "x", "--file", "f"], cwd=d)
          == (0, b"bcd", b""), "--file after --input")


USAGE = ("用法:\n"
         "  main.exe --mode 加密 --shift 3 --text \"Hello\"\n"
         "  main.exe --mode 解密 --shift 3 --text \"Khoor\"\n"
         "  main.exe --mode 兼容加密 --shift 3 --direction + --text \"Hello\"\n"
         "  main.exe --mode 兼容解密 --shift 3 --direction + --input \"1001011 1101000\"\n").encode()


def messages():
    d = folder()
    os.mkdir(os.path.join(d, "sub"))
    write(os.path.join(d, "f"), b"Hello")
    enc = ["--mode", "加密", "--shift", "3"]
    cases = [
        ("missing_input", enc + ["--file", "nope.txt"], "无法打开输入文件“nope.txt”: 没有这个文件或文件夹。\n"),
        ("input_is_a_folder", enc + ["--file", "sub"], "无法打开输入文件“sub”: 这是一个目录。\n"),
        ("output_folder_missing", enc + ["--file", "f", "--output", "nodir/o"],
         "无法创建输出文件“nodir/o”: 所在的文件夹不存在。\n"),
        ("output_is_a_folder", enc + ["--file", "f", "--output", "sub"], "无法创建输出文件“sub”: 这是一个目录。\n"),
    ]
    if not WINDOWS:
        # Reading a process's own memory from its start fails with EIO: a file that opens and
        # cannot be read.
        cases.append(("input_cannot_be_read", enc + ["--file", "/proc/self/mem"],
                      "无法读取输入文件“/proc/self/mem”: 设备出错。\n"))
    for name, args, expected in cases:
        before = listing(d)
        status, out, err = run(args, cwd=d)
        check(name, (status, out, err) == (1, b"", expected.encode()), f"{status} {out!r} {err.decode()!r}")
        check(name, listing(d) == before, f"files now {listing(d)}")
    for option in ("--file", "--output"):
        status, out, err = run(enc + ["--text", "a", option])
        check(f"missing_value{option}", (status, out, err) == (1, USAGE, f"参数错误: {option} 缺少参数值。\n".encode()),
              f"{status} {err!r}")
    status, out, err = run(["--version"])
    check("version", status == 0 and err == b"" and out.startswith("ZEP加密程序 v".encode())
          and out.endswith(b"\n") and out.count(b"\n") == 1, repr(out))
    status, out, err = run(["--help"])
    check("help", (status, out, err) == (0, USAGE + "  main.exe --mode 加密 --shift 3 --file 明文.txt --output 密文.txt\n"
                                         "  main.exe --version\n".encode(), b""), repr(out))
    if not WINDOWS:
        status, out, err = run(enc + ["--file", "-"], stdin=os.open(d, os.O_RDONLY))
        check("standard_input_cannot_be_read", (status, out, err) == (1, b"", "无法读取标准输入: 这是一个目录。\n".encode()),
              repr(err))


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


def permission_messages():
    """As root every file may be opened; nobody may not."""
    if WINDOWS or os.getuid() != 0:
        return
    d = folder()
    os.chmod(d, 0o755)
    program = os.path.join(d, "main")
    write(program, read(EXE))
    os.chmod(program, 0o755)
    write(os.path.join(d, "secret"), b"x")
    os.chmod(os.path.join(d, "secret"), 0o000)
    write(os.path.join(d, "open"), b"x")
    os.chmod(os.path.join(d, "open"), 0o644)
    os.mkdir(os.path.join(d, "ro"), 0o755)
    cases = [
        ("input_not_permitted", ["--file", "secret"], "无法打开输入文件“secret”: 没有权限。\n"),
        ("output_folder_not_writable", ["--file", "open", "--output", "ro/o"], "无法创建输出文件“ro/o”: 没有权限。\n"),
    ]
    for name, args, expected in cases:
        proc = subprocess.run(WRAPPER + [program, "--mode", "加密", "--shift", "3"] + args, cwd=d,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=as_nobody, timeout=TIMEOUT,
                              env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        check(name, (proc.returncode, proc.stdout, proc.stderr) == (1, b"", expected.encode()),
              f"{proc.returncode} {proc.stderr.decode()!r}")
        check(name, listing(os.path.join(d, "ro")) == [], "a file was left in ro/")


def where_it_fails():
    """A failing text from a file: today's line, and one that says where. The same through the held
    text (standard output), the streamed one (--output) and standard input."""
    gbk = "正常的开头 ".encode() + "中文".encode("gbk")
    cases = [
        ("gbk_file", ["--mode", "加密", "--shift", "3"], gbk,
         "执行失败: 输入文本不是合法的 UTF-8 编码。\n"
         f"出错位置: 第 {len('正常的开头 '.encode())} 字节（从 0 起算）起不是合法的 UTF-8 编码。"
         "GBK 或 GB18030 编码的文件须先另存为 UTF-8。\n"),
        ("utf16_file", ["--mode", "加密", "--shift", "3"], "文本".encode("utf-16"),
         "执行失败: 输入文本不是合法的 UTF-8 编码。\n"
         "出错位置: 第 0 字节（从 0 起算）起不是合法的 UTF-8 编码。文件以 UTF-16 字节顺序标记开头，是 UTF-16 编码的文件，请先另存为 UTF-8。\n"),
        ("out_of_range", ["--mode", "解密", "--shift", "66"], b"xyz{A",
         "执行失败: 位移后的码点超出有效 Unicode 范围。\n"
         "出错位置: 第 4 字节（从 0 起算）处的字符位移后超出有效 Unicode 范围。\n"),
        ("malformed_outranks_range", ["--mode", "解密", "--shift", "66"], b"A xyz \xc0\xaf",
         "执行失败: 输入文本不是合法的 UTF-8 编码。\n"
         "出错位置: 第 6 字节（从 0 起算）起不是合法的 UTF-8 编码。GBK 或 GB18030 编码的文件须先另存为 UTF-8。\n"),
        ("legacy_byte_out_of_range", ["--mode", "兼容加密", "--shift", "1", "--direction", "+"], b"ab\xffc",
         "执行失败: legacy 模式位移后超出单字节范围。\n"
         "出错位置: 第 2 字节（从 0 起算）处的字节位移后超出单字节范围。\n"),
        ("bad_token", ["--mode", "兼容解密", "--shift", "0", "--direction", "+"], b"101 11\n 1021 0",
         "执行失败: legacy 模式只接受由 0 和 1 组成的二进制片段。\n"
         "出错位置: 第 8 字节（从 0 起算）处的二进制片段无效。\n"),
        ("token_too_long", ["--mode", "兼容解密", "--shift", "0", "--direction", "+"], b"1 111111111",
         "执行失败: legacy 二进制片段长度不能超过 8 位。\n"
         "出错位置: 第 2 字节（从 0 起算）处的二进制片段无效。\n"),
        ("no_tokens", ["--mode", "兼容解密", "--shift", "0", "--direction", "+"], b" \n ",
         "执行失败: legacy 解密输入不能为空。\n"),
    ]
    for name, args, data, expected in cases:
        d = folder()
        write(os.path.join(d, "in"), data)
        write(os.path.join(d, "out"), b"old")
        for how, extra, stdin in (("held", ["--file", "in"], None), ("streamed", ["--file", "in", "--output", "out"], None),
                                  ("standard_input", ["--file", "-"], data)):
            status, out, err = run(args + extra, cwd=d, input_bytes=stdin)
            check(f"{name}_{how}", (status, out, err) == (1, b"", expected.encode()),
                  f"{status} {out[:40]!r} {err.decode(errors='replace')!r}")
        check(name, read(os.path.join(d, "out")) == b"old" and listing(d) == ["in", "out"], f"left {listing(d)}")
    # --text keeps today's one line: no place is named.
    status, out, err = run(["--mode", "解密", "--shift", "66", "--text", "A", "--output", "o"], cwd=folder())
    check("text_failure_one_line", (status, err) == (1, "执行失败: 位移后的码点超出有效 Unicode 范围。\n".encode()), repr(err))


def big_text(size, seed):
    rnd = random.Random(seed)
    words = ["Hello", "世界", "😀", "Ωmega", "文本", "\n", "  ", "é"]
    parts, total = [], 0
    while total < size:
        w = rnd.choice(words).encode()
        parts.append(w)
        total += len(w)
    return b"".join(parts)


def large_files():
    """Texts larger than the pieces the program streams in (8 MiB; 16 MiB held), with faults at the
    end of the first part and in the last byte."""
    d = folder()
    data = big_text(40 << 20, 1)
    write(os.path.join(d, "big"), data)
    enc = ["--mode", "加密", "--shift", "5"]
    status, _, err = run(enc + ["--file", "big", "--output", "streamed"], cwd=d)
    check("large_streamed", status == 0 and err == b"", repr(err))
    status, held, err = run(enc + ["--file", "big"], cwd=d)
    check("large_held_equals_streamed", status == 0 and held == read(os.path.join(d, "streamed")), "outputs differ")
    status, _, _ = run(["--mode", "解密", "--shift", "5", "--file", "streamed", "--output", "back"], cwd=d)
    check("large_round_trip", status == 0 and read(os.path.join(d, "back")) == data, "not restored")
    # Legacy both ways on a large binary file.
    raw = random.Random(3).randbytes(12 << 20)
    write(os.path.join(d, "raw"), raw)
    leg = ["--shift", "0", "--direction", "-"]
    status, _, err = run(["--mode", "兼容加密"] + leg + ["--file", "raw", "--output", "tokens"], cwd=d)
    check("large_legacy_encrypt", status == 0, repr(err))
    status, _, err = run(["--mode", "兼容解密"] + leg + ["--file", "tokens", "--output", "raw2"], cwd=d)
    check("large_legacy_round_trip", status == 0 and read(os.path.join(d, "raw2")) == raw, repr(err))
    last_ascii = max(i for i in range(len(data) - 8, len(data)) if data[i] < 0x80)
    for at in ((16 << 20) - 1, 16 << 20, (24 << 20) + 1, last_ascii):
        bad = bytearray(data)
        while bad[at] >= 0x80:
            at += 1
        bad[at] = 0xFF
        write(os.path.join(d, "bad"), bytes(bad))
        expected = ("执行失败: 输入文本不是合法的 UTF-8 编码。\n"
                    f"出错位置: 第 {at} 字节（从 0 起算）起不是合法的 UTF-8 编码。GBK 或 GB18030 编码的文件须先另存为 UTF-8。\n").encode()
        for extra in (["--output", "streamed"], []):
            status, out, err = run(enc + ["--file", "bad"] + extra, cwd=d)
            check(f"large_fault_at_{at}{'_streamed' if extra else ''}", (status, out, err) == (1, b"", expected),
                  f"{status} {err.decode(errors='replace')!r}")
    check("large_streamed_untouched", read(os.path.join(d, "back")) == data, "")


def in_place_and_links():
    d = folder()
    data = "原地加密\n".encode()
    write(os.path.join(d, "f"), data)
    check("in_place", run(["--mode", "加密", "--shift", "3", "--file", "f", "--output", "f"], cwd=d)[0] == 0, "")
    changed = read(os.path.join(d, "f"))
    check("in_place", changed != data and run(["--mode", "解密", "--shift", "3", "--file", "f", "--output", "f"],
                                              cwd=d)[0] == 0 and read(os.path.join(d, "f")) == data, "not restored")
    check("in_place", listing(d) == ["f"], f"left {listing(d)}")
    # Two runs writing one path at once leave one whole result.
    a, b = b"A" * (24 << 20), b"B" * (24 << 20)
    write(os.path.join(d, "a"), a)
    write(os.path.join(d, "b"), b)
    procs = [subprocess.Popen(WRAPPER + [EXE, "--mode", "加密", "--shift", "0", "--file", src, "--output", "same"],
                              cwd=d) for src in ("a", "b")]
    check("two_writers", [p.wait(TIMEOUT) for p in procs] == [0, 0], "")
    check("two_writers", read(os.path.join(d, "same")) in (a, b), "a mix of both")
    if WINDOWS:
        return
    os.mkdir(os.path.join(d, "real"))
    write(os.path.join(d, "real", "target"), b"old")
    os.chmod(os.path.join(d, "real", "target"), 0o640)
    os.symlink("real/target", os.path.join(d, "link"))
    status, _, err = run(["--mode", "加密", "--shift", "1", "--text", "abc", "--output", "link"], cwd=d)
    check("symlink", status == 0 and os.path.islink(os.path.join(d, "link")), repr(err))
    check("symlink", read(os.path.join(d, "real", "target")) == b"bcd", "target not replaced")
    check("symlink_keeps_mode", stat.S_IMODE(os.stat(os.path.join(d, "real", "target")).st_mode) == 0o640,
          oct(os.stat(os.path.join(d, "real", "target")).st_mode))
    check("symlink", sorted(os.listdir(os.path.join(d, "real"))) == ["target"], "stray file")
    # A link to a file that does not exist yet makes it.
    os.symlink("real/new", os.path.join(d, "dangling"))
    status, _, _ = run(["--mode", "加密", "--shift", "1", "--text", "a", "--output", "dangling"], cwd=d)
    check("dangling_symlink", status == 0 and read(os.path.join(d, "real", "new")) == b"b"
          and os.path.islink(os.path.join(d, "dangling")), "")
    # Permission bits: kept when replaced, from the umask when new.
    for mode in (0o600, 0o755, 0o444):
        write(os.path.join(d, "p"), b"x")
        os.chmod(os.path.join(d, "p"), mode)
        status, _, _ = run(["--mode", "加密", "--shift", "1", "--text", "a", "--output", "p"], cwd=d)
        check(f"mode_kept_{mode:o}", status == 0 and stat.S_IMODE(os.stat(os.path.join(d, "p")).st_mode) == mode,
              oct(os.stat(os.path.join(d, "p")).st_mode))
    status, _, _ = run(["--mode", "加密", "--shift", "1", "--text", "a", "--output", "fresh"], cwd=d,
                       preexec_fn=lambda: os.umask(0o027))
    check("mode_of_new_file", stat.S_IMODE(os.stat(os.path.join(d, "fresh")).st_mode) == 0o640,
          oct(os.stat(os.path.join(d, "fresh")).st_mode))


def attributes(path):
    """The file's attributes as Windows shows them (`attrib`: A, H, R, S), read under the wrapper."""
    out = subprocess.run(WRAPPER + ["attrib", os.path.basename(path)], cwd=os.path.dirname(path),
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=TIMEOUT).stdout
    at = out.find(b":\\")  # the letters stand in columns before the full path
    return {chr(c) for c in out[:at - 1] if chr(c).isalpha()} if at > 0 else {f"no attributes: {out!r}"}


def set_attributes(path, letters):
    for letter in letters:  # Wine's attrib takes one change at a time
        subprocess.run(WRAPPER + ["attrib", "+" + letter, os.path.basename(path)], cwd=os.path.dirname(path),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT, check=True)


def windows_attributes_and_links():
    """On Windows a replaced file keeps its attributes (read-only, hidden, system; archive, as any
    changed file), a read-only file is replaced as on Linux, and an output path that is a link has
    the file it leads to replaced and the link kept. Wine shows Linux's symbolic links to a Windows
    program as the files they lead to (it makes no NTFS links), so the link here is one of those."""
    if not WINDOWS:
        return
    top = os.path.join(folder(), "属性")
    os.mkdir(top)
    enc = ["--mode", "加密", "--shift", "1", "--text", "a", "--output"]
    for letters in ("R", "H", "S", "RHS"):
        name = f"attributes_kept_{letters}"
        path = os.path.join(top, "旧文件.txt")
        write(path, b"old")
        set_attributes(path, letters)
        before = attributes(path)
        status, out, err = run(enc + ["旧文件.txt"], cwd=top)
        check(name, (status, out, err) == (0, b"", b""), f"{status} {err.decode(errors='replace')!r}")
        check(name, read(path) == b"b", f"content {read(path)!r}")
        check(name, attributes(path) == before | {"A"}, f"{sorted(before)} became {sorted(attributes(path))}")
        check(name, listing(top) == ["旧文件.txt"], f"left {listing(top)}")
        os.chmod(path, 0o644)  # lets the next case write it
        os.unlink(path)
    # A link, to a read-only file in another folder: that file replaced and still read-only.
    real = os.path.join(top, "真实")
    os.mkdir(real)
    target = os.path.join(real, "目标.txt")
    write(target, b"old")
    set_attributes(target, "RH")
    os.symlink("真实/目标.txt", os.path.join(top, "链接.txt"))
    status, out, err = run(enc + ["链接.txt"], cwd=top)
    check("link_followed", (status, err) == (0, b""), f"{status} {err.decode(errors='replace')!r}")
    check("link_followed", os.path.islink(os.path.join(top, "链接.txt")), "the link was replaced by a file")
    check("link_followed", read(target) == b"b", f"target holds {read(target)!r}")
    check("link_followed", attributes(target) == {"A", "R", "H"}, f"target's attributes {sorted(attributes(target))}")
    check("link_followed", (listing(top), listing(real)) == (["真实", "链接.txt"], ["目标.txt"]),
          f"left {listing(top)} {listing(real)}")
    # In place through the link.
    write(os.path.join(top, "明文"), "链接里的文本".encode())
    os.chmod(target, 0o644)
    status, _, err = run(["--mode", "加密", "--shift", "3", "--file", "明文", "--output", "链接.txt"], cwd=top)
    status2, _, err2 = run(["--mode", "解密", "--shift", "3", "--file", "链接.txt", "--output", "链接.txt"], cwd=top)
    check("link_in_place", (status, status2, read(target)) == (0, 0, "链接里的文本".encode())
          and os.path.islink(os.path.join(top, "链接.txt")), f"{err!r} {err2!r} {read(target)!r}")


def all_or_nothing():
    """A failure leaves the output and its folder as they were: a failing operation, a file-size
    limit, a full file system, an interrupted run."""
    d = folder()
    write(os.path.join(d, "out"), b"old")
    write(os.path.join(d, "bad"), b"fine " * 100000 + b"\xff")
    status, out, err = run(["--mode", "加密", "--shift", "3", "--file", "bad", "--output", "out"], cwd=d)
    check("failure_keeps_output", status == 1 and read(os.path.join(d, "out")) == b"old"
          and listing(d) == ["bad", "out"], f"{listing(d)} {err!r}")
    if WINDOWS:
        interrupted(d)
        interrupted_in_a_terminal(d)
        return
    write(os.path.join(d, "big"), b"x" * (4 << 20))

    def small_limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))

    status, out, err = run(["--mode", "加密", "--shift", "3", "--file", "big", "--output", "out"], cwd=d,
                           preexec_fn=small_limit)
    check("size_limit", (status, out, err) == (1, b"", "无法写入输出文件“out”: 文件超出大小限制。\n".encode()), repr(err))
    check("size_limit", read(os.path.join(d, "out")) == b"old" and listing(d) == ["bad", "big", "out"], str(listing(d)))
    full_disk(d)
    interrupted(d)


def full_disk(d):
    """A file system that fills while the output is written: a small tmpfs, where one can be mounted."""
    mount = os.path.join(d, "small")
    os.mkdir(mount)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", mount], stderr=subprocess.DEVNULL).returncode:
        print("note: no tmpfs could be mounted here; the full file system case is left out", file=sys.stderr)
        return
    try:
        write(os.path.join(mount, "out"), b"old")
        status, out, err = run(["--mode", "加密", "--shift", "3", "--file", os.path.join(d, "big"), "--output", "out"],
                               cwd=mount)
        check("disk_full", (status, out, err) == (1, b"", "无法写入输出文件“out”: 设备上没有空间。\n".encode()), repr(err))
        check("disk_full", read(os.path.join(mount, "out")) == b"old" and listing(mount) == ["out"], str(listing(mount)))
    finally:
        subprocess.run(["umount", mount])


def start_writing(d, start):
    """Starts a run (`start(args)`) that streams a pipe into `d`/out, feeds it more than a piece and
    waits until some of it is in the new file; gives the pipe's writer, still open, and the name of
    the new file."""
    fifo = os.path.join(d, "fifo")
    os.mkfifo(fifo)
    handle = start(["--mode", "加密", "--shift", "3", "--file", "fifo", "--output", "out"])
    writer = open(fifo, "wb")
    writer.write(b"a" * (20 << 20))  # more than a piece: some of it is written into the new file
    writer.flush()
    deadline = time.time() + 20
    stray = []
    while time.time() < deadline:
        stray = [n for n in os.listdir(d) if n.startswith(".out")]
        if stray and os.path.getsize(os.path.join(d, stray[0])) > 0:
            break
        time.sleep(0.01)
    return handle, writer, stray


def stop_writing(d, writer):
    writer.close()
    os.unlink(os.path.join(d, "fifo"))


def settled_listing(d, before):
    """The folder's listing once it is `before`, or after some seconds: under Wine, the server
    removes the file of a process that was killed only once it sees the process gone."""
    deadline = time.time() + (10 if WINDOWS else 0)
    while listing(d) != before and time.time() < deadline:
        time.sleep(0.05)
    return listing(d)


def interrupted(d):
    """Ctrl-C or SIGTERM while the output is written: the new file goes, the old one stays. Under
    Wine, SIGINT is the console's Ctrl-C (Wine hands it to the console control handlers); SIGTERM,
    SIGHUP and SIGKILL end the process abruptly, as TerminateProcess does on Windows, so no code of
    the program runs and the system alone must remove the new file."""
    before = listing(d)
    signals = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL) if WINDOWS else (signal.SIGINT,
                                                                                              signal.SIGTERM)
    for sig in signals:
        proc, writer, stray = start_writing(
            d, lambda args: subprocess.Popen(WRAPPER + [EXE] + args, cwd=d, stderr=subprocess.PIPE))
        check(f"interrupted_{sig.name}", bool(stray), "the new file never appeared")
        proc.send_signal(sig)
        status = proc.wait(TIMEOUT)
        stop_writing(d, writer)
        # Wine ends a run stopped by Ctrl-C with status 0 (Windows with 0xC000013A): its status is
        # not the program's to give.
        if not (WINDOWS and sig == signal.SIGINT):
            check(f"interrupted_{sig.name}", status == -sig, f"status {status}")
        left = settled_listing(d, before)
        check(f"interrupted_{sig.name}", read(os.path.join(d, "out")) == b"old" and left == before, str(left))


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def interrupted_in_a_terminal(d):
    """Under Wine, the program on a console of its own (a tmux pane), ended while the output is
    written: Ctrl-C typed at the console, the console closed under it (the pane's session killed),
    and, from a Windows program on the same console (tests/windows/end_child.cpp), a Ctrl-C sent
    with GenerateConsoleCtrlEvent and TerminateProcess."""
    if not WINDOWS:
        return
    if not shutil.which("tmux"):
        print("note: no tmux here; Ctrl-C at a console and a closed console are left out", file=sys.stderr)
        return
    before = listing(d)
    socket = f"zep-files-{os.getpid()}"
    tmux = ["tmux", "-u", "-L", socket, "-f", os.devnull]
    cases = [("ctrl_c_typed", ["send-keys", "-t", "run", "C-c"], None), ("console_closed", ["kill-server"], None)]
    if END_CHILD:
        cases += [("ctrl_c_sent", None, "ctrl-c"), ("terminated", None, "terminate")]
    else:
        print("note: no --end-child; GenerateConsoleCtrlEvent and TerminateProcess are left out", file=sys.stderr)
    for name, keys, how in cases:
        beside = folder()  # not in the folder watched
        status_file, when = os.path.join(beside, "status"), os.path.join(beside, "now")

        def start(args):
            program = [EXE] + args
            if how:
                program = [END_CHILD, how, windows_path(when), windows_path(EXE)] + args
            command = f"{shlex.join(WRAPPER + program)}; echo $? > {shlex.quote(status_file)}"
            subprocess.run(tmux + ["new-session", "-d", "-s", "run", "-c", d, command], check=True, timeout=30)

        _, writer, stray = start_writing(d, start)
        check(f"interrupted_{name}", bool(stray), "the new file never appeared")
        if keys:
            subprocess.run(tmux + keys, timeout=30)
        else:
            write(when, b"")
        if keys != ["kill-server"]:
            deadline = time.time() + TIMEOUT
            while not (os.path.exists(status_file) and os.path.getsize(status_file)) and time.time() < deadline:
                time.sleep(0.05)
            status = read(status_file).strip() if os.path.exists(status_file) else b"none"
            # end_child gives 1, TerminateProcess's code, or 90 and up when the program did not end.
            expected = {"terminate": (b"1",), "ctrl-c": (b"0", b"58")}.get(how)
            check(f"interrupted_{name}", status != b"none" and (expected is None or status in expected),
                  f"status {status!r}")
        stop_writing(d, writer)
        subprocess.run(tmux + ["kill-server"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        left = settled_listing(d, before)
        check(f"interrupted_{name}", read(os.path.join(d, "out")) == b"old" and left == before, str(left))


def changed_while_read():
    """A file cut short while it is streamed: the answer for what was read, or a message; never a
    crash. Its output decrypts to a prefix of the file."""
    if WINDOWS:
        return
    d = folder()
    data = b"0123456789abcdef" * (4 << 20)  # 64 MiB
    for delay in (0.0, 0.01, 0.05):
        write(os.path.join(d, "f"), data)
        proc = subprocess.Popen(WRAPPER + [EXE, "--mode", "加密", "--shift", "1", "--file", "f", "--output", "o"],
                                cwd=d, stderr=subprocess.PIPE)
        time.sleep(delay)
        os.truncate(os.path.join(d, "f"), len(data) // 2)
        _, err = proc.communicate(timeout=TIMEOUT)
        check("shrunk_while_read", proc.returncode in (0, 1) and (proc.returncode == 0) == (err == b""),
              f"status {proc.returncode} {err!r}")
        if proc.returncode == 0:
            got = read(os.path.join(d, "o"))
            back = bytes(b - 1 for b in got)
            check("shrunk_while_read", len(back) >= len(data) // 2 and data.startswith(back), f"{len(back)} bytes")


def rewritten_while_read():
    """A byte of a file rewritten while the file is streamed or held: the answer for the file as it
    was (the byte read before it changed) or as it became (0xFF: invalid UTF-8, nothing written)."""
    if WINDOWS:
        return
    d = folder()
    data = b"0123456789abcdef" * (4 << 20)  # 64 MiB
    for extra in (["--output", "o"], []):
        for where in (1 << 20, len(data) // 2, len(data) - 1):
            write(os.path.join(d, "f"), data)
            write(os.path.join(d, "o"), b"old")
            proc = subprocess.Popen(WRAPPER + [EXE, "--mode", "加密", "--shift", "1", "--file", "f"] + extra, cwd=d,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            time.sleep(0.005)
            with open(os.path.join(d, "f"), "r+b") as f:
                f.seek(where)
                f.write(b"\xff")
            out, err = proc.communicate(timeout=TIMEOUT)
            got = read(os.path.join(d, "o")) if extra else out
            name = f"rewritten_while_read_{'streamed' if extra else 'held'}"
            if proc.returncode == 0:
                check(name, got == bytes(b + 1 for b in data), "an answer for no version of the file")
            else:
                check(name, proc.returncode == 1 and err.startswith("执行失败: 输入文本不是合法的 UTF-8 编码。\n".encode())
                      and f"第 {where} 字节".encode() in err and (not extra or got == b"old"),
                      f"status {proc.returncode} {err!r}")


def devices_and_descriptors():
    """An output that names a device or a descriptor is written, not replaced; only a whole result
    reaches it."""
    if WINDOWS:
        return
    d = folder()
    write(os.path.join(d, "f"), b"hello\n")
    write(os.path.join(d, "bad"), b"ab\xff")
    enc = ["--mode", "加密", "--shift", "1", "--file"]
    with open(os.path.join(d, "appended"), "ab") as out:
        out.write(b"abc\n")
        out.flush()
        status = subprocess.run(WRAPPER + [EXE] + enc + ["f", "--output", "/dev/stdout"], cwd=d, stdout=out).returncode
    check("output_to_standard_output", status == 0 and read(os.path.join(d, "appended")) == b"abc\nifmmp\v",
          repr(read(os.path.join(d, "appended"))))
    status, out, err = run(enc + ["f", "--output", "/dev/null"], cwd=d)
    check("output_to_device", (status, out, err) == (0, b"", b"") and stat.S_ISCHR(os.stat("/dev/null").st_mode), "")
    status, out, err = run(enc + ["bad", "--output", "/dev/stdout"], cwd=d)
    check("failure_into_descriptor_writes_nothing", status == 1 and out == b"", repr(out))


def chinese_names():
    d = folder()
    os.mkdir(os.path.join(d, "文件夹"))
    write(os.path.join(d, "文件夹", "明文.txt"), "你好，世界\n".encode())
    status, out, err = run(["--mode", "加密", "--shift", "3", "--file", "文件夹/明文.txt", "--output", "文件夹/密文.txt"],
                           cwd=d)
    check("chinese_names", status == 0 and err == b"", repr(err))
    status, out, err = run(["--mode", "解密", "--shift", "3", "--file", "文件夹/密文.txt"], cwd=d)
    check("chinese_names", (status, out) == (0, "你好，世界\n".encode()), repr(out))
    # Replacing an existing file.
    status, _, _ = run(["--mode", "加密", "--shift", "4", "--file", "文件夹/明文.txt", "--output", "文件夹/密文.txt"], cwd=d)
    status, out, _ = run(["--mode", "解密", "--shift", "4", "--file", "文件夹/密文.txt"], cwd=d)
    check("chinese_names_replaced", (status, out) == (0, "你好，世界\n".encode()), repr(out))
    check("chinese_names", sorted(os.listdir(os.path.join(d, "文件夹"))) == ["密文.txt", "明文.txt"],
          str(os.listdir(os.path.join(d, "文件夹"))))
    status, out, err = run(["--mode", "加密", "--shift", "3", "--file", "没有.txt"], cwd=d)
    check("chinese_missing", (status, err) == (1, "无法打开输入文件“没有.txt”: 没有这个文件或文件夹。\n".encode()), repr(err))


def main():
    global EXE, END_CHILD, WRAPPER, WINDOWS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wrapper", default="")
    parser.add_argument("--platform", choices=["posix", "windows"], default="posix")
    parser.add_argument("--end-child", help="end_child.exe (tests/windows/end_child.cpp), for the Windows stage")
    parser.add_argument("--sanitized", action="store_true", help="accepted for symmetry; nothing depends on it")
    options = parser.parse_args()
    EXE = os.path.abspath(options.exe)
    WRAPPER = shlex.split(options.wrapper)
    WINDOWS = options.platform == "windows"
    END_CHILD = os.path.abspath(options.end_child) if options.end_child else None
    for case in (round_trips, messages, permission_messages, where_it_fails, chinese_names, in_place_and_links,
                 windows_attributes_and_links, all_or_nothing, large_files, changed_while_read, rewritten_while_read,
                 devices_and_descriptors):
        case()
    print(f"{passed} checks passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
