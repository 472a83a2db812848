#!/usr/bin/env bash
# Builds Qt's base module for 64-bit Windows (MinGW-w64, posix threads,
# static, static runtime) from Debian's own qt6-base source package, into a
# cache folder outside the repository. Debian's installed Qt of the same
# version serves as the host tools (moc, rcc, uic). Skips everything when the
# cache is complete. Nothing is downloaded but Debian packages.
#
#   TABULON_QT_WINDOWS   the cache (default ~/.cache/tabulon/qt6-mingw-static)
#   JOBS                 parallel jobs (default: all cores)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
prefix="${TABULON_QT_WINDOWS:-$HOME/.cache/tabulon/qt6-mingw-static}"
work="$(dirname "$prefix")/qt6-mingw-build"
jobs="${JOBS:-$(nproc)}"
stamp="$prefix/.complete"

if [ -f "$stamp" ]; then
  echo "Windows-Qt vorhanden: $prefix ($(cat "$stamp"))"
  exit 0
fi

start=$(date +%s)
step() { echo "[$(( $(date +%s) - start )) s] $*"; }

bash "$here/setup.sh"

# apt-get source needs a deb-src twin of the machine's deb entries.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ /etc/apt/sources.list 2>/dev/null &&
   ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Für die Quellen von Qt fehlt ein deb-src-Eintrag; bitte einmal als root ausführen." >&2
    exit 1
  fi
  step "adding deb-src entries beside debian.sources"
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
    > /etc/apt/sources.list.d/tabulon-deb-src.sources
  apt-get update -qq
fi

mkdir -p "$work"
cd "$work"
if ! ls qt6-base_*.orig.tar.* >/dev/null 2>&1; then
  step "downloading Debian's qt6-base source package"
  apt-get source --download-only qt6-base
fi
tarball="$(ls qt6-base_*.orig.tar.* | head -1)"
src="$work/src"
if [ ! -f "$src/configure" ]; then
  step "unpacking $tarball"
  rm -rf "$src"
  mkdir -p "$src"
  tar -xf "$tarball" -C "$src" --strip-components=1
fi

host_version="$(dpkg-query -W -f='${Version}' qt6-base-dev | cut -d+ -f1 | cut -d- -f1)"
step "configuring Qt $host_version for x86_64-w64-mingw32 (static)"
rm -rf "$work/build"
mkdir -p "$work/build"
cd "$work/build"
# Only what the program uses: Core, Gui, Widgets, Concurrent, Test; the
# windows, offscreen and minimal platforms. Debian's tarball has no Windows
# tablet sources, and 6.4 cannot link its DirectWrite font database (an
# engine it does not use by default anyway).
"$src/configure" -prefix "$prefix" -xplatform win32-g++ -release -static -static-runtime \
  -nomake examples -nomake tests \
  -no-opengl -no-dbus -no-vulkan -no-direct2d -no-pkg-config -no-icu -no-libjpeg \
  -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz -qt-doubleconversion \
  -no-feature-network -no-feature-sql -no-feature-xml -no-feature-printsupport \
  -no-feature-tabletevent -no-feature-directwrite \
  -- -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  > "$work/configure.log" 2>&1 || { tail -40 "$work/configure.log"; exit 1; }

step "building with $jobs jobs (about 17 minutes at 2 jobs; log: $work/build.log)"
cmake --build . --parallel "$jobs" > "$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }

step "installing into $prefix"
cmake --install . > "$work/install.log" 2>&1 || { tail -40 "$work/install.log"; exit 1; }

took=$(( $(date +%s) - start ))
echo "Qt $host_version, built in ${took} s on $(nproc) cores, $(date -u +%F)" > "$stamp"
step "done: $prefix ($(du -sh "$prefix" | cut -f1)), wall time ${took} s"
