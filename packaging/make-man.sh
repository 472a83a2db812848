#!/usr/bin/env bash
# Writes the manual page of tabulonconverter-batch, made from its --help, to
# standard output: make-man.sh BATCH VERSION
set -euo pipefail
batch=$1
version=$2
escape() { sed -e 's/\\/\\e/g' -e 's/^\./\\\&./' -e "s/^'/\\\\\\&'/"; }
cat <<HEAD
.TH TABULONCONVERTER-BATCH 1 "$(date -u -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}" +%Y-%m-%d)" "Tabulonconverter $version" "Benutzerbefehle"
.SH NAME
tabulonconverter-batch \\- Produktlisten (CSV) ohne Fenster für Webshops vorbereiten
.SH BESCHREIBUNG
.nf
HEAD
"$batch" --help | escape
cat <<'TAIL'
.fi
.SH SIEHE AUCH
.BR tabulonconverter (1)
TAIL
