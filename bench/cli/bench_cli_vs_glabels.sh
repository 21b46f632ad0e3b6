#!/bin/sh
# Whole-process time of making N one-line tape labels as a PDF: tagwright's command line
# against glabels-3-batch merging the same lines into a one-label 9 mm template. Prints the
# best and the median of several runs of each, and the ratio of the medians.
#
#   bench/cli/bench_cli_vs_glabels.sh [TAGWRIGHT] [LABELS] [RUNS]
#
# glabels is installed here, for this benchmark only (apt-get, through sudo when not root).
set -eu

tagwright=${1:-build/dev/src/tagwright}
labels=${2:-1000}
runs=${3:-7}

[ -x "$tagwright" ] || { echo "no tagwright at $tagwright (build it first)" >&2; exit 2; }
if ! command -v glabels-3-batch >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends glabels >/dev/null
fi
command -v pdfinfo >/dev/null 2>&1 || { echo "pdfinfo is missing (Debian package poppler-utils)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Designations as planners list them: several lengths, nearly equal neighbours.
i=1
: > "$work/list.txt"
while [ "$i" -le "$labels" ]; do
    echo "ODF-$((i % 7 + 1)) TRAY $((i % 12 + 1)) PORT $i" >> "$work/list.txt"
    i=$((i + 1))
done
{ echo line; cat "$work/list.txt"; } > "$work/merge.txt"

# One 60 x 9 mm label per page, the text centred at 16 pt as on Tagwright's 9 mm labels.
cat > "$work/tape9.glabels" <<XML
<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="Bench" part="TAPE9" size="Other" width="60mm" height="9mm" description="9 mm tape">
    <Meta category="label"/>
    <Label-rectangle id="0" width="60mm" height="9mm" round="0pt" x_waste="0pt" y_waste="0pt">
      <Markup-margin size="1mm"/>
      <Layout nx="1" ny="1" x0="0pt" y0="0pt" dx="60mm" dy="9mm"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
    <Object-text x="3mm" y="1mm" w="54mm" h="7mm" justify="Center" valign="Center" auto_shrink="False"
                 a0="1" a1="0" a2="0" a3="1" a4="0" a5="0">
      <Span font_family="Liberation Sans" font_size="16" font_weight="Regular" font_italic="False"
            color="0x000000ff" line_spacing="1"><Field name="line"/></Span>
    </Object-text>
  </Objects>
  <Merge type="Text/Tab/Line1Keys" src="$work/merge.txt"/>
</Glabels-document>
XML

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
        "$@" >/dev/null 2>&1
        t1=$(now_ms)
        awk "BEGIN { print $t1 - $t0 }" >> "$work/$name.times"
        r=$((r + 1))
    done
    pages=$(pdfinfo "$out" | awk '/^Pages:/ { print $2 }')
    [ "$pages" = "$labels" ] || { echo "$name made $pages pages, not $labels" >&2; exit 1; }
    sort -n "$work/$name.times" | awk '{ v[NR] = $1 } END { printf "%s %s\n", v[1], v[int((NR + 1) / 2)] }'
}

tw=$(time_runs tagwright "$work/tw.pdf" env -u DISPLAY -u WAYLAND_DISPLAY "$tagwright" --simple --pdf "$work/tw.pdf" "$work/list.txt")
gl=$(time_runs glabels "$work/gl.pdf" env -u DISPLAY -u WAYLAND_DISPLAY glabels-3-batch -o "$work/gl.pdf" "$work/tape9.glabels")

set -- $tw $gl
printf '%d one-line labels to PDF, %d runs each (whole process, wall clock)\n' "$labels" "$runs"
printf '  tagwright --simple --pdf : best %8.1f ms, median %8.1f ms, %s bytes\n' "$1" "$2" "$(stat -c %s "$work/tw.pdf")"
printf '  glabels-3-batch          : best %8.1f ms, median %8.1f ms, %s bytes\n' "$3" "$4" "$(stat -c %s "$work/gl.pdf")"
awk "BEGIN { printf \"  glabels / tagwright (medians): %.1f\\n\", $4 / $2 }"
