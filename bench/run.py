#!/usr/bin/env python3
"""Runs the script workloads under wisp and under whichever peer runtimes are
installed, checks each one's checksum line, and prints best and median times
with the ratio of wisp's time to each peer's (below 1.0: wisp is faster).

    bench/run.py [--wisp PATH] [--runs N] [--budget SECONDS] [workload ...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# workload -> the one line it prints
WORKLOADS = {
    "loop": "9000003",
    "fib": "196418",
    "strings": "371720024",
    "arrays": "4999995",
    "objects": "2000000",
    "json": "201107788",
    "empty": "",
}

# runtime -> (command prefix, file extension, folder)
RUNTIMES = {
    # The interpreter running this file: a version manager's "python3" shim
    # would add its own start-up to every run.
    "python3": ([sys.executable, "-I"], ".py", "peers"),
    "lua5.4": (["lua5.4"], ".lua", "peers"),
    "perl": (["perl"], ".pl", "peers"),
}


def time_once(cmd, want):
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=HERE)
    took = time.perf_counter() - start
    got = done.stdout.decode("utf-8", "replace").strip()
    if done.returncode != 0 or got != want:
        raise RuntimeError("%s: exit %d, printed %r, expected %r; stderr %r"
                           % (" ".join(cmd), done.returncode, got, want, done.stderr[-300:]))
    return took


def measure(cmd, want, runs, budget):
    """Up to `runs` timings; stops early once `budget` seconds are spent (at least one run)."""
    times = []
    spent = 0.0
    while len(times) < runs and (not times or spent < budget):
        t = time_once(cmd, want)
        times.append(t)
        spent += t
    return min(times), statistics.median(times), len(times)


def fmt_ms(s):
    return "%.1f" % (s * 1000) if s < 10 else "%.0f" % (s * 1000)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wisp", default=os.path.join(ROOT, "build", "bin", "wisp"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--budget", type=float, default=20.0,
                    help="seconds per workload and runtime after which repeats stop")
    ap.add_argument("workloads", nargs="*", default=list(WORKLOADS))
    args = ap.parse_args()

    runtimes = {"wisp": ([os.path.abspath(args.wisp)], ".vbs", "scripts")}
    missing = []
    for name, command in RUNTIMES.items():
        if shutil.which(command[0][0]):
            runtimes[name] = command
        else:
            missing.append(name)

    print("%-8s %-8s %10s %10s %5s %10s" % ("workload", "runtime", "best ms", "median ms", "runs", "wisp/this"))
    failed = False
    for w in args.workloads:
        want = WORKLOADS[w]
        wisp_best = None
        for name, (prefix, ext, folder) in runtimes.items():
            cmd = prefix + [os.path.join(HERE, folder, w + ext)]
            try:
                best, median, n = measure(cmd, want, args.runs, args.budget)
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
    if missing:
        print("not installed: %s" % ", ".join(missing))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
