#!/usr/bin/env bash
# Builds the release programs (in build/, as run.sh does) and the Debian
# package dist/tabulonconverter_<version>_amd64.deb from them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# CPack finds the package's dependencies with dpkg-shlibdeps and file.
if ! command -v dpkg-shlibdeps >/dev/null || ! command -v file >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Es fehlen Pakete. Bitte als root ausführen: apt-get install -y dpkg-dev file" >&2
    exit 1
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends dpkg-dev file
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tabulonconverter tabulonconverter-batch
(cd build && cpack -G DEB)
ls -l dist/*.deb
