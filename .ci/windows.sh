#!/usr/bin/env bash
# The Windows stage: cross-builds main.exe with MinGW-w64, checks every shift level against the
# plain rules, runs the black-box suite, the Windows stream and argument cases, a reader that
# leaves and a console dialogue (also under a parent that left the console raw) against it under
# Wine, and packs the release ZIP. Installs the Debian packages it
# needs; runs unattended (no standard input), as root or with sudo. Leaves no process running.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

started=$SECONDS
step() { printf '\n== %s (at %d s)\n' "$1" "$((SECONDS - started))"; }

step "packages"
bash .ci/install.sh cmake make g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine wine64 tmux python3

step "cross-build"
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release
build=build/windows-release
exe=$build/main.exe

# A parent that leaves the console without line input, for the console dialogue below.
x86_64-w64-mingw32-g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror \
    -static -o "$build/raw_console_parent.exe" tests/windows/raw_console_parent.cpp
# A parent that ends its child with a console Ctrl-C or TerminateProcess, for the file cases.
x86_64-w64-mingw32-g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror \
    -static -o "$build/end_child.exe" tests/windows/end_child.cpp

# Self-contained: the only DLLs it may import are the ones every Windows has.
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
echo "imports: $(echo $imports)"
for dll in $imports; do
  case $dll in
    kernel32.dll | msvcrt.dll | shell32.dll | user32.dll | advapi32.dll) ;;
    *) echo "main.exe needs $dll, which is no part of Windows" >&2; exit 1 ;;
  esac
done

step "wine prefix and server"
export WINEPREFIX=${ZEP_WINEPREFIX:-$PWD/$build/wineprefix}
export WINEARCH=win64 WINEDEBUG=-all LANG=C.UTF-8
# No Mono or Gecko: nothing here needs them, and their installers would want a window.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine_log=$build/wine-setup.log
stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
# The prefix is made now, with Wine's output in a log, so that no test waits for it or finds its
# messages on its standard error. wineboot returns while what it started still runs: the first
# server is left to end with the last of those (`-w`), and then a lasting one starts for the tests.
# A test run while the setup still ran failed now and then with status 1 and no output.
mkdir -p "$WINEPREFIX"
wineboot -i </dev/null >"$wine_log" 2>&1
wineserver -w
wineserver -p
wine "$exe" --help </dev/null >/dev/null 2>>"$wine_log"
echo "prefix $WINEPREFIX ready"

step "shift levels against the plain rules under Wine"
# Every level of the code-point shift that the processor runs, on the block-edge, window and
# damaged cases of the differential test (GoogleTest has no MinGW build here).
cmake --build --preset windows-release --target shift_level_check
wine "$build/tests/differential/shift_level_check.exe" </dev/null

step "black-box suite under Wine"
python3 tests/blackbox/run.py --exe "$exe" --wrapper wine --platform windows

step "Windows streams and arguments under Wine"
python3 tests/blackbox/run.py --exe "$exe" --wrapper wine --platform windows --cases tests/windows/redirected_cases.json

step "reader of redirected output leaves under Wine"
python3 tests/windows/reader_gone.py --exe "$exe" --wrapper wine

step "files and whole streams under Wine (Chinese file and folder names)"
python3 tests/files/run_file_cases.py --exe "$exe" --wrapper wine --platform windows --end-child "$build/end_child.exe"

step "console dialogue in a terminal under Wine"
python3 tests/windows/console_dialogue.py --exe "$exe" --wrapper wine

step "console dialogue under a parent that left the console without line input"
# The parent's exit status is the program's, or 90 when the program did not give the mode back.
python3 tests/windows/console_dialogue.py --exe "$exe" --wrapper "wine $build/raw_console_parent.exe"

step "release ZIP"
cpack --preset windows-release >/dev/null
python3 - "$build" <<'PY'
import glob, posixpath, re, sys, zipfile
archives = glob.glob(f"{sys.argv[1]}/zep_shift-*-win64.zip")
if len(archives) != 1:
    sys.exit(f"expected one release ZIP, found {archives}")
archive = zipfile.ZipFile(archives[0])
files = {name.split("/", 1)[1]: name for name in archive.namelist() if not name.endswith("/")}
print(f"{archives[0]}: {', '.join(sorted(files))}")
if "main.exe" not in files:
    sys.exit("main.exe is missing from the ZIP")
# Every relative link of a shipped document leads to a file that is shipped too.
broken = []
for name in sorted(n for n in files if n.endswith(".md")):
    text = archive.read(files[name]).decode("utf-8")
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        path = target.split("#", 1)[0]
        if path and "://" not in path:
            wanted = posixpath.normpath(posixpath.join(posixpath.dirname(name), path))
            # A link to a folder opens where the ZIP holds files in it.
            if wanted not in files and not any(f.startswith(wanted + "/") for f in files):
                broken.append(f"{name} links {target}")
if broken:
    sys.exit("links to files missing from the ZIP: " + "; ".join(broken))
PY

step "done"
