#!/usr/bin/env bash
# Builds minizip (the ZIP archives: workbooks and packed feeds) for 64-bit
# Windows with MinGW-w64 from Debian's own minizip source package, its
# patches applied, into a static library in a cache folder outside the
# repository; zlib comes from Debian's libz-mingw-w64-dev. Skips everything
# when the cache is complete. Nothing is downloaded but Debian packages.
#
#   TABULON_MINIZIP_WINDOWS   the cache (default ~/.cache/tabulon/minizip-mingw)
set -euo pipefail

prefix="${TABULON_MINIZIP_WINDOWS:-$HOME/.cache/tabulon/minizip-mingw}"
work="$(dirname "$prefix")/minizip-mingw-build"
stamp="$prefix/.complete"

if [ -f "$stamp" ]; then
  echo "Windows-minizip vorhanden: $prefix ($(cat "$stamp"))"
  exit 0
fi

source "$(dirname "$0")/debian-source.sh"
need_deb_src "minizip"
mkdir -p "$work"
cd "$work"
fetch_source minizip
dsc="$(ls minizip_*.dsc | head -1)"
rm -rf src
dpkg-source -x "$dsc" src >/dev/null
cd src
rm -rf "$prefix"
mkdir -p "$prefix/include/minizip" "$prefix/lib"
# What Debian's libminizip holds (its Makefile.am), but the programs; the
# Windows file functions are not needed (the program reads through Qt).
objects=()
for source in ioapi.c mztools.c unzip.c zip.c; do
  # zip.c keeps zlib's CRC table as unsigned long, which is as wide as
  # zlib's z_crc_t on Windows.
  x86_64-w64-mingw32-gcc-posix -O2 -Wno-incompatible-pointer-types -c "$source" -o "${source%.c}.o"
  objects+=("${source%.c}.o")
done
x86_64-w64-mingw32-ar rcs "$prefix/lib/libminizip.a" "${objects[@]}"
cp crypt.h ioapi.h mztools.h unzip.h zip.h "$prefix/include/minizip/"
cp debian/copyright "$prefix/copyright"
echo "minizip $(dpkg-parsechangelog -l debian/changelog -S Version), built $(date -u +%F)" > "$stamp"
echo "done: $prefix"
