#!/usr/bin/env bash
# Builds everything and runs every test, headless: the tests of the normal
# build (in build-test/, apart from the program's release build in build/);
# a 60-second run of the load fuzzer and 15 seconds each of the saved-steps,
# the export-state, the category mapping, the journal, the gzip, the ZIP, the Excel and the OpenDocument fuzzer
# (built with clang); then the same tests
# once more, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# where a Windows Qt is cached, that the sources compile for Windows; last,
# that every source file keeps the format of .clang-format. Every build takes
# warnings as errors: a new warning fails the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen

echo "== the tests of the normal build (build-test/)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_WERROR=ON
cmake --build build-test
ctest --test-dir build-test --output-on-failure

echo "== a short run of the load, saved-steps, export-state, mapping, journal, gzip, ZIP, Excel and OpenDocument fuzzers (clang and libFuzzer, build-fuzz/)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTABULON_FUZZ=ON -DBUILD_TESTING=OFF -DTABULON_BUILD_BENCH=OFF -DTABULON_WERROR=ON
cmake --build build-fuzz --target load_fuzzer steps_fuzzer state_fuzzer journal_fuzzer \
  mapping_fuzzer gzip_fuzzer zip_fuzzer xlsx_fuzzer ods_fuzzer
FUZZ_SEED=1 bash fuzz/run.sh 60

echo "== the tests once more, with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTABULON_SANITIZE=ON \
  -DTABULON_BUILD_BENCH=OFF -DTABULON_WERROR=ON
cmake --build build-sanitize
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize --output-on-failure

echo "== the sources compile for Windows (where scripts/windows/build-qt.sh has built Qt)"
qt_windows="${TABULON_QT_WINDOWS:-$HOME/.cache/tabulon/qt6-mingw-static}"
if [ -f "$qt_windows/.complete" ] && command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
  bash scripts/windows/build-minizip.sh
  minizip="${TABULON_MINIZIP_WINDOWS:-$HOME/.cache/tabulon/minizip-mingw}"
  bash scripts/windows/build-xml.sh
  xml="${TABULON_XML_WINDOWS:-$HOME/.cache/tabulon/xml-mingw}"
  "$qt_windows/bin/qt-cmake" -S . -B build-windows-check -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMINIZIP_INCLUDE_DIR="$minizip/include" -DMINIZIP_LIBRARY="$minizip/lib/libminizip.a" \
    -DEXPAT_INCLUDE_DIR="$xml/include" -DEXPAT_LIBRARY="$xml/lib/libexpat.a" \
    -DPUGIXML_INCLUDE_DIR="$xml/include" -DPUGIXML_LIBRARY="$xml/lib/libpugixml.a" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/scripts/windows/mingw-toolchain.cmake" \
    -DBUILD_TESTING=OFF -DTABULON_BUILD_BENCH=OFF -DTABULON_WERROR=ON >/dev/null
  cmake --build build-windows-check --target tabulonconverter tabulonconverter-batch
else
  echo "skipped: no Windows Qt"
fi

echo "== the format of .clang-format"
find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort |
  xargs clang-format --dry-run -Werror
echo "every source file keeps the format"
