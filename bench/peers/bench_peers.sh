#!/bin/sh
# Whole processes beside their references, in one run on one machine: hyperfine's medians
# of interleaved runs and each command's peak resident memory (VmHWM at exit, the median of
# three runs), with the ratio to the reference.
#
#   bench/peers/bench_peers.sh [BUILD] [RUNS]      BUILD: a Release tree (build/release)
#
# Targets: sheets no slower than QPdfWriter at its default 1200 dpi, fresh and from a saved
# run; a tape run and its saved run within 1.1x of the bare cairo loop, the saved run's peak
# within 1.2x of the fresh one's; start-up to first idle within 1.5x of a bare QMainWindow.
# Beside them, floors: a bare cairo loop writing the sheets, a scan of each saved run that
# builds nothing, and the bare window with the program's libraries loaded.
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
command -v hyperfine >/dev/null 2>&1 || { echo "hyperfine is missing (Debian package hyperfine)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
"$peers" files "$work"

# time NAME COMMAND...: hyperfine's median (s) of COMMAND; then the peak (KiB).
median() { awk -F, -v row="$2" 'NR == row + 1 { print $4 }' "$1"; }
peak() {
    for _ in 1 2 3; do /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; done | sort -n | sed -n 2p
}

group() {   # group CSV COMMAND... (each one string)
    csv=$1
    shift
    hyperfine -N --style basic --warmup 1 --runs "$runs" --export-csv "$csv" "$@" >/dev/null
}

echo "median of $runs runs each; peak resident memory (VmHWM), median of 3"
printf '%-52s %9s %9s  %-44s %9s %9s %6s\n' row seconds MiB reference seconds MiB ratio

# row LABEL S MIB REF_LABEL REF_S REF_MIB TARGET
row() {
    awk -v l="$1" -v s="$2" -v m="$3" -v rl="$4" -v rs="$5" -v rm="$6" -v t="$7" 'BEGIN {
        printf "%-52s %9.3f %9.1f  %-44s %9.3f %9.1f %6.2f  (time, target <= %s)\n", l, s, m / 1024, rl, rs, rm / 1024, s / rs, t }'
}

sheets="$peers sheets $work/a.pdf"
sheets_saved="$tagwright --open $work/sheets.tgp --pdf $work/b.pdf"
qt1200="$peers qt 1200 1 $work/c.pdf"
qt96="$peers qt 96 1 $work/d.pdf"
scan_sheets="$peers scan $work/sheets.tgp"
bare_sheets="$peers bare-sheets $work/e.pdf"
group "$work/sheets.csv" "$sheets" "$sheets_saved" "$qt1200" "$qt96" "$scan_sheets" "$bare_sheets"
s1=$(median "$work/sheets.csv" 1); s2=$(median "$work/sheets.csv" 2)
q12=$(median "$work/sheets.csv" 3); q96=$(median "$work/sheets.csv" 4); sc=$(median "$work/sheets.csv" 5)
bs=$(median "$work/sheets.csv" 6)
m1=$(peak $sheets); m2=$(peak $sheets_saved); mq12=$(peak $qt1200); mq96=$(peak $qt96); mbs=$(peak $bare_sheets)
row "100 A4 sheets of 720 framed boxes to PDF" "$s1" "$m1" "QPdfWriter, its default 1200 dpi" "$q12" "$mq12" 1
row "the same, from a saved run (--open --pdf)" "$s2" "$m2" "QPdfWriter, its default 1200 dpi" "$q12" "$mq12" 1
row "100 A4 sheets of 720 framed boxes to PDF" "$s1" "$m1" "QPdfWriter, 96 dpi, 1-unit pen (outlines)" "$q96" "$mq96" -
row "floor: a bare cairo loop writing the same sheets" "$bs" "$mbs" "QPdfWriter, its default 1200 dpi" "$q12" "$mq12" -
# The floor of opening: one pass over the file that builds nothing, beside the fresh run.
awk -v a="$sc" -v s="$s1" -v q="$q12" 'BEGIN { printf "%-52s %9.3f %9s  %-44s %9.3f %9s %6.2f  (floor: fresh run + scan, to QPdfWriter)\n",
    "floor: a scan of sheets.tgp that builds nothing", a, "", "QPdfWriter, its default 1200 dpi", q, "", (s + a) / q }'

tapes="$peers tapes $work/a.pdf"
tapes_saved="$tagwright --open $work/tapes.tgp --pdf $work/b.pdf"
bare="$peers bare $work/c.pdf"
scan_bare="$peers scan $work/tapes.tgp $work/d.pdf"
group "$work/tapes.csv" "$tapes" "$tapes_saved" "$bare" "$scan_bare"
t1=$(median "$work/tapes.csv" 1); t2=$(median "$work/tapes.csv" 2); b=$(median "$work/tapes.csv" 3)
tf=$(median "$work/tapes.csv" 4)
mt1=$(peak $tapes); mt2=$(peak $tapes_saved); mb=$(peak $bare); mtf=$(peak $scan_bare)
tgp=$(awk -v b="$(stat -c %s "$work/tapes.tgp")" 'BEGIN { printf "%.1f", b / 1048576 }')
row "100 000 tape labels, layout and export" "$t1" "$mt1" "a bare cairo loop" "$b" "$mb" 1.1
row "the same from a saved run (--open, $tgp MiB .tgp)" "$t2" "$mt2" "a bare cairo loop" "$b" "$mb" 1.1
row "floor: a scan of tapes.tgp, then the bare loop" "$tf" "$mtf" "a bare cairo loop" "$b" "$mb" -
awk -v a="$mt2" -v b="$mt1" 'BEGIN { printf "%-52s %9s %9.1f  %-44s %9s %9.1f %6.2f  (peak, target <= 1.2)\n",
    "the saved run'"'"'s peak", "", a / 1024, "the fresh run'"'"'s peak", "", b / 1024, a / b }'

start="env LD_PRELOAD=$quit $tagwright"
start_bare="env LD_PRELOAD=$quit $bare_window"
start_linked="env LD_PRELOAD=$quit $linked_window"
group "$work/start.csv" "$start" "$start_bare" "$start_linked"
u1=$(median "$work/start.csv" 1); u2=$(median "$work/start.csv" 2); u3=$(median "$work/start.csv" 3)
mu1=$(peak $start); mu2=$(peak $start_bare); mu3=$(peak $start_linked)
row "start-up to first idle, offscreen" "$u1" "$mu1" "a bare QMainWindow" "$u2" "$mu2" 1.5
row "floor: the bare window, the program's libraries loaded" "$u3" "$mu3" "a bare QMainWindow" "$u2" "$mu2" -
