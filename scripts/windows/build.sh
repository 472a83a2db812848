#!/usr/bin/env bash
# Builds the Windows programs (Tabulonconverter.exe, the window, and
# tabulonconverter-batch.exe), statically, with MinGW-w64 against a static Qt
# built from Debian's source package (the first run builds it, see
# build-qt.sh); runs every test under Wine through CTest; writes the
# installer dist/Tabulonconverter-Setup-<version>.exe and the portable
# dist/Tabulonconverter-<version>.zip; installs the installer silently under
# Wine, starts the installed window, prepares the sample list with the
# installed batch program and compares the bytes with the Linux batch
# program's; uninstalls. SCREENSHOT=1 also saves docs/windows.png and the panels.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
start=$(date +%s)
step() { echo "== [$(( $(date +%s) - start )) s] $*"; }

bash scripts/setup.sh --windows
step "Qt for Windows"
bash scripts/windows/build-qt.sh
qt="${TABULON_QT_WINDOWS:-$HOME/.cache/tabulon/qt6-mingw-static}"
step "minizip for Windows"
bash scripts/windows/build-minizip.sh
minizip="${TABULON_MINIZIP_WINDOWS:-$HOME/.cache/tabulon/minizip-mingw}"
step "expat and pugixml for Windows"
bash scripts/windows/build-xml.sh
xml="${TABULON_XML_WINDOWS:-$HOME/.cache/tabulon/xml-mingw}"
version=$(sed -n 's/^project(Tabulonconverter VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
build=build-windows
wine=(bash "$root/scripts/windows/wine-run.sh")

step "configuring $build/"
"$qt/bin/qt-cmake" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/scripts/windows/mingw-toolchain.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/windows/wine-run.sh" \
  -DTABULON_QT_GERMAN=/usr/share/qt6/translations/qtbase_de.qm \
  -DMINIZIP_INCLUDE_DIR="$minizip/include" -DMINIZIP_LIBRARY="$minizip/lib/libminizip.a" \
  -DEXPAT_INCLUDE_DIR="$xml/include" -DEXPAT_LIBRARY="$xml/lib/libexpat.a" \
  -DPUGIXML_INCLUDE_DIR="$xml/include" -DPUGIXML_LIBRARY="$xml/lib/libpugixml.a" \
  -DTABULON_BUILD_BENCH=OFF >/dev/null
step "building the programs and the tests"
cmake --build "$build"

step "the tests under Wine"
export QT_QPA_PLATFORM=offscreen
"${wine[@]}" cmd /c ver >/dev/null 2>&1 || true # makes the Wine prefix once
ctest --test-dir "$build" --output-on-failure --timeout 600 | tee "$build/ctest.log" | tail -25
grep -E "tests passed|tests failed" "$build/ctest.log" | tail -1
if grep -q "The following tests FAILED" "$build/ctest.log"; then
  exit 1
fi

step "packaging into dist/"
mkdir -p dist
stage="$build/stage/Tabulonconverter-$version"
rm -rf "$build/stage"
mkdir -p "$stage"
for exe in Tabulonconverter.exe tabulonconverter-batch.exe; do
  x86_64-w64-mingw32-strip -o "$stage/$exe" "$build/bin/$exe"
done
# The licences and the guide go with the programs, with Windows line ends.
for text in LICENSE:LICENSE.txt THIRD-PARTY.txt:THIRD-PARTY.txt docs/anleitung.md:Anleitung.md; do
  sed 's/$/\r/' "${text%%:*}" > "$stage/${text##*:}"
done
# The source of this version goes with the programs (THIRD-PARTY.txt names
# it: the LGPL's offer to relink against another Qt): the commit built, with
# the changes to its files not committed yet; built from such an archive
# (no repository), the folder itself.
source_zip="$stage/Tabulonconverter-Quelltext.zip"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  tree=$(git stash create 2>/dev/null || true)
  git archive --format=zip --prefix="tabulonconverter-$version/" -o "$source_zip" "${tree:-HEAD}"
else
  (cd .. && zip -qr "$source_zip" "$(basename "$root")" -x "*/build*" "*/dist/*")
fi
unzip -Z1 "$source_zip" > "$build/source-files"
grep -q '/scripts/windows/build.sh$' "$build/source-files"
echo "source archive: $(basename "$source_zip"), $(wc -l < "$build/source-files") files"
if x86_64-w64-mingw32-objdump -p "$stage"/*.exe | grep 'DLL Name' | grep -viE \
   'kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|imm32|winmm|ws2_32|uxtheme|dwmapi|version|netapi32|userenv|winspool|shlwapi|mpr|wtsapi32|setupapi|rpcrt4|msvcrt|api-ms-win|authz|d3d|dxgi|comctl32|bcrypt|crypt32|secur32|ntdll|iphlpapi|shcore'; then
  echo "the programs need DLLs that Windows does not have (above)" >&2
  exit 1
fi
rm -f "dist/Tabulonconverter-$version.zip"
(cd "$build/stage" && zip -qr "$root/dist/Tabulonconverter-$version.zip" "Tabulonconverter-$version")
# The installer's licence page: German words before the licence, as
# UTF-16 with a byte-order mark, which the page reads in any Windows.
{ printf '\xFF\xFE'; sed 's/$/\r/' packaging/Lizenz-Installer.txt | iconv -f UTF-8 -t UTF-16LE; } \
  > "$build/Lizenz.txt"
makensis -V2 -DVERSION="$version" -DBINDIR="$root/$stage" \
  -DMARK="$root/packaging/tabulonconverter-installiert" -DLICENSEPAGE="$root/$build/Lizenz.txt" \
  -DICON="$root/src/ui/resources/tabulonconverter.ico" \
  -DOUTFILE="$root/dist/Tabulonconverter-Setup-$version.exe" scripts/windows/installer.nsi

step "installing under Wine, silently"
prefix="${WINEPREFIX:-$HOME/.cache/tabulon/wine}"
installed="$prefix/drive_c/Program Files/Tabulonconverter"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tabulonconverter"
"${wine[@]}" "$root/dist/Tabulonconverter-Setup-$version.exe" /S
test -f "$installed/Tabulonconverter.exe" && test -f "$installed/tabulonconverter-batch.exe"
for file in LICENSE.txt THIRD-PARTY.txt Anleitung.md Tabulonconverter-Quelltext.zip tabulonconverter-installiert; do
  test -s "$installed/$file"
done
# "Öffnen mit" for .csv, the default program for CSV files left as it was.
reg() { "${wine[@]}" reg "$@" 2>/dev/null | tr -d '\r'; }
for type in .csv .xlsx .xlsm .ods; do
  reg query "HKLM\\Software\\Classes\\$type\\OpenWithProgids" | grep -q Tabulonconverter.csv
done
reg query 'HKLM\Software\Classes\Tabulonconverter.csv\shell\open\command' | grep -q 'Tabulonconverter.exe" "%1"'
if reg query 'HKLM\Software\Classes\.csv' /ve | grep -q Tabulonconverter; then
  echo "the installer took the default program for CSV files" >&2
  exit 1
fi
echo "\"Öffnen mit\" lists the program for .csv files and workbooks; the default program for CSV files stays"
test -f "$menu/Tabulonconverter.lnk"
echo "installed: $installed, start menu: $menu"

# The installed window starts and keeps running until it is closed.
set +e
timeout 15 "${wine[@]}" 'C:\Program Files\Tabulonconverter\Tabulonconverter.exe'
started=$?
set -e
"$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver" -k 2>/dev/null || true
if [ "$started" -ne 124 ]; then
  echo "the installed window did not stay open (exit $started)" >&2
  exit 1
fi
echo "the installed window started and ran until it was stopped"

# The installed batch program prepares the sample list as the Linux one does.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tabulonconverter-batch >/dev/null
compare="$build/compare"
rm -rf "$compare"
mkdir -p "$compare/linux" "$compare/windows"
options=(--db-erweitern --konvertiere --preisspalte 4 --preis-clean --tagge --zufall 1)
./build/bin/tabulonconverter-batch --ausgabe "$compare/linux" "${options[@]}" samples/produkte.csv >/dev/null
"${wine[@]}" 'C:\Program Files\Tabulonconverter\tabulonconverter-batch.exe' \
  --ausgabe "Z:$(echo "$root/$compare/windows" | tr / '\\')" "${options[@]}" \
  "Z:$(echo "$root/samples/produkte.csv" | tr / '\\')"
cmp "$compare/linux/export.csv" "$compare/windows/export.csv"
echo "the installed batch program wrote the same bytes as on Linux ($(stat -c %s "$compare/linux/export.csv") bytes)"
# The same for saved steps written on Linux, their columns named by header,
# exported for each importer.
for importer in plugin woocommerce; do
  mkdir -p "$compare/linux-$importer" "$compare/windows-$importer"
  ./build/bin/tabulonconverter-batch --ausgabe "$compare/linux-$importer" \
    --schritte samples/produkte.schritte --export-fuer "$importer" samples/produkte.csv >/dev/null
  "${wine[@]}" 'C:\Program Files\Tabulonconverter\tabulonconverter-batch.exe' \
    --ausgabe "Z:$(echo "$root/$compare/windows-$importer" | tr / '\\')" \
    --schritte "Z:$(echo "$root/samples/produkte.schritte" | tr / '\\')" --export-fuer "$importer" \
    "Z:$(echo "$root/samples/produkte.csv" | tr / '\\')"
  for file in "$compare/linux-$importer"/*.csv; do
    cmp "$file" "$compare/windows-$importer/$(basename "$file")"
  done
  echo "saved steps from Linux, exported for $importer, ran in the installed batch program with the same bytes ($(ls "$compare/linux-$importer"/*.csv | wc -l) files)"
  # The sample as a workbook and packed: the same files as the CSV gave.
  for form in produkte.xlsx produkte.ods produkte.csv.gz produkte.zip; do
    rm -rf "$compare/form" && mkdir -p "$compare/form"
    "${wine[@]}" 'C:\Program Files\Tabulonconverter\tabulonconverter-batch.exe' \
      --ausgabe "Z:$(echo "$root/$compare/form" | tr / '\\')" \
      --schritte "Z:$(echo "$root/samples/produkte.schritte" | tr / '\\')" --export-fuer "$importer" \
      "Z:$(echo "$root/tests/data/feeds/$form" | tr / '\\')" >/dev/null
    for file in "$compare/linux-$importer"/*.csv; do
      cmp "$file" "$compare/form/$(basename "$file")"
    done
  done
  echo "the sample as .xlsx, .ods, .csv.gz and .zip gave the same files in the installed batch program"
  # The state of the Linux export (it holds its time, so it is not compared)
  # serves the installed program's export of changes: nothing changed.
  cp "$compare/linux-$importer/exportstand.tabulon" "$compare/windows-$importer/"
  changes=$("${wine[@]}" 'C:\Program Files\Tabulonconverter\tabulonconverter-batch.exe' \
    --ausgabe "Z:$(echo "$root/$compare/windows-$importer" | tr / '\\')" \
    --schritte "Z:$(echo "$root/samples/produkte.schritte" | tr / '\\')" --export-fuer "$importer" \
    --nur-aenderungen "Z:$(echo "$root/samples/produkte.csv" | tr / '\\')" | tr -d '\r')
  case "$changes" in
    *"keine "*"40 unver"*) echo "the Linux state read on Windows: no changes" ;;
    *) echo "the installed program took the Linux state wrong: $changes" >&2; exit 1 ;;
  esac
done

# Run without --ausgabe, the installed batch program exports into the
# documents folder, not beside itself (which Wine would let it do).
notice=$("${wine[@]}" 'C:\Program Files\Tabulonconverter\tabulonconverter-batch.exe' --konvertiere \
  "Z:$(echo "$root/samples/produkte.csv" | tr / '\\')" | tr -d '\r' | grep '^Datei unter :')
echo "installed: $notice"
case "$notice" in
  *"Program Files"*) echo "the installed program exported beside itself" >&2; exit 1 ;;
  *'\Tabulonconverter\export\export.csv'*) ;;
  *) echo "the installed program exported elsewhere" >&2; exit 1 ;;
esac
# The portable zip exports beside itself.
portable="$build/portable"
rm -rf "$portable"
mkdir -p "$portable"
(cd "$portable" && unzip -q "$root/dist/Tabulonconverter-$version.zip")
for file in LICENSE.txt THIRD-PARTY.txt Anleitung.md Tabulonconverter-Quelltext.zip; do
  test -s "$portable/Tabulonconverter-$version/$file"
done
test ! -e "$portable/Tabulonconverter-$version/tabulonconverter-installiert"
"${wine[@]}" "Z:$(echo "$root/$portable/Tabulonconverter-$version/tabulonconverter-batch.exe" | tr / '\\')" \
  --konvertiere "Z:$(echo "$root/samples/produkte.csv" | tr / '\\')" >/dev/null
test -s "$portable/Tabulonconverter-$version/export/export.csv"
echo "the zip's program exported beside itself"
"${wine[@]}" 'C:\Program Files\Tabulonconverter\tabulonconverter-batch.exe' --version | tr -d '\r' |
  grep -qx "tabulonconverter-batch $version"

step "uninstalling under Wine"
"${wine[@]}" 'C:\Program Files\Tabulonconverter\Deinstallieren.exe' /S
for _ in $(seq 1 20); do
  [ -e "$installed/Tabulonconverter.exe" ] || break
  sleep 0.5 # the uninstaller runs from a copy of itself and returns at once
done
if [ -e "$installed/Tabulonconverter.exe" ] || [ -e "$menu" ]; then
  echo "the uninstaller left the program behind" >&2
  exit 1
fi
if reg query 'HKLM\Software\Classes\.csv\OpenWithProgids' | grep -q Tabulonconverter.csv ||
   reg query 'HKLM\Software\Classes\.xlsx\OpenWithProgids' | grep -q Tabulonconverter.csv ||
   reg query 'HKLM\Software\Classes\Tabulonconverter.csv' | grep -qi 'Classes\\Tabulonconverter.csv'; then
  echo "the uninstaller left \"Öffnen mit\" behind" >&2
  exit 1
fi
echo "uninstalled"

if [ "${SCREENSHOT:-0}" = 1 ]; then
  step "screenshots of the real Windows window and its guide: docs/windows.png, docs/anleitung-windows.png; the four panels at 100 % and 150 %: docs/panels-windows-100.png, docs/panels-windows-150.png"
  # Each shot in a Wine session of its own, with a time limit: in this
  # script (not when the same command runs alone) Wine has failed to make
  # the window ("CreateWindowEx failed"), and the program then kept trying.
  wineserver="$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver"
  shoot() { # OUT.png PANEL SCREEN SCALE
    "$wineserver" -k 2>/dev/null || true
    # A program under Wine takes QT_SCALE_FACTOR from WINEQT_SCALE_FACTOR.
    if ! WINEQT_SCALE_FACTOR="$4" QT_QPA_PLATFORM=windows timeout -s KILL 120 \
      xvfb-run -a -s "-screen 0 $3x24" "${wine[@]}" \
      "$build/bin/tabulonconverter-screenshot.exe" "Z:$(echo "$root/docs/$1" | tr / '\\')" \
      "Z:$(echo "$root/samples/produkte.csv" | tr / '\\')" $2 </dev/null; then
      "$wineserver" -k 2>/dev/null || true
      pkill -KILL -f tabulonconverter-screenshot.exe || true
      echo "the screenshot $1 did not end within 120 s; the same command alone, after this script, makes it" >&2
      return 1
    fi
  }
  shoot windows.png "" 1280x900 1
  shoot anleitung-windows.png Anleitung 1280x900 1
  shoot panels-windows-100.png alle 1280x900 1
  shoot panels-windows-150.png alle 1920x1200 1.5
  "$wineserver" -k 2>/dev/null || true
fi

step "done"
ls -l dist/
