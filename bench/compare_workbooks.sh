#!/usr/bin/env bash
# Loading a workbook side by side: Tabulonconverter's load (csv_bench
# --load-only: the file to a table, as "Laden" does) against pandas with
# openpyxl and SheetJS (the npm package xlsx) reading the same file, in
# alternation (RUNS rounds, 5 by default); beside them the floor of this
# machine (unpack_floor: unpacking the part that holds the sheet, alone,
# into memory, with the load's zlib), the same sheet as an Excel workbook
# with shared strings (as Excel saves it) and as an OpenDocument spreadsheet
# (as LibreOffice saves it), each with its own floor, and the load of the
# sheet as a CSV file and as that CSV gzipped. Prints for each the fastest,
# median and slowest wall time, the median peak memory, and the ratio of
# each median to ours; then each of our workbook loads against its floor,
# and our peaks against the CSV load's plus the unpacked part.
#
#   bash bench/compare_workbooks.sh [WORKBOOK.xlsx]
#
# Without a workbook it makes one of 100,000 rows and 30 columns with
# bench/gen_workbook.py in /tmp/tabulon-bench (and the CSV beside it), and
# the other two forms of it beside it. Peers that are not installed are left
# out with a note:
#   apt-get install python3-pandas python3-openpyxl
#   npm install --prefix /tmp/tabulon-peers xlsx     (or set TABULON_PEERS)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
peers_dir=${TABULON_PEERS:-/tmp/tabulon-peers}
work=$(mktemp -d /tmp/tabulon-workbooks.XXXXXX)
trap 'rm -rf "$work"' EXIT

book=${1:-/tmp/tabulon-bench/liste-100k.xlsx}
if [ ! -s "$book" ]; then
  mkdir -p "$(dirname "$book")"
  /usr/bin/python3 bench/gen_workbook.py --rows 100000 --out "$book"
fi
sheet_csv="${book%.*}.csv"
gzip -kfn "$sheet_csv"
# The same rows as Excel and LibreOffice save them (without a workbook named
# on the command line only: they are made from the generator's rows).
shared="${book%.*}-sst.xlsx"
ods="${book%.*}.ods"
if [ -z "${1:-}" ]; then
  [ -s "$shared" ] || /usr/bin/python3 bench/gen_workbook.py --rows 100000 --shared-strings \
    --out "$shared"
  [ -s "$ods" ] || /usr/bin/python3 bench/gen_workbook.py --rows 100000 --out "$ods"
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target csv_bench unpack_floor >/dev/null
bench=$PWD/build-bench/bench/csv_bench
floor=$PWD/build-bench/bench/unpack_floor

tools=(tabulon floor)
/usr/bin/python3 -c 'import pandas, openpyxl' 2>/dev/null && tools+=(pandas-openpyxl) \
  || echo "note: pandas left out (apt-get install python3-pandas python3-openpyxl)"
command -v node >/dev/null && [ -d "$peers_dir/node_modules/xlsx" ] && tools+=(sheetjs) \
  || echo "note: SheetJS left out (npm install --prefix $peers_dir xlsx)"
[ -s "$shared" ] && tools+=(tabulon-shared floor-shared)
[ -s "$ods" ] && tools+=(tabulon-ods floor-ods)
tools+=(tabulon-csv tabulon-csv.gz)

run_tool() { # tool
  case "$1" in
    tabulon) "$bench" "$book" --load-only >/dev/null ;;
    floor) "$floor" "$book" >/dev/null ;;
    tabulon-shared) "$bench" "$shared" --load-only >/dev/null ;;
    floor-shared) "$floor" "$shared" xl/worksheets/sheet1.xml >/dev/null ;;
    tabulon-ods) "$bench" "$ods" --load-only >/dev/null ;;
    floor-ods) "$floor" "$ods" content.xml >/dev/null ;;
    pandas-openpyxl) /usr/bin/python3 -c 'import sys, pandas as pd
pd.read_excel(sys.argv[1], engine="openpyxl", dtype=str, keep_default_na=False)' "$book" ;;
    sheetjs) NODE_PATH="$peers_dir/node_modules" node bench/peers/sheetjs_read.js "$book" >/dev/null ;;
    tabulon-csv) "$bench" "$sheet_csv" --load-only >/dev/null ;;
    tabulon-csv.gz) "$bench" "$sheet_csv.gz" --load-only >/dev/null ;;
  esac
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

csv_size=$(stat -c %s "$sheet_csv")
echo "workbook: $book ($(($(stat -c %s "$book") / 1000000)) MB; its sheet as CSV $((csv_size / 1000000)) MB), $runs runs each, in turn"
for tool in "${tools[@]}"; do : > "$work/$tool.times"; done
for ((i = 0; i < runs; i++)); do
  for tool in "${tools[@]}"; do
    /usr/bin/time -f '%e %M' -o "$work/one" bash -c "$(declare -f run_tool); bench='$bench' floor='$floor' book='$book' shared='$shared' ods='$ods' sheet_csv='$sheet_csv' peers_dir='$peers_dir' run_tool $tool"
    cat "$work/one" >> "$work/$tool.times"
  done
done
ours=$(cut -d' ' -f1 "$work/tabulon.times" | median)
printf '%-16s %8s %8s %8s %12s %16s\n' tool "min (s)" median "max (s)" "peak (MiB)" "theirs / ours"
for tool in "${tools[@]}"; do
  sorted=$(cut -d' ' -f1 "$work/$tool.times" | sort -n)
  wall=$(echo "$sorted" | median)
  peak=$(cut -d' ' -f2 "$work/$tool.times" | median)
  printf '%-16s %8s %8s %8s %12d %16s\n' "$tool" "$(echo "$sorted" | head -1)" "$wall" \
    "$(echo "$sorted" | tail -1)" $((peak / 1024)) \
    "$(awk -v a="$wall" -v b="$ours" 'BEGIN {printf "%.2f", a / b}')"
done
median_of() { cut -d' ' -f"$2" "$work/$1.times" | median; }
csv_peak=$(median_of tabulon-csv 2)
# The unpacked parts the sheet needs: its own and, for Excel's shared
# strings, theirs.
for pair in "tabulon floor $book xl/worksheets/sheet1.xml" \
            "tabulon-shared floor-shared $shared xl/worksheets/sheet1.xml xl/sharedStrings.xml" \
            "tabulon-ods floor-ods $ods content.xml"; do
  set -- $pair
  [ -s "$work/$1.times" ] || continue
  part=$(unzip -l "$3" "${@:4}" | awk '{n = $1} END {print n}')
  echo "$1: $(awk -v a="$(median_of "$1" 1)" -v b="$(median_of "$2" 1)" \
    'BEGIN {printf "%.2f", a / b}') x its floor (target: at most 1.5);" \
    "peak $(( $(median_of "$1" 2) / 1024 )) MiB against the CSV load's $((csv_peak / 1024)) MiB" \
    "plus the unpacked parts' $((part / 1048576)) MiB = $(( (csv_peak * 1024 + part) / 1048576 )) MiB"
done
echo "ours: peak $(awk -v k="$(cut -d' ' -f2 "$work/tabulon.times" | median)" -v s="$csv_size" \
  'BEGIN {printf "%.2f", k * 1024 / s}') x the sheet's CSV"
gz=$(cut -d' ' -f1 "$work/tabulon-csv.gz.times" | median)
plain=$(cut -d' ' -f1 "$work/tabulon-csv.times" | median)
echo "gzip: the .csv.gz loads in $(awk -v a="$gz" -v b="$plain" 'BEGIN {printf "%.2f", a / b}') x the plain CSV's time"
