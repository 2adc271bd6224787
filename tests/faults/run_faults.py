#!/usr/bin/env python3
"""Faults around the program, done for real: an input file rewritten or truncated while the
program reads it, output that cannot be written or whose close fails, a reader that leaves (also
while the program waits for input), a non-blocking output pipe, an input that is the output (a
file or a pipe), the rest of the input left for the next reader, unreadable input (also in the
middle of a line), exhausted memory and the memory a waiting menu holds. Each case runs the built
program and checks its streams and exit status.

    run_faults.py --exe PATH [--size BYTES] [--sanitized] [--only NAME...]

--size sets the length of the long text lines (default 8 MiB). --sanitized leaves out the cases
that limit or measure the memory of the program, which a sanitizer's own reservations would exceed. Every child
runs in a process group of its own, bounded by a timeout, and the whole group is killed when the
time is up. The last line reads "N passed, N failed"; the exit status is 1 when any case failed.
"""

import argparse
import os
import pty
import resource
import signal
import subprocess
import socket
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # leave no cache files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
import dialogue_model as model  # noqa: E402

# The menu's texts, from the one model of its dialogue; the replies with their line break.
BANNER = model.BANNER
CMD = model.COMMAND_PROMPT
SHIFT = model.SHIFT_PROMPT
DIRECTION = model.DIRECTION_PROMPT
TEXT = model.TEXT_PROMPT
TOKENS = model.TOKENS_PROMPT
RESULT = model.RESULT
EXITED = model.EXITED
UNSUPPORTED = model.UNKNOWN_COMMAND + b"\n"
BAD_SHIFT = model.BAD_SHIFT + b"\n"
BAD_UTF8 = model.ERROR + model.INVALID_UTF8.encode() + b"\n"
NOT_BINARY = model.ERROR + model.LEGACY_NOT_BINARY.encode() + b"\n"
LEGACY_RANGE = model.ERROR + model.LEGACY_ENCODE_RANGE.encode() + b"\n"
NO_SPACE = "无法写入标准输出: 设备上没有空间。\n".encode()
NOT_OPEN = "无法写入标准输出: 未打开。\n".encode()
DEVICE_ERROR = "无法写入标准输出: 设备出错。\n".encode()
READ_DEVICE_ERROR = "无法读取标准输入: 设备出错。\n".encode()
OUT_OF_MEMORY = "内存不足。\n".encode()
SAME_FILE = "标准输入与标准输出是同一个文件，输出会被再次读入。\n".encode()
TIMEOUT = 60


class Failure(Exception):
    pass


class Skipped(Exception):
    """The machine lacks what a case needs (not a fault of the program): the case says so and is
    counted apart."""


def expect(condition, message):
    if not condition:
        raise Failure(message)


def start(argv, **kwargs):
    """Starts a child in a process group of its own, with the default SIGPIPE disposition."""
    return subprocess.Popen(argv, start_new_session=True, **kwargs)


def kill_group(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def finish(proc, timeout=TIMEOUT):
    """Waits for a child; on timeout kills its whole group and fails."""
    try:
        return proc.wait(timeout)
    except subprocess.TimeoutExpired:
        kill_group(proc)
        proc.wait()
        raise Failure(f"still running after {timeout} s")


def run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, preexec_fn=None, timeout=TIMEOUT, env=None):
    """Runs to the end and returns (status, stdout, stderr)."""
    proc = start(argv, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, preexec_fn=preexec_fn, env=env)
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        kill_group(proc)
        proc.communicate()
        raise Failure(f"still running after {timeout} s")
    return proc.returncode, out or b"", err


def shift_bytes(data, delta):
    """The shift of ASCII text whose moved values stay ASCII."""
    return bytes(b + delta for b in data)


def legacy_tokens(data, delta):
    return b" ".join(format(b + delta, "b").encode() for b in data)


# A changed input file: the program must answer for exactly one version of the line.

class Scenario:
    """A dialogue file of one long line, a byte of it to damage and every answer that the program
    may give: the one for the line as it was and the one for the damaged line."""

    def __init__(self, name, header, line, offset, damage, answers):
        self.name, self.header, self.line, self.offset, self.damage = name, header, line, offset, damage
        self.answers = answers

    def file_bytes(self):
        return self.header + self.line + b"\nexit\n"


def scenarios(size):
    text = b"a" * size
    tokens = b" ".join([b"1100001"] * (size // 8))
    out = []
    for where in (0.0, 0.5, 0.999):
        at = min(int(size * where), size - 1)
        prompts = BANNER + CMD + SHIFT + TEXT
        original = prompts + RESULT + shift_bytes(text, 3) + b"\n" + CMD + EXITED
        damaged = prompts + BAD_UTF8 + CMD + EXITED
        out.append(Scenario(f"encrypt, byte {at} becomes 0xFF", "加密\n3\n".encode(), text, at, b"\xff",
                            [original, damaged]))
        prompts = BANNER + CMD + SHIFT + DIRECTION + TEXT
        original = prompts + RESULT + legacy_tokens(text, 3) + b"\n" + CMD + EXITED
        damaged = prompts + LEGACY_RANGE + CMD + EXITED
        out.append(Scenario(f"legacy encrypt, byte {at} becomes 0xFF", "兼容加密\n3\n+\n".encode(), text, at,
                            b"\xff", [original, damaged]))
        at = min(int(len(tokens) * where), len(tokens) - 2) // 8 * 8  # the first digit of a token
        prompts = BANNER + CMD + SHIFT + DIRECTION + TOKENS
        original = prompts + RESULT + b"d" * (size // 8) + b"\n" + CMD + EXITED
        damaged = prompts + NOT_BINARY + CMD + EXITED
        out.append(Scenario(f"legacy decrypt, digit {at} becomes 2", "兼容解密\n3\n-\n".encode(), tokens, at, b"2",
                            [original, damaged]))
    return out


def changed_file_case(exe, scenario, delay, workdir):
    path = os.path.join(workdir, "input.txt")
    with open(path, "wb") as fh:
        fh.write(scenario.file_bytes())
    with open(path, "rb") as stdin:
        proc = start([exe], stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        # Unbuffered: the program is past its first flush and reads the file now.
        first = os.read(proc.stdout.fileno(), 1)
        time.sleep(delay)
        with open(path, "r+b") as fh:
            fh.seek(len(scenario.header) + scenario.offset)
            fh.write(scenario.damage)
        rest, stderr = proc.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"still running after {TIMEOUT} s")
    finally:
        kill_group(proc)
    output = first + rest
    expect(proc.returncode == 0, f"exit status {proc.returncode}, stderr {stderr[:200]!r}")
    expect(stderr == b"", f"standard error {stderr[:200]!r}")
    expect(output in scenario.answers,
           f"the output ({len(output)} bytes, starting {output[:60]!r}) answers no version of the input")


# A truncated input file: the input simply ends where the file now ends.

def truncation_transcript(prefix_length, size):
    """What the dialogue "加密 / 3 / a*size / exit" writes when only its first bytes arrive."""
    header = "加密\n3\n".encode()
    whole = header + b"a" * size + b"\nexit\n"
    seen = whole[:prefix_length]
    out = BANNER + CMD
    if not seen:
        return 1, out
    if not seen.startswith("加密".encode()):
        return 1, out + UNSUPPORTED + CMD
    out += SHIFT
    if len(seen) < len("加密\n3".encode()):
        return 1, out + BAD_SHIFT
    out += TEXT
    if len(seen) <= len(header):
        return 1, out
    text = seen[len(header):].split(b"\n")[0]
    out += RESULT + b"d" * len(text) + b"\n" + CMD
    command = seen[len(header) + size + 1:]
    if len(seen) <= len(header) + size + 1:
        return 1, out
    if command.rstrip(b"\n") == b"exit":
        return 0, out + EXITED
    return 1, out + UNSUPPORTED + CMD


def truncation_case(exe, new_size_fraction, delay, size, workdir):
    path = os.path.join(workdir, "truncated.txt")
    header = "加密\n3\n".encode()
    with open(path, "wb") as fh:
        fh.write(header + b"a" * size + b"\nexit\n")
    new_size = int((len(header) + size) * new_size_fraction)
    with open(path, "rb") as stdin:
        proc = start([exe], stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    output = []
    errors = []
    threads = [threading.Thread(target=lambda: output.append(proc.stdout.read())),
               threading.Thread(target=lambda: errors.append(proc.stderr.read()))]
    for thread in threads:
        thread.start()
    time.sleep(delay)
    os.truncate(path, new_size)
    status = finish(proc)
    for thread in threads:
        thread.join()
    expect(status in (0, 1), f"exit status {status} (a signal?)")
    expect(errors[0] == b"", f"standard error {errors[0][:200]!r}")
    out = output[0]
    result = out.find(RESULT)
    candidates = list(range(0, len(header) + 1)) + [len(header) + size + 1 + j for j in range(6)]
    if result >= 0:
        tail = out[result + len(RESULT):]
        text_length = len(tail) - len(tail.lstrip(b"d"))
        candidates.append(len(header) + text_length)
    answers = [truncation_transcript(m, size) for m in candidates]
    expect((status, out) in answers,
           f"status {status} and output ({len(out)} bytes, ending {out[-60:]!r}) fit no prefix of the file")


# Output that cannot be written.

def unwritable_cases(exe):
    cases = []
    dialogue = "加密\n3\nHello\nexit\n".encode()
    cli = [exe, "--mode", "加密", "--shift", "3", "--text", "Hello"]
    bad_cli = [exe, "--mode", "加密", "--shift", "x", "--text", "Hello"]
    bad_shift = "参数错误: --shift 必须是合法整数。\n".encode()

    def full(argv, stdin, stderr):
        def case():
            with open("/dev/full", "wb") as target:
                status, _, err = run(argv, stdin=stdin_pipe(stdin), stdout=target)
            expect((status, err) == (1, stderr), f"status {status}, standard error {err!r}")
        return case

    def closed(argv, stdin, stderr):
        def case():
            status, _, err = run(argv, stdin=stdin_pipe(stdin), stdout=None, preexec_fn=lambda: os.close(1))
            expect((status, err) == (1, stderr), f"status {status}, standard error {err!r}")
        return case

    for kind, make in (("/dev/full", full), ("closed", closed)):
        message = NO_SPACE if kind == "/dev/full" else NOT_OPEN
        cases.append((f"standard output {kind}: command line", make(cli, None, message)))
        cases.append((f"standard output {kind}: command line, argument error", make(bad_cli, None, bad_shift + message)))
        cases.append((f"standard output {kind}: menu", make([exe], dialogue, message)))
    # A line large enough to be shared between two cores: the failure must stop the helper too.
    for word, line in (("加密", b"x" * (16 << 20)), ("兼容加密", b"x" * (16 << 20)), ("兼容解密", b"100 " * (4 << 20))):
        large = f"{word}\n3\n".encode() + (b"+\n" if word.startswith("兼容") else b"") + line + b"\nexit\n"
        cases.append((f"standard output /dev/full: menu, {word} of a 16 MiB line", full([exe], large, NO_SPACE)))
    return cases


def stdin_pipe(data):
    """A readable file holding `data` (a pipe would need a feeding thread), or no input."""
    if data is None:
        return subprocess.DEVNULL
    handle = tempfile.TemporaryFile()
    handle.write(data)
    handle.seek(0)
    return handle


# A reader that leaves.

def reader_leaves_case(exe, producer, reader_bytes):
    """producer | main | reader that takes `reader_bytes` bytes and leaves. main must end at once
    and quietly (status 1, nothing on standard error) although its input never ends."""
    feed = start(producer, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    prog = start([exe], stdin=feed.stdout, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    feed.stdout.close()
    try:
        got = prog.stdout.read(reader_bytes)
        prog.stdout.close()
        status = finish(prog, timeout=20)
        err = prog.stderr.read()
    finally:
        kill_group(prog)
        kill_group(feed)
        feed.wait()
    expect(len(got) == reader_bytes, f"the reader got {len(got)} bytes")
    expect((status, err) == (1, b""), f"status {status}, standard error {err[:200]!r}")


def waiting_reader_leaves_case(exe, terminal):
    """main waits for input that does not come (a pipe whose writer stays silent, or a terminal
    where nobody types) while the reader of its output takes a byte and leaves: main must end at
    once and quietly, without waiting for a line."""
    if terminal:
        master, slave = pty.openpty()
        stdin, held = slave, (master, slave)
    else:
        read_end, write_end = os.pipe()
        stdin, held = read_end, (read_end, write_end)
    try:
        prog = start([exe], stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            got = os.read(prog.stdout.fileno(), 1)
            prog.stdout.close()
            left = time.monotonic()
            status = finish(prog, timeout=10)
            waited = time.monotonic() - left
            err = prog.stderr.read()
        finally:
            kill_group(prog)
    finally:
        for fd in held:
            os.close(fd)
    expect(got == BANNER[:1], f"the reader got {got!r}")
    expect((status, err) == (1, b""), f"status {status}, standard error {err[:200]!r}")
    expect(waited < 5, f"ended {waited:.1f} s after the reader left")


ENDLESS_DIALOGUE = [sys.executable, "-c", """
import sys
line = "加密\\n3\\nhello\\n".encode() * 4096
while True:
    sys.stdout.buffer.write(line)
"""]
LARGE_LINE = [sys.executable, "-c", """
import sys
sys.stdout.buffer.write("加密\\n3\\n".encode() + b"a" * (32 << 20) + b"\\nexit\\n")
"""]
ENDLESS_LINE = [sys.executable, "-c", """
import sys
block = b"a" * (1 << 20)
while True:
    sys.stdout.buffer.write(block)
"""]


# A non-blocking output pipe.

def non_blocking_case(exe, argv_tail, stdin_data, expected):
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    try:
        proc = start([exe] + argv_tail, stdin=stdin_pipe(stdin_data), stdout=write_end, stderr=subprocess.PIPE)
    finally:
        os.close(write_end)
    time.sleep(0.3)  # the pipe fills and stays full for a while
    chunks = []
    with os.fdopen(read_end, "rb") as reader:
        while chunk := reader.read(4096):
            chunks.append(chunk)
            time.sleep(0.0005)
    status = finish(proc)
    err = proc.stderr.read()
    proc.stderr.close()
    out = b"".join(chunks)
    expect((status, err) == (0, b""), f"status {status}, standard error {err[:200]!r}")
    expect(out == expected, f"{len(out)} of {len(expected)} bytes arrived, or they differ")


# An input that is the output.

def self_append_case(exe, open_output, workdir):
    path = os.path.join(workdir, "self.txt")
    content = "加密\n3\nHello\nexit\n".encode()
    with open(path, "wb") as fh:
        fh.write(content)

    def limit_and_redirect():
        # A file-size limit, so that a fault cannot fill the disk.
        resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))
        os.dup2(open_output(path), 1)

    before = open(path, "rb").read()
    with open(path, "rb") as stdin:
        status, _, err = run([exe], stdin=stdin, stdout=None, preexec_fn=limit_and_redirect)
    after = open(path, "rb").read()
    expect((status, err) == (1, SAME_FILE), f"status {status}, standard error {err[:200]!r}")
    expected_after = b"" if before and open_output is truncating else before
    expect(after == expected_after, f"the file changed: {after[:80]!r}")


def appending(path):
    return os.open(path, os.O_WRONLY | os.O_APPEND)


def truncating(path):
    return os.open(path, os.O_WRONLY | os.O_TRUNC)


def read_write(path):
    return os.open(path, os.O_RDWR)


def shared_pipe_case(exe, kind, workdir):
    """Standard input and output are one pipe: a FIFO opened both ways (`main <>p >&0`), or the two
    ends of one pipe. The menu would read back its own prompts; it must refuse at once."""
    if kind == "fifo":
        path = os.path.join(workdir, "fifo")
        os.mkfifo(path)
        descriptor = os.open(path, os.O_RDWR)
        ends, held = (descriptor, descriptor), (descriptor,)
        os.unlink(path)
    else:
        ends = held = os.pipe()
    try:
        status, _, err = run([exe], stdin=ends[0], stdout=ends[1], timeout=10)
    finally:
        for fd in held:
            os.close(fd)
    expect((status, err) == (1, SAME_FILE), f"status {status}, standard error {err[:200]!r}")


def shared_socket_case(exe):
    """One socket as standard input and output, as a network service gets it: what the program writes
    goes to the peer, never back to itself, so the dialogue runs as usual."""
    ours, theirs = socket.socketpair()
    with ours:
        with theirs:
            proc = start([exe], stdin=theirs, stdout=theirs, stderr=subprocess.PIPE)
        ours.sendall("加密\n3\nHello\nexit\n".encode())
        ours.shutdown(socket.SHUT_WR)
        ours.settimeout(TIMEOUT)
        chunks = []
        while chunk := ours.recv(65536):
            chunks.append(chunk)
    status = finish(proc)
    err = proc.stderr.read()
    proc.stderr.close()
    expected = BANNER + CMD + SHIFT + TEXT + RESULT + b"Khoor\n" + CMD + EXITED
    expect((status, err) == (0, b""), f"status {status}, standard error {err[:200]!r}")
    expect(b"".join(chunks) == expected, f"the peer got {b''.join(chunks)[:200]!r}")


# The rest of the input after the exit word.

def rest_case(exe, dialogue, rest, workdir):
    path = os.path.join(workdir, "rest.txt")
    with open(path, "wb") as fh:
        fh.write(dialogue + rest)
    with open(path, "rb") as stdin:
        status, _, err = run([exe], stdin=stdin)
        position = os.lseek(stdin.fileno(), 0, os.SEEK_CUR)  # shared with the child
        left = stdin.read()
    expect((status, err) == (0, b""), f"status {status}, standard error {err[:200]!r}")
    expect(position == len(dialogue), f"input left at byte {position}, expected {len(dialogue)}")
    expect(left == rest, "the next reader did not get the rest")
    # The same as a shell script has it.
    script = f'{{ "$1" > /dev/null; cat; }} < "$2"'
    status, out, err = run(["sh", "-c", script, "sh", exe, path])
    expect((status, out) == (0, rest), f"the shell's next reader got {out[:80]!r} (status {status})")


# Input that cannot be read.

def unreadable_case(exe, stdin, message):
    if stdin is None:
        status, out, err = run([exe], stdin=None, preexec_fn=lambda: os.close(0))
    else:
        status, out, err = run([exe], stdin=stdin)
    expect(status == 1, f"exit status {status}")
    expect(out == BANNER + CMD, f"standard output {out[:200]!r}")
    expect(err == message, f"standard error {err!r}")


def read_error_mid_line_case(exe, given, expected_out, workdir):
    """Standard input is a file on a file system whose read fails with EIO after it has handed over
    `given`, whose last line has no line feed: the failed read cut that line off, and nothing may
    answer it as if it were whole."""
    with FailingMount(workdir, "EIO", given) as mount:
        with open(os.path.join(mount, "input"), "rb") as stdin:
            status, out, err = run([exe], stdin=stdin)
    expect((status, err) == (1, READ_DEVICE_ERROR), f"status {status}, standard error {err!r}")
    expect(out == expected_out, f"standard output ends {out[-60:]!r}")


def hung_up_terminal_case(exe):
    """Standard input is a terminal that is hung up (its master closed) while the menu waits for a
    command: a read already waiting fails with EIO, a read after the hang-up finds a clean end;
    either way the input failed, and the run says so."""
    master, slave = pty.openpty()
    try:
        prog = start([exe], stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            prompt = prog.stdout.read(len(BANNER + CMD))
            time.sleep(0.2)  # waiting for the command
            os.close(master)
            master = None
            out, err = prog.communicate(timeout=TIMEOUT)
        finally:
            kill_group(prog)
    finally:
        os.close(slave)
        if master is not None:
            os.close(master)
    expect(prompt + out == BANNER + CMD, f"standard output {(prompt + out)[:200]!r}")
    expect((prog.returncode, err) == (1, READ_DEVICE_ERROR), f"status {prog.returncode}, standard error {err!r}")


def out_of_memory_case(exe):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
    with open("/dev/zero", "rb") as zero:
        status, out, err = run([exe], stdin=zero, preexec_fn=limit)
    expect((status, err) == (1, "内存不足。\n".encode()), f"status {status}, standard error {err[:300]!r}")
    expect(out == BANNER + CMD, f"standard output {out[:200]!r}")


# The memory a waiting menu holds. Where the system counts commitments (vm.overcommit_memory=2) it
# charges every writable private page from the moment it is mapped, MAP_NORESERVE or not; the
# kernel shows the same pages as VmData in /proc/PID/status and limits them by RLIMIT_DATA, under
# any policy, so these cases run on any machine.

def data_pages(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmData:"):
                return int(line.split()[1]) << 10
    raise Failure("no VmData in /proc/PID/status")


def waiting_menu_memory_case(exe):
    """The menu waits for its first line from a pipe: the reservation for a long line may be address
    space, but no writable memory beyond a few megabytes."""
    read_end, write_end = os.pipe()
    prog = start([exe], stdin=read_end, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(read_end)
    try:
        prompt = prog.stdout.read(len(BANNER + CMD))
        writable = data_pages(prog.pid)
    finally:
        os.close(write_end)
        status = finish(prog)
        prog.stdout.close()
        prog.stderr.close()
    expect(prompt == BANNER + CMD, f"standard output {prompt[:200]!r}")
    expect(status == 1, f"exit status {status}")
    expect(writable < 64 << 20, f"the waiting menu holds {writable >> 20} MiB of writable memory")


def refused_commit_case(exe):
    """An endless line under a 512 MiB limit on writable memory (RLIMIT_DATA): the line's memory is
    refused as it grows, and the run ends with the message, not by a signal."""
    def limit():
        resource.setrlimit(resource.RLIMIT_DATA, (512 << 20, 512 << 20))
    with open("/dev/zero", "rb") as zero:
        status, out, err = run([exe], stdin=zero, preexec_fn=limit)
    expect((status, err) == (1, OUT_OF_MEMORY), f"status {status}, standard error {err[:300]!r}")
    expect(out == BANNER + CMD, f"standard output {out[:200]!r}")


# Files on a file system that fails as network and FUSE file systems do: a read that fails after
# some bytes, a write whose failure shows only at close. tests/faults/failing_fs.py, mounted with
# FUSE (needs /dev/fuse, root and Debian's python3-fusepy).

def fuse_missing(python):
    """Why this machine cannot mount the failing file system, or None when it can."""
    if not os.path.exists("/dev/fuse"):
        return "no /dev/fuse"
    if os.geteuid() != 0:
        return "mounting the test's FUSE file system needs root"
    # Debian names the module fusepy; elsewhere it is fuse.
    probe = subprocess.run([python, "-c", "try:\n import fusepy\nexcept ImportError:\n import fuse"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        return f"{python} cannot import fusepy (Debian's python3-fusepy)"
    return None


class FailingMount:
    def __init__(self, workdir, error, given=None):
        server = os.path.join(os.path.dirname(os.path.abspath(__file__)), "failing_fs.py")
        # Debian's python3-fusepy is for Debian's Python, which may not be the one running this.
        python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
        missing = fuse_missing(python)
        if missing is not None:
            raise Skipped(missing)
        self.path = tempfile.mkdtemp(dir=workdir)
        self.proc = start([python, server, self.path, error] + ([given] if given is not None else []),
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def __enter__(self):
        deadline = time.monotonic() + 10
        while not os.path.ismount(self.path):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.__exit__()
                raise Failure(f"no FUSE mount: {self.proc.stderr.read()[-300:]!r}")
            time.sleep(0.02)
        return self.path

    def __exit__(self, *_):
        subprocess.run(["umount", self.path], stderr=subprocess.DEVNULL)
        try:
            finish(self.proc, timeout=10)
        finally:
            self.proc.stderr.close()


def failing_close_case(exe, argv_tail, stdin_data, error, message, workdir):
    with FailingMount(workdir, error) as mount:
        descriptor = os.open(os.path.join(mount, "out.txt"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        try:
            status, _, err = run([exe] + argv_tail, stdin=stdin_pipe(stdin_data), stdout=descriptor)
        finally:
            try:
                os.close(descriptor)
            except OSError:
                pass  # this close fails too
        written = os.stat(os.path.join(mount, "out.txt")).st_size
    expect(written > 0, "nothing was written before the close")
    expect((status, err) == (1, message), f"status {status}, standard error {err[:200]!r}")


def failing_close_cases(exe, workdir):
    dialogue = "加密\n3\nHello\nexit\n".encode()
    cli = ["--mode", "加密", "--shift", "3", "--text", "Hello"]
    cases = []
    for error, message in (("EIO", DEVICE_ERROR), ("ENOSPC", NO_SPACE)):
        for how, argv_tail, stdin_data in (("command line", cli, None), ("menu", [], dialogue)):
            cases.append((f"close of standard output fails with {error}: {how}",
                          lambda a=argv_tail, d=stdin_data, e=error, m=message:
                          failing_close_case(exe, a, d, e, m, workdir)))
    return cases


# No thread to be had: long lines are shared with a helper thread where one can be started.

NOBODY = 65534


def no_threads():
    """In the child: no new thread (nor process) can start. As root the limit binds only once the
    process is someone else, so it becomes nobody first."""
    if os.getuid() == 0:
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)
    resource.setrlimit(resource.RLIMIT_NPROC, (1, 1))


def reachable_copy(exe, workdir):
    """A copy of the program that nobody may run (the build tree may be private)."""
    directory = tempfile.mkdtemp(dir=workdir)
    os.chmod(workdir, 0o711)
    os.chmod(directory, 0o755)
    path = os.path.join(directory, os.path.basename(exe))
    with open(exe, "rb") as source, open(path, "wb") as target:
        target.write(source.read())
    os.chmod(path, 0o755)
    return path


def no_thread_case(exe, dialogue, expected, through_pipes, workdir):
    """The limit must bind (a shell cannot fork under it), and main must then give the same answer
    on one thread as it gives on two."""
    status, _, err = run(["/bin/sh", "-c", "/bin/true & wait"], preexec_fn=no_threads)
    expect(status != 0 and err != b"", f"the limit does not bind here: the shell forked (status {status})")
    program = reachable_copy(exe, workdir)
    # LeakSanitizer's check at exit needs a task of its own, which the limit forbids.
    env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
    if through_pipes:
        feed = start(["cat"], stdin=stdin_pipe(dialogue), stdout=subprocess.PIPE)
        try:
            status, out, err = run([program], stdin=feed.stdout, preexec_fn=no_threads, env=env)
        finally:
            feed.stdout.close()
            finish(feed)
    else:
        with tempfile.TemporaryFile(dir=workdir) as target:
            status, _, err = run([program], stdin=stdin_pipe(dialogue), stdout=target, preexec_fn=no_threads,
                                 env=env)
            target.seek(0)
            out = target.read()
    expect((status, err) == (0, b""), f"status {status}, standard error {err[:300]!r}")
    expect(out == expected, f"{len(out)} bytes written, {len(expected)} expected, or they differ")


def no_thread_cases(exe, size, workdir):
    text = b"a" * size
    tokens = b" ".join([b"1100001"] * (size // 8))  # "a", moved by 3 on the way back: "d"
    works = (("加密", "加密\n3\n".encode() + text, SHIFT + TEXT, shift_bytes(text, 3)),
             ("解密", "解密\n3\n".encode() + text, SHIFT + TEXT, shift_bytes(text, -3)),
             ("兼容加密", "兼容加密\n3\n+\n".encode() + text, SHIFT + DIRECTION + TEXT, legacy_tokens(text, 3)),
             ("兼容解密", "兼容解密\n3\n-\n".encode() + tokens, SHIFT + DIRECTION + TOKENS, b"d" * (size // 8)))
    cases = []
    for word, command, prompts, answer in works:
        expected = BANNER + CMD + prompts + RESULT + answer + b"\n" + CMD + EXITED
        for through_pipes in (False, True):
            how = "cat | main | reader" if through_pipes else "main < file > file"
            cases.append((f"no thread to be had: {word} of a {size >> 20} MiB line, {how}",
                          lambda d=command + b"\nexit\n", e=expected, p=through_pipes:
                          no_thread_case(exe, d, e, p, workdir)))
    return cases


def all_cases(exe, size, sanitized, workdir):
    cases = []
    for scenario in scenarios(size):
        for delay in (0, 0.001, 0.01):
            cases.append((f"file changed while read: {scenario.name}, after {delay} s",
                          lambda s=scenario, d=delay: changed_file_case(exe, s, d, workdir)))
    for fraction in (0, 0.5, 0.999):
        for delay in (0, 0.002, 0.02):
            cases.append((f"file truncated to {fraction:.0%} while read, after {delay} s",
                          lambda f=fraction, d=delay: truncation_case(exe, f, d, size, workdir)))
    cases += unwritable_cases(exe)
    cases.append(("reader leaves: endless dialogue | main | head -c 100",
                  lambda: reader_leaves_case(exe, ENDLESS_DIALOGUE, 100)))
    cases.append(("reader leaves: endless line | main | head -c 1",
                  lambda: reader_leaves_case(exe, ENDLESS_LINE, 1)))
    cases.append(("reader leaves: a 32 MiB line | main | head -c 100",
                  lambda: reader_leaves_case(exe, LARGE_LINE, 100)))
    for terminal, how in ((False, "a silent pipe"), (True, "a terminal where nobody types")):
        cases.append((f"reader leaves while main waits for input from {how}",
                      lambda t=terminal: waiting_reader_leaves_case(exe, t)))
    text = b"x" * 120000
    cases.append(("non-blocking output pipe: command line, 120,001 bytes",
                  lambda: non_blocking_case(exe, ["--mode", "encrypt", "--shift", "1", "--text", text],
                                            None, shift_bytes(text, 1) + b"\n")))
    line = b"x" * (4 << 20)
    cases.append(("non-blocking output pipe: menu, a 4 MiB result",
                  lambda: non_blocking_case(exe, [], "加密\n1\n".encode() + line + b"\nexit\n",
                                            BANNER + CMD + SHIFT + TEXT + RESULT + shift_bytes(line, 1) + b"\n"
                                            + CMD + EXITED)))
    for name, how in (("main < f >> f", appending), ("main < f > f", truncating), ("main < f 1<> f", read_write)):
        cases.append((f"input is output: {name}", lambda h=how: self_append_case(exe, h, workdir)))
    for kind, name in (("fifo", "main <>p >&0"), ("pipe", "the two ends of one pipe")):
        cases.append((f"input is output: {name}", lambda k=kind: shared_pipe_case(exe, k, workdir)))
    cases.append(("input is output, not refused: one socket both ways", lambda: shared_socket_case(exe)))
    cases += failing_close_cases(exe, workdir)
    dialogue = "加密\n3\nHello\nexit\n".encode()
    cases.append(("rest after the exit word: a short rest",
                  lambda: rest_case(exe, dialogue, b"REST\nMORE", workdir)))
    many = "加密\n3\nHello\n".encode() * 20000 + b"exit\n"
    cases.append(("rest after the exit word: after 20,000 commands, a 1 MiB rest",
                  lambda: rest_case(exe, many, b"r" * (1 << 20), workdir)))
    cases += no_thread_cases(exe, size, workdir)
    cases.append(("directory on standard input",
                  lambda: unreadable_case(exe, os.open("/", os.O_RDONLY), "无法读取标准输入: 这是一个目录。\n".encode())))
    cases.append(("standard input closed",
                  lambda: unreadable_case(exe, None, "无法读取标准输入: 未打开。\n".encode())))
    for given, answer, seen in (("加密\n3\nHel", BANNER + CMD + SHIFT + TEXT, "the text"),
                                ("加密\n3", BANNER + CMD + SHIFT + BAD_SHIFT, "the shift"),
                                ("exit", BANNER + CMD, "the exit word")):
        cases.append((f"read fails in the middle of a line: {seen} cut off",
                      lambda g=given, a=answer: read_error_mid_line_case(exe, g, a, workdir)))
    cases.append(("standard input a terminal hung up while the menu waits", lambda: hung_up_terminal_case(exe)))
    if not sanitized:
        cases.append(("memory runs out: /dev/zero under a 1 GiB address-space limit", lambda: out_of_memory_case(exe)))
        cases.append(("memory runs out: /dev/zero under a 512 MiB limit on writable memory",
                      lambda: refused_commit_case(exe)))
        cases.append(("a menu waiting for its first line holds no memory for the line",
                      lambda: waiting_menu_memory_case(exe)))
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--size", type=int, default=8 << 20)
    parser.add_argument("--sanitized", action="store_true")
    parser.add_argument("--only", nargs="+", default=[], help="run the cases whose names hold one of these words")
    opts = parser.parse_args()
    exe = os.path.abspath(opts.exe)
    passed = failed = skipped = 0
    with tempfile.TemporaryDirectory(prefix="zep-faults-") as workdir:
        for name, case in all_cases(exe, opts.size, opts.sanitized, workdir):
            if opts.only and not any(word in name for word in opts.only):
                continue
            started = time.monotonic()
            try:
                case()
            except Failure as failure:
                failed += 1
                print(f"FAIL {name}: {failure}", flush=True)
                continue
            except Skipped as reason:
                skipped += 1
                print(f"skip {name}: {reason}", flush=True)
                continue
            passed += 1
            print(f"ok   {name} ({time.monotonic() - started:.2f} s)", flush=True)
    print(f"{passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
