#!/usr/bin/env python3
"""Resident memory of the page server while WebSocket connections come and
go: serves a temporary wwwroot on a free port, then runs rounds of 1,000
connections (all open at once, each sends one message and reads its echo,
then all close) and prints the server's resident size after each round.

    bench/ws_memory.py [--wisp PATH] [--rounds 20] [--connections 1000]

Memory that the connections used should go back once they are closed: the
figures after the last rounds should stay near the first ones.
"""
import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "server"))
import harness  # noqa: E402

ECHO = "Dim n\nSub on_data(message)\n  n = n + 1\n  Client.Send message & n\nEnd Sub\n"


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def one_round(count):
    sockets = []
    try:
        for _ in range(count):
            ws = harness.WebSocket("/echo.vbs")
            if not ws.accepted:
                raise RuntimeError("upgrade refused: %r" % ws.head)
            sockets.append(ws)
        for i, ws in enumerate(sockets):
            ws.send("m%d " % i)
        for ws in sockets:
            ws.frame()
    finally:
        for ws in sockets:
            ws.finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wisp", default=os.path.join(HERE, "..", "build", "bin", "wisp"))
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--connections", type=int, default=1000)
    args = parser.parse_args()

    harness.BIN = os.path.dirname(os.path.abspath(args.wisp))
    server = harness.Server({"echo.vbs": ECHO})
    server.command = [os.path.abspath(args.wisp), "server.vbs"]
    server.start()
    try:
        time.sleep(0.5)
        start = rss_kb(server.proc.pid)
        print("%-8s %10s" % ("round", "RSS (MB)"))
        print("%-8s %10.1f" % ("start", start / 1024))
        for r in range(1, args.rounds + 1):
            one_round(args.connections)
            time.sleep(1.5)  # the server gives memory back at most once a second
            print("%-8d %10.1f" % (r, rss_kb(server.proc.pid) / 1024), flush=True)
    finally:
        server.stop()


if __name__ == "__main__":
    main()
