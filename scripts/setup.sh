#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# but only those that are missing (among them llvm for llvm-symbolizer, which
# names the functions in a sanitizer's report, and dpkg-dev for
# dpkg-buildflags, Debian's hardening flags of a release build). As root it runs apt-get itself; otherwise
# it prints the one apt-get line to run and stops. With --windows also what
# the Windows build needs: the MinGW-w64 compilers (posix threads), Wine to
# run the tests, NSIS for the installer, Xvfb for the screenshot (procps to
# stop one that hangs), zip, zlib
# for Windows, and the tools that fetch the Debian source packages of Qt,
# minizip, expat and pugixml.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
  libgtest-dev libgmock-dev fonts-dejavu-core clang-format
  clang libclang-rt-14-dev llvm dpkg-dev libxxhash-dev
  zlib1g-dev libminizip-dev libexpat1-dev libpugixml-dev
)
if [ "${1:-}" = --windows ]; then
  packages+=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev googletest
    wine64 nsis xvfb xauth zip unzip xz-utils dpkg-dev qt6-base-dev-tools libz-mingw-w64-dev
    procps
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Es fehlen Pakete. Bitte als root ausführen:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
