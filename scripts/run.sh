#!/usr/bin/env bash
# Builds the program (release, in build/) and starts it. Without a display (a
# server, a container, or a sudo that does not pass DISPLAY on) it says so
# and prepares the sample list with the batch program instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
if [ "$(uname -s)" = Linux ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] \
   && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cmake --build build --target tabulonconverter-batch
  cat >&2 <<'TEXT'

Keine Anzeige gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt; sudo
gibt sie nicht weiter): das Fenster kann nicht öffnen. Statt dessen bereitet
tabulonconverter-batch die mitgelieferte Beispielliste vor. Das Fenster startet
mit "bash scripts/run.sh" als eigener Benutzer in einer grafischen Sitzung.

TEXT
  exec ./build/bin/tabulonconverter-batch --db-erweitern --konvertiere \
    --preisspalte 4 --preis-clean --tagge samples/produkte.csv
fi
cmake --build build --target tabulonconverter
exec ./build/bin/tabulonconverter "$@"
