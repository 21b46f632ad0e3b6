#!/usr/bin/env python3
"""Runs each row's command and its reference in turn (A B A B ...), so that a change of load
on the machine reaches both alike, and prints one table line a row: the median time and
peak resident memory of each, the time ratio taken pair by pair (median, min, max), and the
ratio of the median CPU times (user + system), which a busy machine disturbs less.

    paired.py RUNS < ROWS

ROWS: one row a line, fields separated by tabs:
    LABEL  COMMAND  REFERENCE-LABEL  REFERENCE-COMMAND  KIND  TARGET
KIND says what the reference is: "peer" (another program doing the same job), "floor" (the
least work the job needs, which the program cannot beat) or "self" (the program's own run
of another job); TARGET the ratio the row must stay within, or "-".
A command is split as a shell would split it, without a shell: every run is one process,
and its peak memory is the kernel's account of that process (wait4's ru_maxrss).
"""
import os
import shlex
import statistics
import subprocess
import sys
import time


def run_measured(argv):
    """One run: (seconds, CPU seconds, peak KiB), of that process alone."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen(argv, stdout=null, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = 0   # reaped here; keeps Popen from waiting again
    seconds = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{shlex.join(argv)} failed with {code}")
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    header = (f"{'row':<52} {'s':>8} {'MiB':>7}  {'reference':<44} {'is a':<5} {'s':>8} {'MiB':>7}"
              f"  {'ratio':>5} {'min':>5} {'max':>5}  {'cpu':>5} {'peak':>5}  target")
    print(f"paired runs: {runs} of each, in turn; ratios pair by pair (median, min, max)")
    print(header)
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line.strip():
            continue
        label, cmd, ref_label, ref_cmd, kind, target = line.split("\t")
        a, b = shlex.split(cmd), shlex.split(ref_cmd)
        run_measured(a)   # warm-up: the page cache and the dynamic loader
        run_measured(b)
        times_a, times_b, cpu_a, cpu_b, peaks_a, peaks_b, ratios = [], [], [], [], [], [], []
        for i in range(runs):
            # Alternate who goes first too, so neither always follows the other's cache.
            if i % 2 == 0:
                ta, ca, ma = run_measured(a)
                tb, cb, mb = run_measured(b)
            else:
                tb, cb, mb = run_measured(b)
                ta, ca, ma = run_measured(a)
            times_a.append(ta)
            times_b.append(tb)
            cpu_a.append(ca)
            cpu_b.append(cb)
            peaks_a.append(ma)
            peaks_b.append(mb)
            ratios.append(ta / tb)
        sa, sb = statistics.median(times_a), statistics.median(times_b)
        pa, pb = statistics.median(peaks_a), statistics.median(peaks_b)
        print(f"{label:<52} {sa:8.3f} {pa / 1024:7.1f}  {ref_label:<44} {kind:<5} {sb:8.3f} {pb / 1024:7.1f}"
              f"  {statistics.median(ratios):5.2f} {min(ratios):5.2f} {max(ratios):5.2f}  {statistics.median(cpu_a) / statistics.median(cpu_b):5.2f} {pa / pb:5.2f}  {target}",
              flush=True)


if __name__ == "__main__":
    main()
