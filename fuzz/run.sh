#!/usr/bin/env bash
# Runs the load fuzzer for SECONDS (default 60) on the seed corpus: the small
# hand-made files in fuzz/corpus plus two big ones made here; then the
# saved-steps, the export-state, the category mapping, the journal, the gzip, the ZIP, the Excel
# and the OpenDocument fuzzer each for a quarter of that (at least 10
# seconds) on fuzz/steps-corpus, fuzz/state-corpus, fuzz/mapping-corpus,
# fuzz/journal-corpus,
# fuzz/gzip-corpus, fuzz/zip-corpus,
# fuzz/xlsx-corpus and fuzz/ods-corpus. Needs a fuzz build in build-fuzz
# (see README.md). Exits
# non-zero when it finds a crash; the crashing input is then in
# build-fuzz/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
seeds=build-fuzz/seeds
work=build-fuzz/corpus
mkdir -p "$seeds" "$work"
# The first byte of an input picks the options: 0x00 reads in the code page
# in one chunk, 0x81 reads as UTF-8 in chunks of 7 bytes, 0x82 with neither
# option chosen (UTF-8 when the whole input is) in chunks of 7 bytes.
for f in fuzz/corpus/*; do
  name=$(basename "$f")
  { printf '\000'; cat "$f"; } > "$seeds/cp-$name"
  { printf '\201'; cat "$f"; } > "$seeds/utf8-$name"
  { printf '\202'; cat "$f"; } > "$seeds/auto-$name"
done
# inputs that once failed, kept as they were found (with their option byte)
cp fuzz/regressions/* "$seeds"/
# a 1 MB single line, and 100,000 one-character lines (the first byte picks the options)
{ printf ';'; head -c 1048576 /dev/zero | tr '\000' 'x'; } > "$seeds/long_line.csv"
{ printf ';a\n'; awk 'BEGIN { for (i = 0; i < 100000; i++) print "b" }'; } > "$seeds/many_lines.csv"
# a few records of 86 fields among many of one: millions of empty cells (once far too slow)
{ printf ';a\n'; awk 'BEGIN { for (i = 0; i < 200000; i++) {
    if (i % 50000 == 7) { for (j = 0; j < 85; j++) printf "x;"; print "x" } else print "b" } }'; } \
  > "$seeds/wide_among_short.csv"
# A crash report names functions and lines, not addresses.
if command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer)"
else
  echo "llvm-symbolizer fehlt (Paket llvm): Absturzberichte nennen nur Adressen" >&2
fi
cd build-fuzz
# FUZZ_SEED fixes the random choices (the test command does, so that its
# short run takes the same path every time); without it each run differs.
./fuzz/load_fuzzer -max_total_time="$seconds" -max_len=1200000 -rss_limit_mb=4096 \
  -timeout=20 -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} corpus seeds
steps_seconds=$(( seconds / 4 > 10 ? seconds / 4 : 10 ))
mkdir -p steps-corpus
./fuzz/steps_fuzzer -max_total_time="$steps_seconds" -max_len=4096 -rss_limit_mb=4096 \
  -timeout=20 -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} steps-corpus ../fuzz/steps-corpus
mkdir -p state-corpus
./fuzz/state_fuzzer -max_total_time="$steps_seconds" -max_len=65536 -rss_limit_mb=4096 \
  -timeout=20 -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} state-corpus ../fuzz/state-corpus
mkdir -p mapping-corpus
./fuzz/mapping_fuzzer -max_total_time="$steps_seconds" -max_len=65536 -rss_limit_mb=4096 \
  -timeout=20 -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} mapping-corpus ../fuzz/mapping-corpus
mkdir -p journal-corpus
./fuzz/journal_fuzzer -max_total_time="$steps_seconds" -max_len=4096 -rss_limit_mb=4096 \
  -timeout=20 -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} journal-corpus ../fuzz/journal-corpus
# The readers of packed feeds and workbooks: each input becomes a file that
# may unpack to 16 MiB at most.
for reader in gzip zip xlsx ods; do
  mkdir -p "$reader-corpus"
  ./fuzz/${reader}_fuzzer -max_total_time="$steps_seconds" -max_len=65536 -rss_limit_mb=4096 \
    -timeout=20 -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} "$reader-corpus" "../fuzz/$reader-corpus"
done
