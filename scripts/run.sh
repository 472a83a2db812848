#!/usr/bin/env bash
# Builds the program and starts it. Without a display (a server, a container)
# it prepares the sample list with the batch program instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
if [ "$(uname -s)" = Linux ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] \
   && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Keine Anzeige gefunden: die mitgelieferte Beispielliste wird mit tabulonconverter-batch vorbereitet."
  cmake --build build --target tabulonconverter-batch
  exec ./build/src/tabulonconverter-batch --db-erweitern --konvertiere \
    --preisspalte 4 --preis-clean --tagge samples/produkte.csv
fi
cmake --build build --target tabulonconverter
exec ./build/src/ui/tabulonconverter "$@"
