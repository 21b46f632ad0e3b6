#!/bin/sh
# Whole-process time of making N 9 mm tape labels as a PDF through the command line, each
# with a QR code of its text beside it, against the same labels without codes: the two run
# in turn (see bench/peers/paired.py), the ratio taken pair by pair. Prints the PDF sizes.
# Target: the labels with codes within 2x of those without.
#
#   bench/codes/bench_codes.sh [TAGWRIGHT] [LABELS] [RUNS]
set -eu

tagwright=${1:-build/release/src/tagwright}
labels=${2:-10000}
runs=${3:-5}
paired=$(dirname "$0")/../peers/paired.py

[ -x "$tagwright" ] || { echo "no tagwright at $tagwright (build it first)" >&2; exit 2; }
command -v pdfinfo >/dev/null 2>&1 || { echo "pdfinfo is missing (Debian package poppler-utils)" >&2; exit 2; }
command -v python3 >/dev/null 2>&1 || { echo "python3 is missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Port designations that a QR on 9 mm tape holds (capitals and digits, at most 14).
awk -v n="$labels" 'BEGIN { for (i = 1; i <= n; i++) printf "%dA%dS1C%dP%d\n", i % 9 + 1, i % 7 + 1, i % 300 + 100, i % 1000 }' > "$work/list.txt"

plain="env -u DISPLAY -u WAYLAND_DISPLAY $tagwright --simple --pdf $work/plain.pdf $work/list.txt"
coded="env -u DISPLAY -u WAYLAND_DISPLAY $tagwright --simple --code qr --pdf $work/qr.pdf $work/list.txt"
$plain >/dev/null
$coded >/dev/null
for f in plain qr; do
    pages=$(pdfinfo "$work/$f.pdf" | awk '/^Pages:/ { print $2 }')
    [ "$pages" = "$labels" ] || { echo "$f made $pages pages, not $labels" >&2; exit 1; }
done

printf '%d labels on 9 mm tape to PDF (whole process, wall clock)\n' "$labels"
printf '%s\t%s\t%s\t%s\t%s\t%s\n' "--simple --code qr --pdf" "$coded" "--simple --pdf" "$plain" self 2 |
    python3 "$paired" "$runs"
printf 'PDF: %s bytes with QR, %s without (%.2f)\n' "$(stat -c %s "$work/qr.pdf")" "$(stat -c %s "$work/plain.pdf")" \
    "$(awk -v a="$(stat -c %s "$work/qr.pdf")" -v b="$(stat -c %s "$work/plain.pdf")" 'BEGIN { print a / b }')"
