#!/usr/bin/env bash
# Installs what the Windows build needs from Debian: the MinGW-w64 compilers
# (posix threads), Wine to run the tests, NSIS for the installer, Xvfb for the
# screenshot, zip, and the tools to fetch Qt's Debian source package.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine64 nsis xvfb xauth zip dpkg-dev cmake ninja-build
  qt6-base-dev qt6-base-dev-tools fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Es fehlen Pakete. Bitte als root ausführen:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
