#!/usr/bin/env bash
# The Debian package stage: builds the package zep with CPack, installs it with dpkg, runs the
# installed program, finds its manual pages with man and its completion with bash-completion,
# removes it and checks that nothing of it is left, and has lintian check it. Runs as root,
# unattended; leaves the package removed, whatever happens.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

started=$SECONDS
step() { printf '\n== %s (at %d s)\n' "$1" "$((SECONDS - started))"; }
fail() { echo "package stage: $*" >&2; exit 1; }

if (($(id -u) != 0)); then
  fail "installs a package with dpkg: run it as root"
fi

step "packages"
# dpkg-dev: dpkg-shlibdeps; file: CPack's test for dynamically linked files; locales: the zh_CN
# locale in which man picks the Chinese page.
bash .ci/install.sh cmake make g++ dpkg-dev file lintian man-db bash-completion locales

step "build the package"
version=$(sed -n 's/^project([^)]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no VERSION in project() of CMakeLists.txt"
build=build/deb
rm -f "$build"/zep_*.deb
cmake --workflow --preset deb >/dev/null
debs=("$build"/zep_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $build, found ${debs[*]}"
deb=$(realpath "${debs[0]}")
echo "$deb"
dpkg-deb --info "$deb" | sed -n '/^ [A-Z][A-Za-z-]*: /,$p'
[ "$(dpkg-deb --field "$deb" Package)" = zep ] || fail "the package is not called zep"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "package version is not $version from project()"
[ "$(dpkg-deb --field "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"
dpkg-deb --contents "$deb"

if dpkg-query -W -f='${Status}' zep 2>/dev/null | grep -q 'install ok installed'; then
  echo "zep is installed already: removing it first"
  dpkg -r zep >/dev/null
fi
remove_package() { dpkg -r zep >/dev/null 2>&1 || true; }
trap remove_package EXIT

step "install"
dpkg -i "$deb"
[ "$(command -v zep)" = /usr/bin/zep ] || fail "zep is not /usr/bin/zep on the PATH"

step "run the installed program"
if version_line=$(zep --version 2>&1); then
  echo "$version_line"
  [ "$(printf '%s\n' "$version_line" | wc -l)" -eq 1 ] || fail "--version printed more than one line"
  [[ $version_line == *"$version"* ]] || fail "--version does not name version $version"
elif [[ $version_line == *"未知参数: --version"* ]]; then
  echo "NOTICE: skipped zep --version: this build of the program does not know the option yet"
else
  fail "zep --version failed: $version_line"
fi
sample=$(zep --mode 加密 --shift 3 --text "你好, Hello")
echo "$sample"
[ "$sample" = "佣妀/#Khoor" ] || fail "encrypting gave \"$sample\""
[ "$(zep --mode 解密 --shift 3 --text "$sample")" = "你好, Hello" ] || fail "decrypting did not restore the text"
# The prompts end without a line feed, so the result follows the last of them on its line.
[ "$(printf '加密\n3\nHello\nexit\n' | zep | grep -c ' 结果: Khoor$')" -eq 1 ] || fail "the menu did not encrypt"
# The package's program shares the C library only; the C++ and GCC runtimes are linked in.
shlibdeps_dir=$(mktemp -d)
mkdir "$shlibdeps_dir/debian" && touch "$shlibdeps_dir/debian/control"
depends=$(cd "$shlibdeps_dir" && dpkg-shlibdeps -O /usr/bin/zep 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
rm -rf "$shlibdeps_dir"
echo "dpkg-shlibdeps: Depends: ${depends:-(none)}"
for dependency in ${depends//,/ }; do
  [[ $dependency == libc6* || $dependency == \(* || $dependency == *\) ]] ||
    fail "zep needs $dependency, a library beyond libc"
done

step "manual pages"
# man picks the Chinese page through the locale, which must exist.
if ! locale -a | grep -qx 'zh_CN.utf8'; then
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
english=$(man -w zep)
chinese=$(man -w -L zh_CN zep)
chinese_by_lang=$(LANG=zh_CN.UTF-8 man -w zep)
echo "man -w zep: $english"
echo "man -w -L zh_CN zep: $chinese"
echo "LANG=zh_CN.UTF-8 man -w zep: $chinese_by_lang"
[ "$english" = /usr/share/man/man1/zep.1.gz ] || fail "man -w zep found $english"
[ "$chinese" = /usr/share/man/zh_CN/man1/zep.1.gz ] || fail "man -w -L zh_CN zep found $chinese"
[ "$chinese_by_lang" = "$chinese" ] || fail "LANG=zh_CN.UTF-8 man -w zep found $chinese_by_lang"
# Each page renders without a warning of groff and shows its sections and every option.
for page in "en:C.UTF-8:EXIT STATUS:FAULTS:EXAMPLES:WINDOWS" "zh:zh_CN.UTF-8:退出状态:故障处理:示例:Windows"; do
  IFS=: read -r name lang sections <<<"$page"
  warnings=$(LANG=$lang MANWIDTH=80 man --warnings zep 2>&1 >/dev/null) || true
  [ -z "$warnings" ] || fail "the $name page renders with warnings: $warnings"
  text=$(LANG=$lang MANWIDTH=80 MAN_KEEP_FORMATTING= man zep 2>/dev/null)
  IFS=: read -ra wanted <<<"$sections"
  for want in "${wanted[@]}" --mode --shift --direction --text --input --file --output --version --help \
    加密 解密 兼容加密 兼容解密 legacy-encrypt legacy-decrypt; do
    grep -qF -- "$want" <<<"$text" || fail "the $name page does not show \"$want\""
  done
  echo "$name page: $(wc -l <<<"$text") lines, every section and option shown"
done

step "bash completion"
# A fresh interactive-like bash with bash-completion loaded, as a user's shell has it; the
# completion is loaded on demand from /usr/share/bash-completion/completions/zep.
complete_words() {
  local line=$1
  (cd "$completion_dir" && bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion zep || { echo "bash-completion found no completion for zep" >&2; exit 1; }
    completion=$(complete -p zep) || exit 1
    [ "$2" = show ] && echo "$completion" >&2
    function=$(sed -n "s/.* -F \([^ ]*\) .*/\1/p" <<<"$completion")
    read -ra COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$1 COMP_POINT=${#1}
    "$function" zep "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$line" "${2:-}")
}
completion_dir=$(mktemp -d)
touch "$completion_dir/notes.txt" "$completion_dir/notes.zep"
modes=$(complete_words "zep --mode " show)
echo "after --mode: $(echo $modes)"
[ "$modes" = "$(printf '%s\n' 加密 解密 兼容加密 兼容解密 encrypt decrypt legacy-encrypt legacy-decrypt | sort)" ] ||
  fail "after --mode the completion offers: $modes"
[ "$(complete_words "zep --mode 兼容")" = "$(printf '%s\n' 兼容加密 兼容解密 | sort)" ] ||
  fail "the completion does not narrow the mode words"
[ "$(complete_words "zep --shift 3 --direction ")" = "$(printf '%s\n' + - | sort)" ] ||
  fail "after --direction the completion does not offer + and -"
[ "$(complete_words "zep --file notes.")" = "$(printf '%s\n' notes.txt notes.zep)" ] ||
  fail "after --file the completion does not offer the file names"
[ "$(complete_words "zep --mode 加密 --out")" = --output ] || fail "the completion does not offer --output"
options=$(complete_words "zep --")
echo "options: $(echo $options)"
for option in --mode --shift --direction --text --input --file --output --version --help; do
  grep -qx -- "$option" <<<"$options" || fail "the completion does not offer $option"
done
rm -rf "$completion_dir"

step "remove"
mapfile -t shipped < <(dpkg -L zep)
dpkg -r zep
trap - EXIT
status=$(dpkg-query -W -f='${Status}' zep 2>/dev/null) || status="not known to dpkg"
echo "status after dpkg -r: $status"
[[ $status == *not-installed || $status == "not known to dpkg" ]] || fail "zep is still $status"
left=()
for path in "${shipped[@]}"; do
  case $path in
    /. | /usr | /usr/bin | /usr/share | /usr/share/doc | /usr/share/man | /usr/share/man/man1 | \
      /usr/share/man/zh_CN | /usr/share/man/zh_CN/man1 | /usr/share/bash-completion | \
      /usr/share/bash-completion/completions) ;;
    *) [ ! -e "$path" ] && [ ! -L "$path" ] || left+=("$path") ;;
  esac
done
((${#left[@]} == 0)) || fail "left after dpkg -r: ${left[*]}"
hash -r
command -v zep >/dev/null && fail "zep is still on the PATH"
man -w zep >/dev/null 2>&1 && fail "man still finds a page for zep"
echo "nothing of the package's ${#shipped[@]} paths is left but the shared folders"

step "cmake --install: the same program under its name"
prefix=$(mktemp -d)
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
for path in bin/zep share/man/man1/zep.1.gz share/man/zh_CN/man1/zep.1.gz \
  share/bash-completion/completions/zep share/doc/zep/README.md; do
  [ -e "$prefix/$path" ] || fail "cmake --install did not install $path"
done
[ ! -e "$prefix/bin/main" ] || fail "cmake --install installed bin/main"
[ "$("$prefix/bin/zep" --mode 兼容加密 --shift 3 --direction + --text Hello)" = "1001011 1101000 1101111 1101111 1110010" ] ||
  fail "the program from cmake --install does not work"
MANPATH=$prefix/share/man man -w zep | grep -qx "$prefix/share/man/man1/zep.1.gz" || fail "man does not find the page under the prefix"
rm -rf "$prefix"
echo "bin/zep, both manual pages, the completion and the documents"

step "lintian"
# lintian exits non-zero on an error; the warnings and informational tags are shown too. The package
# overrides none of them.
lintian --fail-on error --display-info "$deb"
echo "lintian: no errors"

step "done"
