#!/bin/sh
# Whole-process time of making N 9 mm tape labels as a PDF through the command line, each
# with a QR code of its text beside it, and the same labels without codes. Prints the best
# and the median of several runs of each, the PDF sizes, and the ratio of the medians.
#
#   bench/codes/bench_codes.sh [TAGWRIGHT] [LABELS] [RUNS]
set -eu

tagwright=${1:-build/release/src/tagwright}
labels=${2:-10000}
runs=${3:-5}

[ -x "$tagwright" ] || { echo "no tagwright at $tagwright (build it first)" >&2; exit 2; }
command -v pdfinfo >/dev/null 2>&1 || { echo "pdfinfo is missing (Debian package poppler-utils)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Port designations that a QR on 9 mm tape holds (capitals and digits, at most 14).
awk -v n="$labels" 'BEGIN { for (i = 1; i <= n; i++) printf "%dA%dS1C%dP%d\n", i % 9 + 1, i % 7 + 1, i % 300 + 100, i % 1000 }' > "$work/list.txt"

now_ms() { date +%s%N | awk '{ printf "%.1f", $1 / 1e6 }'; }

# time_runs NAME OUTPUT.pdf COMMAND...: prints "best median" in ms.
time_runs() {
    name=$1 out=$2
    shift 2
    : > "$work/$name.times"
    r=0
    while [ "$r" -lt "$runs" ]; do
        rm -f "$out"
        t0=$(now_ms)
        "$@" >/dev/null
        t1=$(now_ms)
        awk "BEGIN { print $t1 - $t0 }" >> "$work/$name.times"
        r=$((r + 1))
    done
    pages=$(pdfinfo "$out" | awk '/^Pages:/ { print $2 }')
    [ "$pages" = "$labels" ] || { echo "$name made $pages pages, not $labels" >&2; exit 1; }
    sort -n "$work/$name.times" | awk '{ v[NR] = $1 } END { printf "%s %s\n", v[1], v[int((NR + 1) / 2)] }'
}

run() { env -u DISPLAY -u WAYLAND_DISPLAY "$tagwright" --simple "$@"; }
plain=$(time_runs plain "$work/plain.pdf" run --pdf "$work/plain.pdf" "$work/list.txt")
coded=$(time_runs qr "$work/qr.pdf" run --code qr --pdf "$work/qr.pdf" "$work/list.txt")

set -- $plain $coded
printf '%d labels on 9 mm tape to PDF, %d runs each (whole process, wall clock)\n' "$labels" "$runs"
printf '  --simple --pdf           : best %8.1f ms, median %8.1f ms, %s bytes\n' "$1" "$2" "$(stat -c %s "$work/plain.pdf")"
printf '  --simple --code qr --pdf : best %8.1f ms, median %8.1f ms, %s bytes\n' "$3" "$4" "$(stat -c %s "$work/qr.pdf")"
awk "BEGIN { printf \"  with QR / without (medians): %.2f\\n\", $4 / $2 }"
