#!/usr/bin/env bash
# Load + export side by side: Tabulonconverter (its batch program: load as
# "Laden", export as "alle Daten") against the tools people use instead, on
# the same feed, in alternation (RUNS rounds, 5 by default). Prints for each
# the fastest, median and slowest wall time, the median peak memory, and the
# ratio of our median to each peer's; then the floors of this machine on the
# same feed: a plain read of the file in the load's chunks, that read plus
# finding every record and field, fresh memory of the file's size, and dd of
# the same size into the export folder.
#
#   [CORES=N] [RUNS=N] [TOOLS="tabulon duckdb ..."] [PEER_SYNC=0] \
#     bash bench/compare_peers.sh [FEED.csv ...]
#
# CORES=N pins every tool and every floor to the first N cores this shell may
# use (taskset) and gives DuckDB and Polars N threads; without it they have
# all of them. TOOLS runs only the tools it names.
#
# The batch program's export is on the disk when it ends (it syncs the files
# before it puts them in place, so that a power cut loses no export); the
# other tools leave theirs to the system. So that each run does the same
# work, a peer's run ends with `sync` of its output (PEER_SYNC=0: without),
# and the write floor is dd with and without its sync. Each run starts with
# nothing left to write to the disk.
#
# Without feeds it makes the 100 MB and 1 GB feeds with gen_feed.py in
# /tmp/tabulon-bench. Peers that are not installed are left out with a note:
#   apt-get install miller python3-pandas
#   npm install --prefix /tmp/tabulon-peers @duckdb/node-api nodejs-polars \
#     nodejs-polars-linux-x64-gnu   (or set TABULON_PEERS)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
peers_dir=${TABULON_PEERS:-/tmp/tabulon-peers}
# The cores this shell may run on, one a line ("0-3,8" in taskset's words).
allowed=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{for (c = $1; c <= ($2 == "" ? $1 : $2); c++) print c}')
all_cores=$(echo "$allowed" | wc -l)
cores=${CORES:-$all_cores}
if ! [[ "$cores" =~ ^[0-9]+$ ]] || [ "$cores" -lt 1 ] || [ "$cores" -gt "$all_cores" ]; then
  echo "CORES must be a number from 1 to $all_cores" >&2
  exit 2
fi
pin=(taskset -c "$(echo "$allowed" | head -n "$cores" | paste -sd,)")
work=$(mktemp -d /tmp/tabulon-compare.XXXXXX)
trap 'rm -rf "$work"' EXIT

feeds=("$@")
if [ ${#feeds[@]} -eq 0 ]; then
  mkdir -p /tmp/tabulon-bench
  for spec in "130000 feed-100mb.csv" "1300000 feed-1gb.csv"; do
    set -- $spec
    [ -s "/tmp/tabulon-bench/$2" ] || python3 bench/gen_feed.py --rows "$1" --out "/tmp/tabulon-bench/$2"
    feeds+=("/tmp/tabulon-bench/$2")
  done
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target tabulonconverter-batch floors >/dev/null
batch=$PWD/build-bench/bin/tabulonconverter-batch

tools=(tabulon)
command -v node >/dev/null && [ -d "$peers_dir/node_modules/@duckdb/node-api" ] && tools+=(duckdb) \
  || echo "note: DuckDB left out (npm install --prefix $peers_dir @duckdb/node-api)"
command -v node >/dev/null && [ -d "$peers_dir/node_modules/nodejs-polars" ] && tools+=(polars) \
  || echo "note: Polars left out (npm install --prefix $peers_dir nodejs-polars nodejs-polars-linux-x64-gnu)"
command -v mlr >/dev/null && tools+=(miller) || echo "note: Miller left out (apt-get install miller)"
/usr/bin/python3 -c 'import pandas' 2>/dev/null && tools+=(pandas) \
  || echo "note: pandas left out (apt-get install python3-pandas)"
tools+=(python-csv)
if [ -n "${TOOLS:-}" ]; then
  chosen=()
  for tool in "${tools[@]}"; do
    [[ " $TOOLS " == *" $tool "* ]] && chosen+=("$tool")
  done
  tools=("${chosen[@]}")
fi

run_tool() { # tool feed out
  case "$1" in
    tabulon) "$batch" --utf8 --ausgabe "$3" "$2" >/dev/null ;;
    duckdb) THREADS=$cores NODE_PATH="$peers_dir/node_modules" node --preserve-symlinks \
              "$peers_dir/duckdb_copy.mjs" "$2" "$3/export.csv" ;;
    polars) POLARS_MAX_THREADS=$cores NODE_PATH="$peers_dir/node_modules" node \
              "$peers_dir/polars_copy.js" "$2" "$3/export.csv" ;;
    miller) mlr --icsv --ifs ';' --ocsv cat "$2" > "$3/export.csv" ;;
    pandas) /usr/bin/python3 -c 'import sys, pandas as pd
pd.read_csv(sys.argv[1], sep=";", dtype=str, keep_default_na=False).to_csv(sys.argv[2], index=False)' "$2" "$3/export.csv" ;;
    python-csv) python3 -c 'import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8"), delimiter=";"))
csv.writer(open(sys.argv[2], "w", newline="", encoding="utf-8")).writerows(rows)' "$2" "$3/export.csv" ;;
  esac
}
# ES modules resolve packages from the script's folder: it runs from there.
cp bench/peers/duckdb_copy.mjs bench/peers/polars_copy.js "$peers_dir/" 2>/dev/null || true

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for feed in "${feeds[@]}"; do
  size=$(stat -c %s "$feed")
  echo
  echo "feed: $feed ($((size / 1000000)) MB), $runs runs each, in turn, on $cores of $all_cores cores (${pin[*]})"
  for tool in "${tools[@]}"; do : > "$work/$tool.times"; done
  for ((i = 0; i < runs; i++)); do
    for tool in "${tools[@]}"; do
      rm -rf "$work/out" && mkdir -p "$work/out"
      sync
      finish=true
      [ "$tool" != tabulon ] && [ "${PEER_SYNC:-1}" = 1 ] && finish="sync '$work/out/export.csv'"
      /usr/bin/time -f '%e %M' -o "$work/one" "${pin[@]}" bash -c "$(declare -f run_tool); batch='$batch' peers_dir='$peers_dir' cores=$cores run_tool $tool '$feed' '$work/out' && $finish"
      cat "$work/one" >> "$work/$tool.times"
    done
  done
  ours=$(cut -d' ' -f1 "$work/tabulon.times" | median)
  printf '%-12s %8s %8s %8s %12s %14s\n' tool "min (s)" median "max (s)" "peak (MiB)" "ours / theirs"
  for tool in "${tools[@]}"; do
    sorted=$(cut -d' ' -f1 "$work/$tool.times" | sort -n)
    wall=$(echo "$sorted" | median)
    peak=$(cut -d' ' -f2 "$work/$tool.times" | median)
    printf '%-12s %8s %8s %8s %12d %14s\n' "$tool" "$(echo "$sorted" | head -1)" "$wall" \
      "$(echo "$sorted" | tail -1)" $((peak / 1024)) \
      "$(awk -v a="$ours" -v b="$wall" 'BEGIN {printf "%.2f", a / b}')"
  done
  echo "ours: peak $(awk -v k="$(cut -d' ' -f2 "$work/tabulon.times" | median)" -v s="$size" \
    'BEGIN {printf "%.2f", k * 1024 / s}') x the file"

  : > "$work/floors"
  for ((i = 0; i < runs; i++)); do
    "${pin[@]}" "$PWD/build-bench/bench/floors" "$feed" >> "$work/floors"
    mkdir -p "$work/out"
    start=$(date +%s.%N)
    "${pin[@]}" dd if=/dev/zero of="$work/out/dd.bin" bs=1M count=$((size / 1048576)) status=none
    echo "write: $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.3f", b - a}') s" >> "$work/floors"
    rm -f "$work/out/dd.bin"
    sync
    start=$(date +%s.%N)
    "${pin[@]}" dd if=/dev/zero of="$work/out/dd.bin" bs=1M count=$((size / 1048576)) conv=fsync status=none
    echo "synced: $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.3f", b - a}') s" >> "$work/floors"
    rm -f "$work/out/dd.bin"
  done
  echo "peers' output synced: ${PEER_SYNC:-1}"
  for floor in read scan fresh write synced; do
    echo "floor $floor: median $(grep "^$floor:" "$work/floors" | awk '{print $2}' | median) s" \
      "(min $(grep "^$floor:" "$work/floors" | awk '{print $2}' | sort -n | head -1))"
  done
done
