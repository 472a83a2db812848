#!/usr/bin/env bash
# Saved steps against the same options typed on the command line: the batch
# program runs ten steps on a feed (gen_feed.py's columns) both ways, in
# alternation (RUNS rounds, 3 by default), and prints the fastest, median and
# slowest wall time of each. The file of steps names its columns by header,
# so the difference is the cost of reading it and finding the columns.
#
#   bash bench/steps_bench.sh [FEED.csv] [BATCH]
#
# FEED defaults to /tmp/tabulon-bench/feed-1gb.csv (made with gen_feed.py
# when missing), BATCH to build-bench/bin/tabulonconverter-batch.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-3}
feed=${1:-/tmp/tabulon-bench/feed-1gb.csv}
batch=${2:-build-bench/bin/tabulonconverter-batch}
if [ ! -s "$feed" ]; then
  mkdir -p "$(dirname "$feed")"
  python3 bench/gen_feed.py --rows 1300000 --out "$feed"
fi
work=$(mktemp -d /tmp/tabulon-steps.XXXXXX)
trap 'rm -rf "$work"' EXIT

typed=(--utf8 --loesche-spalten 1 --kategorie-spalte 5 --konvertiere --preisspalte 7
  --preis-clean --bildspalte 13 --bilder-clean --clone-spalte 3 --clonen
  --kategorie Sale --spalte-hinzufuegen --db-erweitern --produktname-spalte 3
  --tagge --zufall 1 --filter-wert 4 Hüttenzauber --export-gefiltert)
cat > "$work/feed.schritte" <<'STEPS'
--utf8
--loesche-spalten 1=merchant_product_id
--kategorie-spalte 6=merchant_category
--konvertiere
--preisspalte 8=search_price
--preis-clean
--bildspalte 14=merchant_image_url
--bilder-clean
--clone-spalte 4=product_name
--clonen
--kategorie Sale
--spalte-hinzufuegen
--db-erweitern
--produktname-spalte 4=product_name
--tagge
--zufall 1
--filter-wert 5=brand_name Hüttenzauber
--export-gefiltert
STEPS

seconds() { # wall time of the command, in seconds
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  printf '%d.%03d\n' $(((end - start) / 1000000000)) $((((end - start) / 1000000) % 1000))
}
declare -a a b
for ((i = 0; i < runs; i++)); do
  a+=("$(seconds "$batch" --ausgabe "$work/a" "${typed[@]}" "$feed")")
  b+=("$(seconds "$batch" --ausgabe "$work/b" --schritte "$work/feed.schritte" "$feed")")
done
cmp "$work/a/export.csv" "$work/b/export.csv"
spread() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "min %.2f / median %.2f / max %.2f s\n", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
echo "typed options:   $(spread "${a[@]}")"
echo "file of steps:   $(spread "${b[@]}")"
echo "same export bytes: yes"
