#!/usr/bin/env bash
# Builds the release programs (in build/, as run.sh does) and the Debian
# package dist/tabulonconverter_<version>_amd64.deb from them, then checks it
# with Debian's lintian: an error fails the script, warnings are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# CPack finds the package's dependencies with dpkg-shlibdeps and file;
# lintian checks the package.
missing=()
command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
command -v file >/dev/null || missing+=(file)
command -v lintian >/dev/null || missing+=(lintian)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Es fehlen Pakete. Bitte als root ausführen: apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tabulonconverter tabulonconverter-batch
version=$(sed -n 's/^project(Tabulonconverter VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The changelog and the manual pages, compressed as Debian wants them; the
# batch program's page is made from its --help.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
rm -rf build/package
mkdir -p build/package
gzip -9n < packaging/changelog > build/package/changelog.gz
gzip -9n < packaging/tabulonconverter.1 > build/package/tabulonconverter.1.gz
bash packaging/make-man.sh build/bin/tabulonconverter-batch "$version" |
  gzip -9n > build/package/tabulonconverter-batch.1.gz

rm -f "dist/tabulonconverter_${version}_amd64.deb"
(cd build && cpack -G DEB)
deb="dist/tabulonconverter_${version}_amd64.deb"
ls -l "$deb"
echo "lintian $deb:"
lintian --fail-on error "$deb" && echo "lintian: no error"
