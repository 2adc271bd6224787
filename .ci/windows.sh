#!/usr/bin/env bash
# The Windows stage: cross-builds main.exe with MinGW-w64, checks every shift level against the
# plain rules, runs the black-box suite, the Windows stream and argument cases and a console
# dialogue against it under Wine, and packs the release ZIP. Installs the Debian packages it
# needs; runs unattended (no standard input), as root or with sudo. Leaves no process running.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

started=$SECONDS
step() { printf '\n== %s (at %d s)\n' "$1" "$((SECONDS - started))"; }

step "packages"
packages=(cmake make g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine wine64 tmux python3)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "all installed: ${packages[*]}"
fi

step "cross-build"
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release
build=build/windows-release
exe=$build/main.exe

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
# The server and Wine's own services start now, with their output in a log, so that no test
# waits for them or finds their messages on its standard error.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i </dev/null >"$wine_log" 2>&1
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

step "console dialogue in a terminal under Wine"
python3 tests/windows/console_dialogue.py --exe "$exe" --wrapper wine

step "release ZIP"
cpack --preset windows-release >/dev/null
python3 - "$build" <<'PY'
import glob, sys, zipfile
archives = glob.glob(f"{sys.argv[1]}/zep_shift-*-win64.zip")
if len(archives) != 1:
    sys.exit(f"expected one release ZIP, found {archives}")
names = sorted(name.split("/", 1)[1] for name in zipfile.ZipFile(archives[0]).namelist())
print(f"{archives[0]}: {', '.join(names)}")
if "main.exe" not in names:
    sys.exit("main.exe is missing from the ZIP")
PY

step "done"
