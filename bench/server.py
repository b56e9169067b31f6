#!/usr/bin/env python3
"""Page-server workloads: starts wisp serving a temporary wwwroot on port 8000,
loads it with wrk ("Connection: close", 40 connections) and with WebSocket echo
clients, prints requests/s, latency percentiles, errors and the server's
resident size, then stops the server by closing its standard input.

    bench/server.py [--wisp PATH] [--seconds 10] [--soak SECONDS]

Only one server may listen on port 8000: when the port is busy the run waits
for it, and gives up after a minute.
"""
import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
HOST, PORT = "127.0.0.1", 8000

SCRIPT_PAGE = """<html><body>
<% s = ""
For i = 1 To 100
  s = s & "x"
Next %><p><%= s %></p>
</body></html>
"""
PRINT_PAGE = """print "A print page"
For i = 1 To 10
  print "line ", i
Next
"""
ECHO_SCRIPT = """Sub on_data(message)
  Client.Send message
End Sub
"""
FILES = {
    "static1k.html": ("<!-- 1 KiB -->" + "x" * 1010)[:1024],
    "static64k.html": ("<!-- 64 KiB -->" + "y" * 65536)[:65536],
    "page.arb": SCRIPT_PAGE,
    "page.pip": PRINT_PAGE,
    "echo.vbs": ECHO_SCRIPT,
}
HTTP_WORKLOADS = [
    ("static 1 KiB", "/static1k.html"),
    ("static 64 KiB", "/static64k.html"),
    ("script page", "/page.arb"),
    ("print page", "/page.pip"),
]


def port_busy():
    s = socket.socket()
    try:
        s.settimeout(1)
        return s.connect_ex((HOST, PORT)) == 0
    finally:
        s.close()


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class Server:
    def __init__(self, wisp):
        self.dir = tempfile.mkdtemp(prefix="wisp-bench-")
        root = os.path.join(self.dir, "wwwroot")
        os.mkdir(root)
        for name, body in FILES.items():
            with open(os.path.join(root, name), "w") as f:
                f.write(body)
        with open(os.path.join(self.dir, "server.vbs"), "w") as f:
            f.write('Set s = CreateObject("Arbor.Server")\ns()\n')
        self.wisp = wisp
        self.proc = None

    def start(self):
        deadline = time.monotonic() + 60
        while port_busy():
            if time.monotonic() > deadline:
                raise RuntimeError("port %d stays busy; another server runs" % PORT)
            time.sleep(1)
        env = dict(os.environ, LC_ALL="C.UTF-8")
        env.pop("REGISTRY", None)
        # The server logs every request: its output goes to a file, not a pipe.
        self.out = open(os.path.join(self.dir, "stdout.log"), "wb+")
        self.proc = subprocess.Popen([self.wisp, "server.vbs"], cwd=self.dir, env=env,
                                     stdin=subprocess.PIPE, stdout=self.out, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            with open(self.out.name, "rb") as f:
                if b"Press ENTER to stop server." in f.read(4096):
                    return
            if self.proc.poll() is not None:
                break
            time.sleep(0.05)
        self.stop()
        raise RuntimeError("server did not start")

    def stop(self):
        if self.proc is None:
            return None
        try:
            self.proc.stdin.close()
            rc = self.proc.wait(20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            rc = self.proc.wait()
        self.proc = None
        self.out.close()
        shutil.rmtree(self.dir, ignore_errors=True)
        return rc


def run_wrk(target, seconds, connections=40):
    cmd = ["wrk", "-t2", "-c%d" % connections, "-d%ds" % seconds, "-H", "Connection: close",
           "--latency", "http://%s:%d%s" % (HOST, PORT, target)]
    out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout.decode()
    r = {"rps": 0.0, "p50": "-", "p90": "-", "p99": "-", "errors": 0, "non2xx": 0}
    m = re.search(r"Requests/sec:\s+([\d.]+)", out)
    if m:
        r["rps"] = float(m.group(1))
    for p in ("50", "90", "99"):
        m = re.search(r"^\s+%s%%\s+(\S+)" % p, out, re.M)
        if m:
            r["p" + p] = m.group(1)
    done = re.search(r"(\d+) requests in", out)
    m = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", out)
    if m:
        connect, read, write, timeout = (int(x) for x in m.groups())
        # wrk counts one read error for every reply whose body ends with the
        # connection (HTTP/1.0, no length); only reads beyond that are failures.
        requests = int(done.group(1)) if done else 0
        r["errors"] = connect + write + timeout + max(0, read - requests)
    m = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    if m:
        r["non2xx"] = int(m.group(1))
    if not r["rps"]:
        r["raw"] = out
    return r


def run_ws(seconds, clients):
    procs = [subprocess.Popen([sys.executable, os.path.join(HERE, "wsecho.py"), "/echo.vbs", str(seconds)],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE) for _ in range(clients)]
    trips = errors = 0
    for p in procs:
        out, err = p.communicate()
        try:
            n, e = out.split()
            trips += int(n)
            errors += int(e)
        except ValueError:
            errors += 1
    return trips / seconds, errors


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wisp", default=os.path.join(ROOT, "build", "bin", "wisp"))
    ap.add_argument("--seconds", type=int, default=10)
    ap.add_argument("--soak", type=int, default=0, help="seconds of mixed load while sampling the resident size")
    args = ap.parse_args()
    if not shutil.which("wrk"):
        print("wrk is not installed: HTTP workloads skipped")
    server = Server(os.path.abspath(args.wisp))
    server.start()
    try:
        pid = server.proc.pid
        print("%-14s %10s %9s %9s %9s %7s %7s %12s" % ("workload", "req/s", "p50", "p90", "p99",
                                                     "errors", "non2xx", "rss KiB"))
        if shutil.which("wrk"):
            for name, target in HTTP_WORKLOADS:
                r = run_wrk(target, args.seconds)
                print("%-14s %10.0f %9s %9s %9s %7d %7d %12s" % (name, r["rps"], r["p50"], r["p90"], r["p99"],
                                                                 r["errors"], r["non2xx"], rss_kib(pid)))
                if "raw" in r:
                    print(r["raw"])
                sys.stdout.flush()
        for clients in (1, 4):
            rate, errors = run_ws(min(args.seconds, 5), clients)
            print("%-14s %10.0f %9s %9s %9s %7d %7s %12s" % ("ws echo x%d" % clients, rate, "-", "-", "-",
                                                             errors, "-", rss_kib(pid)))
            sys.stdout.flush()
        if args.soak and shutil.which("wrk"):
            soak(pid, args.soak)
    finally:
        rc = server.stop()
    if rc != 0:
        print("server ended with status %r" % rc)
        return 1
    return 0


def soak(pid, seconds):
    """Mixed load (script page, print page and static file at once); resident size every 5 s."""
    loads = [subprocess.Popen(["wrk", "-t1", "-c%d" % c, "-d%ds" % seconds, "-H", "Connection: close",
                               "http://%s:%d%s" % (HOST, PORT, t)], stdout=subprocess.DEVNULL)
             for t, c in (("/page.arb", 20), ("/page.pip", 10), ("/static1k.html", 10))]
    samples = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(5)
        samples.append(rss_kib(pid))
    for p in loads:
        p.wait()
    first, last = samples[0], samples[-1]
    print("soak %d s mixed load: resident KiB every 5 s: %s" % (seconds, " ".join(map(str, samples))))
    print("soak growth from first to last sample: %+.1f%%" % (100.0 * (last - first) / first if first else 0))


if __name__ == "__main__":
    sys.exit(main())
