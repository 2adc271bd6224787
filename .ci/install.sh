#!/usr/bin/env bash
# Installs the named Debian packages that are not installed yet, and nothing when all are.
#   bash .ci/install.sh PACKAGE...
# Refreshes the package lists first, then installs the missing packages without their recommends.
# As root it runs apt-get itself, otherwise through sudo. Needs no standard input.
set -euo pipefail

if (($# == 0)); then
  echo "usage: $0 PACKAGE..." >&2
  exit 2
fi

missing=()
for package in "$@"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || status=
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
  echo "installed already: $*"
  exit 0
fi

as_root=()
if (($(id -u) != 0)); then
  if ! command -v sudo >/dev/null; then
    echo "$0: installing ${missing[*]} needs root: run this as root, or install sudo" >&2
    exit 1
  fi
  as_root=(sudo)
fi
# Waits up to ten minutes for another apt-get or dpkg to finish instead of failing at once.
apt_get=(apt-get -o DPkg::Lock::Timeout=600)
echo "installing: ${missing[*]}"
"${as_root[@]}" "${apt_get[@]}" update -qq
# sudo drops the caller's environment, so the setting goes through env, after sudo.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
