#!/usr/bin/env python3
"""Runs the script workloads under wisp and under whichever peer runtimes are
installed, checks each one's checksum line, and prints a table.

    bench/run.py [--wisp PATH] [--runs N] [--budget SECONDS] [--size NAME=N] [workload ...]
    bench/run.py --callgrind [--wisp PATH] [--size NAME=N] [workload ...]

Every workload takes its size (iterations, elements, the fib argument...) as
its first argument, the same for every runtime. Wall-time mode runs the full
sizes and prints best and median times with the ratio of wisp's time to each
peer's (below 1.0: wisp is faster). --callgrind runs smaller sizes under
valgrind's callgrind and counts the instructions each run executes: counts
repeat closely, so they compare builds and runtimes on a busy machine where
wall times do not. Each runtime's start-up (the empty
workload) is subtracted before the counts are divided by the units of work.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def fib(n):
    a, b = 0, 1
    for _ in range(n):
        a, b = b, a + b
    return a


def strings_checksum(size):
    a = "abcdefghijklmnopqrstuvwxyz"
    s = "".join(a[i % 26] for i in range(size))
    starts = size * 4 // 5
    return size + sum(s.find(a[i % 24:i % 24 + 3], (i * 7) % starts) + 1 for i in range(size * 2 // 5))


def json_text(i):
    return '{"id":%d,"name":"item%d","ok":true,"tags":[1,2,3]}' % (i, i)


class Workload:
    def __init__(self, size, count_size, unit, units, checksum):
        self.size = size              # the size of a wall-time run
        self.count_size = count_size  # the size of a run under callgrind
        self.unit = unit              # what one unit of work is
        self.units = units            # size -> units of work in one run
        self.checksum = checksum      # size -> the one line the run prints


# The scaled sizes under callgrind keep each run to a few seconds there, and
# stay large enough that the start-up, subtracted, is a small part.
WORKLOADS = {
    "loop": Workload(3000000, 200000, "iteration", lambda n: n,
                     lambda n: sum((i * 2) % 7 for i in range(1, n + 1))),
    "fib": Workload(27, 20, "call", lambda n: 2 * fib(n + 1) - 1, fib),
    "strings": Workload(50000, 10000, "piece or search", lambda n: n + n * 2 // 5, strings_checksum),
    "arrays": Workload(1000000, 100000, "element operation", lambda n: 2 * n,
                       lambda n: sum((i * 3) % 11 for i in range(n))),
    "objects": Workload(1000000, 100000, "call", lambda n: n, lambda n: 2 * n),
    "json": Workload(20000, 1000, "round", lambda n: n,
                     lambda n: sum(i + len(json_text(i)) for i in range(1, n + 1))),
    "empty": None,  # start-up alone: no argument, no output
}

# CPython as the distribution builds it (the interpreter linked into one
# program); else the one running this file, by its own path: a version
# manager's "python3" shim would add its own start-up.
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

# runtime -> (command prefix, file extension, folder)
RUNTIMES = {
    "python3": ([PYTHON, "-I"], ".py", "peers"),
    "lua5.4": (["lua5.4"], ".lua", "peers"),
    "perl": (["perl"], ".pl", "peers"),
}

# Python's string hashes are seeded at random unless this is set, which moves
# its instruction counts a little from run to run.
ENV = dict(os.environ, PYTHONHASHSEED="0")


def run_once(cmd, want, prefix=()):
    done = subprocess.run(list(prefix) + cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=HERE, env=ENV)
    got = done.stdout.decode("utf-8", "replace").strip()
    if done.returncode != 0 or got != want:
        raise RuntimeError("%s: exit %d, printed %r, expected %r; stderr %r"
                           % (" ".join(cmd), done.returncode, got, want, done.stderr[-300:]))
    return done


def time_once(cmd, want):
    start = time.perf_counter()
    run_once(cmd, want)
    return time.perf_counter() - start


def measure(cmd, want, runs, budget):
    """Up to `runs` timings; stops early once `budget` seconds are spent (at least one run)."""
    times = []
    spent = 0.0
    while len(times) < runs and (not times or spent < budget):
        t = time_once(cmd, want)
        times.append(t)
        spent += t
    return min(times), statistics.median(times), len(times)


CALLGRIND = ["nice", "valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]


def count_once(cmd, want):
    """Instructions one run executes, as callgrind counts them."""
    done = run_once(cmd, want, CALLGRIND)
    m = re.search(rb"Collected : (\d+)", done.stderr)
    if not m:
        raise RuntimeError("%s: callgrind printed no total: %r" % (" ".join(cmd), done.stderr[-300:]))
    return int(m.group(1))


def fmt_ms(s):
    return "%.1f" % (s * 1000) if s < 10 else "%.0f" % (s * 1000)


def fmt_count(n):
    return "{:,.0f}".format(n) if n >= 10 else "%.1f" % n


def command(runtime, workload, size):
    prefix, ext, folder = runtime
    cmd = prefix + [os.path.join(HERE, folder, workload + ext)]
    return cmd if size is None else cmd + [str(size)]


def wall_times(args, runtimes, sizes):
    print("%-8s %-8s %10s %10s %5s %10s" % ("workload", "runtime", "best ms", "median ms", "runs", "wisp/this"))
    failed = False
    for w in args.workloads:
        size = sizes.get(w)
        want = str(WORKLOADS[w].checksum(size)) if WORKLOADS[w] else ""
        wisp_best = None
        for name, runtime in runtimes.items():
            try:
                best, median, n = measure(command(runtime, w, size), want, args.runs, args.budget)
            except RuntimeError as e:
                print("%-8s %-8s FAILED: %s" % (w, name, e))
                failed = True
                continue
            if name == "wisp":
                wisp_best = best
                ratio = "1.00"
            else:
                ratio = "%.2f" % (wisp_best / best) if wisp_best else "-"
            print("%-8s %-8s %10s %10s %5d %10s" % (w, name, fmt_ms(best), fmt_ms(median), n, ratio))
            sys.stdout.flush()
    return failed


def instruction_counts(args, runtimes, sizes):
    names = list(runtimes)
    peers = names[1:]
    # The start-up of each runtime is measured first: every other row subtracts it.
    order = ["empty"] + [w for w in args.workloads if w != "empty"]
    print("Instructions per run (callgrind)")
    print("%-8s %9s " % ("workload", "size") + " ".join("%14s" % n for n in names))
    counts = {}
    failed = False
    for w in order:
        size = sizes.get(w)
        want = str(WORKLOADS[w].checksum(size)) if WORKLOADS[w] else ""
        cells = []
        for name in names:
            try:
                counts[w, name] = count_once(command(runtimes[name], w, size), want)
                cells.append(fmt_count(counts[w, name]))
            except RuntimeError as e:
                print("%-8s %-8s FAILED: %s" % (w, name, e))
                failed = True
                cells.append("-")
        print("%-8s %9s " % (w, "-" if size is None else size) + " ".join("%14s" % c for c in cells))
        sys.stdout.flush()

    print()
    print("Per unit of work, start-up subtracted")
    print("%-8s %-18s " % ("workload", "unit") + " ".join("%9s" % n for n in names) + " "
          + " ".join("%13s" % ("wisp/" + p) for p in peers))
    for w in order:
        if WORKLOADS[w] is None:
            continue
        units = WORKLOADS[w].units(sizes[w])
        per = {}
        for name in names:
            if (w, name) in counts and ("empty", name) in counts:
                per[name] = (counts[w, name] - counts["empty", name]) / units
        cells = ["%9s" % (fmt_count(per[n]) if n in per else "-") for n in names]
        ratios = ["%13s" % ("%.2f" % (per["wisp"] / per[p]) if "wisp" in per and per.get(p, 0) > 0 else "-")
                  for p in peers]
        print("%-8s %-18s " % (w, WORKLOADS[w].unit) + " ".join(cells) + " " + " ".join(ratios))
    return failed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wisp", default=os.path.join(ROOT, "build", "bin", "wisp"))
    ap.add_argument("--python", default=PYTHON, help="the CPython to compare with (default %(default)s)")
    ap.add_argument("--callgrind", action="store_true",
                    help="count instructions under callgrind, at the smaller sizes, instead of timing")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--budget", type=float, default=20.0,
                    help="seconds per workload and runtime after which repeats stop")
    ap.add_argument("--size", action="append", default=[], metavar="NAME=N",
                    help="run workload NAME at size N (every runtime alike)")
    ap.add_argument("workloads", nargs="*", default=list(WORKLOADS))
    args = ap.parse_args()
    for w in args.workloads:
        if w not in WORKLOADS:
            ap.error("no workload %r (there are %s)" % (w, ", ".join(WORKLOADS)))

    sizes = {w: (load.count_size if args.callgrind else load.size)
             for w, load in WORKLOADS.items() if load}
    for item in args.size:
        name, _, n = item.partition("=")
        if name not in sizes or not n.isdigit():
            ap.error("--size wants NAME=N for a workload with a size, not %r" % item)
        sizes[name] = int(n)
    if args.callgrind and not shutil.which("valgrind"):
        print("valgrind is not installed: no instruction counts")
        return 1

    runtimes = {"wisp": ([os.path.abspath(args.wisp)], ".vbs", "scripts")}
    RUNTIMES["python3"] = ([args.python, "-I"], ".py", "peers")
    missing = []
    for name, runtime in RUNTIMES.items():
        if shutil.which(runtime[0][0]):
            runtimes[name] = runtime
        else:
            missing.append(name)

    if args.callgrind:
        failed = instruction_counts(args, runtimes, sizes)
    else:
        failed = wall_times(args, runtimes, sizes)
    if missing:
        print("not installed: %s" % ", ".join(missing))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
