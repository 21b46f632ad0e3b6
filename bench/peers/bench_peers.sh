#!/bin/sh
# Whole processes beside their references, in one run on one machine. Each row's command and
# its reference run in turn (A B A B ..., see paired.py): the ratio is taken pair by pair and
# printed with its min and max, so that a change of load between runs reaches both sides
# alike; each side's median time and peak resident memory (the process's own ru_maxrss).
#
#   bench/peers/bench_peers.sh [BUILD] [RUNS]      BUILD: a Release tree (build/release)
#
# Targets: sheets no slower than QPdfWriter at its default 1200 dpi, fresh and from a saved
# run; a tape run and its saved run within 1.1x of the bare cairo loop, the saved run's peak
# within 1.2x of the fresh one's; start-up to first idle within 1.5x of a bare QMainWindow.
# The table says what each reference is: a peer (another program doing the same job), a
# floor (the least the job takes: a bare cairo loop, a scan that builds nothing, a bare
# window) or the program itself; the rows named "floor:" measure a floor against the peer.
set -eu

build=${1:-build/release}
runs=${2:-10}
peers=$build/bench/peers/bench_peers
tagwright=$build/src/tagwright
bare_window=$build/bench/startup/bench_bare_window
linked_window=$build/bench/startup/bench_bare_window_linked
quit=$(cd "$build/bench/startup" && pwd)/quit_when_idle.so
for f in "$peers" "$tagwright" "$bare_window" "$linked_window" "$quit"; do
    [ -e "$f" ] || { echo "missing $f (build $build first)" >&2; exit 2; }
done
command -v python3 >/dev/null 2>&1 || { echo "python3 is missing" >&2; exit 2; }
paired=$(dirname "$0")/paired.py

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
"$peers" files "$work"

qt1200="$peers qt 1200 1 $work/c.pdf"
# row LABEL COMMAND REFERENCE-LABEL REFERENCE-COMMAND KIND TARGET
row() { printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$@"; }
{
    row "100 A4 sheets of 720 framed boxes to PDF" "$peers sheets $work/a.pdf" \
        "QPdfWriter, its default 1200 dpi" "$qt1200" peer 1
    row "the same, from a saved run (--open --pdf)" "$tagwright --open $work/sheets.tgp --pdf $work/b.pdf" \
        "QPdfWriter, its default 1200 dpi" "$qt1200" peer 1
    row "100 A4 sheets of 720 framed boxes to PDF" "$peers sheets $work/a.pdf" \
        "QPdfWriter, 96 dpi, 1-unit pen (outlines)" "$peers qt 96 1 $work/d.pdf" peer -
    row "floor: a bare cairo loop writing the same sheets" "$peers bare-sheets $work/e.pdf" \
        "QPdfWriter, its default 1200 dpi" "$qt1200" peer -
    # The floor of opening: one pass over the file that builds nothing, then the fresh run.
    row "floor: a scan of sheets.tgp, then the fresh run" "sh -c '$peers scan $work/sheets.tgp && $peers sheets $work/a.pdf'" \
        "QPdfWriter, its default 1200 dpi" "$qt1200" peer -

    row "100 000 tape labels, layout and export" "$peers tapes $work/a.pdf" \
        "a bare cairo loop" "$peers bare $work/c.pdf" floor 1.1
    row "the same from a saved run (--open .tgp)" "$tagwright --open $work/tapes.tgp --pdf $work/b.pdf" \
        "a bare cairo loop" "$peers bare $work/c.pdf" floor 1.1
    row "floor: a scan of tapes.tgp, then the bare loop" "$peers scan $work/tapes.tgp $work/d.pdf" \
        "a bare cairo loop" "$peers bare $work/c.pdf" floor -
    # Its peak column is the target here (<= 1.2).
    row "the saved tape run (its peak: target <= 1.2)" "$tagwright --open $work/tapes.tgp --pdf $work/b.pdf" \
        "the fresh tape run" "$peers tapes $work/a.pdf" self -

    row "start-up to first idle, offscreen" "env LD_PRELOAD=$quit $tagwright" \
        "a bare QMainWindow" "env LD_PRELOAD=$quit $bare_window" floor 1.5
    row "floor: the bare window, the program's libraries loaded" "env LD_PRELOAD=$quit $linked_window" \
        "a bare QMainWindow" "env LD_PRELOAD=$quit $bare_window" floor -
} | python3 "$paired" "$runs"
echo "tapes.tgp: $(awk -v b="$(stat -c %s "$work/tapes.tgp")" 'BEGIN { printf "%.1f", b / 1048576 }') MiB"
