#!/usr/bin/env bash
# Builds the XML readers of workbooks for 64-bit Windows with MinGW-w64 from
# Debian's own source packages, their patches applied: expat (a sheet read as
# it is unpacked, the shared strings) and pugixml (the stretches of rows the
# cores read side by side), as static libraries in a cache folder outside
# the repository. Skips everything when the cache is complete. Nothing is
# downloaded but Debian packages.
#
#   TABULON_XML_WINDOWS   the cache (default ~/.cache/tabulon/xml-mingw)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
prefix="${TABULON_XML_WINDOWS:-$HOME/.cache/tabulon/xml-mingw}"
work="$(dirname "$prefix")/xml-mingw-build"
stamp="$prefix/.complete"

if [ -f "$stamp" ]; then
  echo "Windows-expat und -pugixml vorhanden: $prefix ($(cat "$stamp"))"
  exit 0
fi

source "$(dirname "$0")/debian-source.sh"
need_deb_src "expat und pugixml"

mkdir -p "$work"
cd "$work"
fetch_source expat
fetch_source pugixml
rm -rf "$prefix" expat pugixml expat-build
mkdir -p "$prefix/include" "$prefix/lib"

# expat with its own CMake build; Debian's patches test XML_DTD for 1, as
# Debian's configure defines it.
dpkg-source -x "$(ls expat_*.dsc | sort -V | tail -1)" expat >/dev/null 2>&1
cmake -S expat/expat -B expat-build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/scripts/windows/mingw-toolchain.cmake" \
  -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF >/dev/null
sed -i 's/^#define XML_DTD$/#define XML_DTD 1/; s/^#define XML_NS$/#define XML_NS 1/' \
  expat-build/expat_config.h
cmake --build expat-build >/dev/null
cp expat-build/libexpat.a "$prefix/lib/"
cp expat/expat/lib/expat.h expat/expat/lib/expat_external.h "$prefix/include/"
cp expat/debian/copyright "$prefix/expat-copyright"

# pugixml is one source file.
dpkg-source -x "$(ls pugixml_*.dsc | sort -V | tail -1)" pugixml >/dev/null 2>&1
x86_64-w64-mingw32-g++-posix -O2 -std=c++17 -c pugixml/src/pugixml.cpp -o pugixml.o
x86_64-w64-mingw32-ar rcs "$prefix/lib/libpugixml.a" pugixml.o
cp pugixml/src/pugixml.hpp pugixml/src/pugiconfig.hpp "$prefix/include/"
cp pugixml/debian/copyright "$prefix/pugixml-copyright"

echo "expat $(dpkg-parsechangelog -l expat/debian/changelog -S Version)," \
  "pugixml $(dpkg-parsechangelog -l pugixml/debian/changelog -S Version), built $(date -u +%F)" > "$stamp"
echo "done: $prefix"
