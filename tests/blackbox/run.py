#!/usr/bin/env python3
"""Black-box runner: starts the program once per case and compares its
standard output, standard error and exit status byte for byte.

Case files (cases/*.json) hold an object with two keys:

  "defs":  named byte values that cases may refer to with {"ref": NAME}
  "cases": a list of cases

A case has the keys
  name       unique name
  args       list of byte values, one per argument (after the program name)
  stdin      byte value fed on standard input (optional; absent = empty input).
             Cases that read standard input (a stdin key, or no arguments) run
             twice: with the input on a pipe and in a regular file.
  stdout     expected standard output (byte value)
  stderr     expected standard error (byte value)
  status     expected exit status
  platforms  optional list of "posix" / "windows" the case runs on
  note       optional free text

A byte value is one of
  "text"                       the UTF-8 bytes of the string
  [v1, v2, ...]                the concatenation of the values
  {"hex": "e4 b8 ad"}          raw bytes (blanks ignored)
  {"repeat": v, "count": N}    v repeated N times
  {"ref": "NAME"}              the value defined under defs
"""

import argparse
import glob
import json
import os
import shlex
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CASE_KEYS = {"name", "args", "stdin", "stdout", "stderr", "status", "platforms", "note"}
REQUIRED_KEYS = {"name", "args", "stdout", "stderr", "status"}
PLATFORMS = {"posix", "windows"}


class CaseError(Exception):
    pass


def to_bytes(value, defs, where, depth=0):
    if depth > 50:
        raise CaseError(f"{where}: references nest too deeply")
    if isinstance(value, str):
        return value.encode("utf-8")
    if isinstance(value, list):
        return b"".join(to_bytes(v, defs, where, depth + 1) for v in value)
    if isinstance(value, dict):
        if set(value) == {"hex"}:
            try:
                return bytes.fromhex(value["hex"].replace(" ", ""))
            except ValueError as exc:
                raise CaseError(f"{where}: bad hex {value['hex']!r}: {exc}")
        if set(value) == {"repeat", "count"}:
            count = value["count"]
            if not isinstance(count, int) or count < 0:
                raise CaseError(f"{where}: bad repeat count {count!r}")
            return to_bytes(value["repeat"], defs, where, depth + 1) * count
        if set(value) == {"ref"}:
            name = value["ref"]
            if name not in defs:
                raise CaseError(f"{where}: unknown ref {name!r}")
            return to_bytes(defs[name], defs, where, depth + 1)
    raise CaseError(f"{where}: not a byte value: {value!r}")


def load_cases(paths):
    cases = []
    seen = set()
    for path in paths:
        with open(path, encoding="utf-8") as fh:
            data = json.load(fh)
        defs = data.get("defs", {})
        extra = set(data) - {"defs", "cases"}
        if extra:
            raise CaseError(f"{path}: unknown top-level keys {sorted(extra)}")
        for raw in data["cases"]:
            name = raw.get("name")
            where = f"{os.path.basename(path)}:{name}"
            unknown = set(raw) - CASE_KEYS
            missing = REQUIRED_KEYS - set(raw)
            if unknown or missing:
                raise CaseError(f"{where}: unknown keys {sorted(unknown)}, missing keys {sorted(missing)}")
            if name in seen:
                raise CaseError(f"{where}: duplicate case name")
            seen.add(name)
            if not isinstance(raw["args"], list):
                raise CaseError(f"{where}: args must be a list")
            if not isinstance(raw["status"], int):
                raise CaseError(f"{where}: status must be an integer")
            platforms = raw.get("platforms", sorted(PLATFORMS))
            if not set(platforms) <= PLATFORMS:
                raise CaseError(f"{where}: unknown platform in {platforms}")
            cases.append({
                "file": os.path.basename(path),
                "name": name,
                "args": [to_bytes(a, defs, where) for a in raw["args"]],
                "stdin": to_bytes(raw["stdin"], defs, where) if raw.get("stdin") is not None else b"",
                "stdout": to_bytes(raw["stdout"], defs, where),
                "stderr": to_bytes(raw["stderr"], defs, where),
                "status": raw["status"],
                "platforms": set(platforms),
                "reads_stdin": raw.get("stdin") is not None or not raw["args"],
            })
    return cases


def as_text(data):
    """Bytes as a quoted string; undecodable bytes appear as \\xNN."""
    return repr(data.decode("utf-8", "backslashreplace"))


def describe_difference(label, expected, actual):
    lines = [f"  {label} differs: expected {len(expected)} bytes, got {len(actual)} bytes"]
    offset = 0
    limit = min(len(expected), len(actual))
    while offset < limit and expected[offset] == actual[offset]:
        offset += 1
    lines.append(f"  first difference at byte offset {offset}")
    if len(expected) <= 400 and len(actual) <= 400:
        start, exp_part, act_part = 0, expected, actual
    else:
        start = max(0, offset - 60)
        exp_part, act_part = expected[start:offset + 120], actual[start:offset + 120]
    suffix = f"[{start}:]" if start else ""
    lines.append(f"    expected{suffix}: {exp_part!r}")
    lines.append(f"    actual{suffix}:   {act_part!r}")
    # The same bytes as text, so that Chinese messages can be read.
    lines.append(f"    expected (text): {as_text(exp_part)}")
    lines.append(f"    actual (text):   {as_text(act_part)}")
    # Line-oriented view for multi-line transcripts.
    exp_lines = expected.split(b"\n")
    act_lines = actual.split(b"\n")
    if len(exp_lines) > 2 or len(act_lines) > 2:
        for i in range(max(len(exp_lines), len(act_lines))):
            e = exp_lines[i] if i < len(exp_lines) else None
            a = act_lines[i] if i < len(act_lines) else None
            if e != a:
                lines.append(f"    first differing line {i + 1}:")
                lines.append(f"      expected: {as_text(e)}" if e is not None else "      expected: <no line>")
                lines.append(f"      actual:   {as_text(a)}" if a is not None else "      actual:   <no line>")
                break
    return "\n".join(lines)


def kill_tree(proc):
    if os.name != "nt":
        try:
            os.killpg(proc.pid, signal.SIGKILL)
            return
        except OSError:
            pass
    proc.kill()


def run_case(case, command_prefix, env, timeout, stdin_mode):
    argv = command_prefix + case["args"]
    if os.name == "nt":
        # Windows takes arguments as text; cases with raw bytes are posix-only.
        argv = [a.decode("utf-8") if isinstance(a, bytes) else a for a in argv]
    popen_extra = {}
    if os.name != "nt":
        # Own process group, so that a wrapper and its children die together.
        popen_extra["start_new_session"] = True
    with tempfile.TemporaryFile() as stdin_file:
        if stdin_mode == "file":
            stdin_file.write(case["stdin"])
            stdin_file.seek(0)
            stdin, feed = stdin_file, None
        else:
            stdin, feed = subprocess.PIPE, case["stdin"]
        try:
            proc = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, env=env, **popen_extra)
        except OSError as exc:
            return [f"  could not start {argv[0]!r}: {exc}"]
        try:
            out, err = proc.communicate(feed, timeout=timeout)
        except subprocess.TimeoutExpired:
            kill_tree(proc)
            proc.communicate()
            return [f"  timed out after {timeout} s"]
    problems = []
    if proc.returncode != case["status"]:
        problems.append(f"  exit status: expected {case['status']}, got {proc.returncode}")
    if out != case["stdout"]:
        problems.append(describe_difference("stdout", case["stdout"], out))
    if err != case["stderr"]:
        problems.append(describe_difference("stderr", case["stderr"], err))
    return problems


class Progress:
    """Shows that the runner is moving, which matters where every run is slow (under Wine, say):
    each case file's name as its cases begin, then a dot every DOT_EVERY runs, each written at
    once. A failure report starts a line of its own, after end_line(); with -v, which lists every
    case, only the names are added."""

    DOT_EVERY = 10

    def __init__(self, verbose):
        self.verbose = verbose
        self.file = None
        self.runs = 0
        self.line_open = False

    def case_from(self, file):
        if file == self.file:
            return
        self.end_line()
        self.file, self.runs = file, 0
        if self.verbose:
            print(file, flush=True)
        else:
            self._open_line()

    def ran_one(self):
        self.runs += 1
        if self.verbose or self.runs % self.DOT_EVERY:
            return
        if not self.line_open:  # a failure report came in between
            self._open_line()
        print(".", end="", flush=True)

    def end_line(self):
        if self.line_open:
            print(flush=True)
            self.line_open = False

    def _open_line(self):
        print(self.file, end=" ", flush=True)
        self.line_open = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="program under test")
    parser.add_argument("--wrapper", default="", help='command to run the program through, e.g. "wine"')
    parser.add_argument("--platform", choices=sorted(PLATFORMS), help="which platform's cases to run")
    parser.add_argument("-k", dest="keyword", default="", help="run only cases whose name contains this")
    parser.add_argument("-v", dest="verbose", action="store_true", help="list every case")
    parser.add_argument("--timeout", type=float, default=20.0, help="seconds per case (default 20)")
    parser.add_argument("--stdin-modes", default="pipe,file",
                        help="how standard input is given to cases that read it: a pipe, a regular "
                             "file, or both (default pipe,file)")
    parser.add_argument("--cases", nargs="*", help="case files (default: cases/*.json beside this script)")
    opts = parser.parse_args()

    platform = opts.platform
    if platform is None:
        platform = "windows" if os.name == "nt" or "wine" in opts.wrapper else "posix"

    paths = opts.cases or sorted(glob.glob(os.path.join(HERE, "cases", "*.json")))
    if not paths:
        print("no case files found", file=sys.stderr)
        return 2
    try:
        cases = load_cases(paths)
    except (CaseError, OSError, ValueError, KeyError) as exc:
        print(f"bad case file: {exc}", file=sys.stderr)
        return 2

    stdin_modes = [m for m in opts.stdin_modes.split(",") if m]
    if not stdin_modes or not set(stdin_modes) <= {"pipe", "file"}:
        print(f"bad --stdin-modes {opts.stdin_modes!r}", file=sys.stderr)
        return 2

    wrapper = shlex.split(opts.wrapper) if opts.wrapper else []
    exe = os.path.abspath(opts.exe) if os.path.exists(opts.exe) else opts.exe
    command_prefix = [w.encode() if os.name != "nt" else w for w in wrapper]
    command_prefix.append(os.fsencode(exe) if os.name != "nt" else exe)

    env = dict(os.environ)
    if wrapper:
        env["LANG"] = "C.UTF-8"
        env.setdefault("WINEDEBUG", "-all")

    passed = failed = skipped = 0
    progress = Progress(opts.verbose)
    for case in cases:
        if opts.keyword and opts.keyword not in case["name"]:
            continue
        progress.case_from(case["file"])
        if platform not in case["platforms"]:
            skipped += 1
            if opts.verbose:
                print(f"SKIP {case['name']} (not on {platform})")
            continue
        # Cases that read standard input run once per way of giving it; cases
        # with arguments never read it and run once, on an empty pipe.
        modes = stdin_modes if case["reads_stdin"] else ["pipe"]
        for mode in modes:
            label = case["name"] if len(modes) == 1 else f"{case['name']} [stdin {mode}]"
            problems = run_case(case, command_prefix, env, opts.timeout, mode)
            if problems:
                failed += 1
                progress.end_line()
                print(f"FAIL {label}")
                for p in problems:
                    print(p)
            else:
                passed += 1
                if opts.verbose:
                    print(f"ok   {label}")
            progress.ran_one()
    progress.end_line()
    summary = f"{passed} passed, {failed} failed"
    if skipped:
        summary += f", {skipped} skipped"
    print(summary)
    return 1 if failed or passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
