#!/usr/bin/env bash
# Builds the release programs (in build/, as run.sh does) and the Debian
# package dist/tabulonconverter_<version>_amd64.deb from them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if ! command -v dpkg-shlibdeps >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Es fehlt dpkg-dev. Bitte als root ausführen: apt-get install -y dpkg-dev" >&2
    exit 1
  fi
  apt-get install -y -qq --no-install-recommends dpkg-dev file
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tabulonconverter tabulonconverter-batch
(cd build && cpack -G DEB)
ls -l dist/*.deb
