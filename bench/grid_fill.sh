#!/usr/bin/env bash
# Builds the grid benchmark, writes a sample feed of 200,000 distinct records
# (unless one is there) and fills a 2,000,000 x 25 grid from it.
#   bench/grid_fill.sh [ROWS] [COLS]
set -euo pipefail
cd "$(dirname "$0")/.."
feed=${TABULON_BENCH_FEED:-/tmp/tabulon-bench/feed-200k.tsv}
mkdir -p "$(dirname "$feed")"
if [ ! -s "$feed" ]; then
  python3 bench/gen_feed.py --rows 200000 --sep tab --out "$feed"
fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target grid_fill >/dev/null
./build-bench/bench/grid_fill "$feed" "${1:-2000000}" "${2:-25}"
