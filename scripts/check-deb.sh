#!/usr/bin/env bash
# Installs dist/tabulonconverter_<version>_amd64.deb with apt-get into a fresh
# Debian 12 made with debootstrap (root only; the system is kept in
# ~/.cache/tabulon/debian12 and made anew with FRESH=1), then checks: apt
# pulls in only Debian's packages, both programs are on the PATH, the menu
# entry names a program that is there, the batch program prepares the sample
# list (and the sample as a workbook and packed, to the same bytes; its
# exports going to the documents of whoever runs it, root too, as an
# installed program never writes beside itself), the window starts and opens
# a list handed to it, and the documentation is in place.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(ls dist/tabulonconverter_*_amd64.deb | tail -1)
base="$HOME/.cache/tabulon/debian12"
if [ "$(id -u)" -ne 0 ]; then
  echo "Nur als root: debootstrap und chroot brauchen es." >&2
  exit 1
fi
if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends debootstrap
fi
if [ "${FRESH:-0}" = 1 ] || [ ! -x "$base/usr/bin/apt-get" ]; then
  rm -rf "$base"
  echo "== a fresh Debian 12 (minbase) in $base"
  debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian >/dev/null
fi
root=$(mktemp -d)
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
cp -a "$base/." "$root/"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
# A user as on a desktop: /usr/bin is not theirs to write.
as_user() {
  chroot --userspec=juergen:juergen "$root" /usr/bin/env -i PATH=/usr/bin:/bin \
    HOME=/home/juergen LANG=C.UTF-8 "$@"
}

echo "== apt-get install ./$(basename "$deb")"
in_root dpkg-query -W -f='${Package}\n' | sort > "$root/tmp/before"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >/dev/null
in_root dpkg-query -W -f='${Package}\n' | sort > "$root/tmp/after"
added=$(comm -13 "$root/tmp/before" "$root/tmp/after")
echo "$(echo "$added" | wc -l) packages added:" $added
in_root apt-cache policy $added | awk '/^[^ ]/ {p=$1} /\*\*\*/ {getline; print p, $2}' |
  grep -v -e 'deb.debian.org' -e '/var/lib/dpkg/status' && { echo "a package from elsewhere" >&2; exit 1; }

echo "== both programs on the PATH, the menu entry"
in_root sh -c 'command -v tabulonconverter && command -v tabulonconverter-batch'
exec_line=$(grep '^Exec=' "$root/usr/share/applications/tabulonconverter.desktop" | cut -d= -f2 | cut -d' ' -f1)
in_root sh -c "command -v $exec_line" >/dev/null && echo "the menu entry starts $(in_root sh -c "command -v $exec_line")"

echo "== the batch program, as a user, in their home folder"
in_root useradd -m juergen
cp samples/produkte.csv "$root/home/juergen/"
as_user sh -c 'cd && tabulonconverter-batch --db-erweitern --konvertiere --preisspalte 4 --preis-clean --tagge --zufall 1 produkte.csv'
test -s "$root/home/juergen/Documents/Tabulonconverter/export/export.csv"
test ! -e "$root/usr/bin/export"

echo "== the sample as a workbook and packed (zlib and minizip from Debian): the same export"
for form in produkte.xlsx produkte.ods produkte.csv.gz produkte.zip; do
  cp "tests/data/feeds/$form" "$root/home/juergen/"
  as_user sh -c "cd && tabulonconverter-batch --ausgabe form --db-erweitern --konvertiere --preisspalte 4 --preis-clean --tagge --zufall 1 $form" >/dev/null
  cmp "$root/home/juergen/Documents/Tabulonconverter/export/export.csv" "$root/home/juergen/form/export.csv"
done
echo "each form of the sample gave the CSV's export byte for byte"

echo "== the batch program, as root (a nightly job often runs so): never beside itself"
cp samples/produkte.csv "$root/root/"
in_root sh -c 'cd && tabulonconverter-batch --konvertiere produkte.csv'
test -s "$root/root/Documents/Tabulonconverter/export/export.csv"
test ! -e "$root/usr/bin/export"
echo "root's export went to /root/Documents/Tabulonconverter/export"

# Runs the window as the user (offscreen) with the arguments given, and
# stops it after 5 seconds; it must have kept running until then.
window_runs() {
  set +e
  as_user sh -c "cd && QT_QPA_PLATFORM=offscreen timeout 5 tabulonconverter $*"
  code=$?
  set -e
  [ "$code" -eq 124 ] || { echo "the window did not keep running (exit $code)" >&2; exit 1; }
}

echo "== the window loads a file handed to it (\"Öffnen mit\")"
grep -q '^Exec=tabulonconverter %f$' "$root/usr/share/applications/tabulonconverter.desktop"
window_runs produkte.csv
echo "the window opened produkte.csv and ran until it was stopped"

echo "== the guide, the copyright and the manual pages"
test -s "$root/usr/share/doc/tabulonconverter/anleitung.md"
test -s "$root/usr/share/doc/tabulonconverter/copyright"
test -s "$root/usr/share/man/man1/tabulonconverter-batch.1.gz"
in_root tabulonconverter-batch --version

echo "== the window starts (offscreen; stopped after 5 seconds)"
window_runs
echo "the window started and ran until it was stopped"
echo "== the package installs and works on a fresh Debian 12"
