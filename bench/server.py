#!/usr/bin/env python3
"""Page-server workloads: starts wisp serving a temporary wwwroot on a free
port, loads it with wrk ("Connection: close", 40 connections) and with
WebSocket echo clients, and prints requests/s, latency percentiles, errors and
the server's resident size. The same run loads two other servers beside it,
when installed, and prints the ratios:

    static 1 KiB   nginx, configured here: a worker process per core, its
                   access log written to a file as ours is, sendfile and
                   tcp_nopush on as Debian's own configuration has them
    script page    PHP's built-in server (php -S) on a page that does what
                   ours does: concatenate "x" 100 times and print it

    bench/server.py [--wisp PATH] [--seconds 10] [--rounds 1] [--soak SECONDS] [--no-rates]

--rounds N lets ours and the peer take turns N times on each compared
workload, and compares the medians: on a busy machine the load of others
changes from one run to the next.
--soak adds a mixed load and prints the resident size of our server every
5 s; --no-rates leaves out everything else. Every server is stopped at the
end: ours by closing its standard input, the others by a signal.
"""
import argparse
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
HOST = "127.0.0.1"

SCRIPT_PAGE = """<html><body>
<% s = ""
For i = 1 To 100
  s = s & "x"
Next %><p><%= s %></p>
</body></html>
"""
PHP_PAGE = """<html><body>
<?php $s = "";
for ($i = 1; $i <= 100; $i++) {
  $s .= "x";
} ?><p><?= $s ?></p>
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
STATIC_1K = ("<!-- 1 KiB -->" + "x" * 1010)[:1024]
FILES = {
    "static1k.html": STATIC_1K,
    "static64k.html": ("<!-- 64 KiB -->" + "y" * 65536)[:65536],
    "page.arb": SCRIPT_PAGE,
    "page.pip": PRINT_PAGE,
    "echo.vbs": ECHO_SCRIPT,
}
# (name, target on our server, peer server or None, target on the peer)
HTTP_WORKLOADS = [
    ("static 1 KiB", "/static1k.html", "nginx", "/static1k.html"),
    ("static 64 KiB", "/static64k.html", None, None),
    ("script page", "/page.arb", "php", "/page.php"),
    ("print page", "/page.pip", None, None),
]
# What the comparisons aim at: our rate over the peer's.
TARGETS = {"nginx": 0.75, "php": 1.5}


def free_port():
    """A port nothing listens on now (the peers cannot pick their own)."""
    s = socket.socket()
    try:
        s.bind((HOST, 0))
        return s.getsockname()[1]
    finally:
        s.close()


def wait_listening(port, proc, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and proc.poll() is None:
        s = socket.socket()
        try:
            s.settimeout(1)
            if s.connect_ex((HOST, port)) == 0:
                return True
        finally:
            s.close()
        time.sleep(0.05)
    return False


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def write_files(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, body in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(body)


class Served:
    """A server process over a temporary folder; its output goes to a file there."""
    name = ""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="wisp-bench-")
        # nginx's workers drop root and read the files as another user.
        os.chmod(self.dir, 0o755)
        self.proc = None
        self.port = None

    def launch(self, cmd, env=None, stdin=None):
        self.out = open(os.path.join(self.dir, "output.log"), "wb+")
        self.proc = subprocess.Popen(cmd, cwd=self.dir, env=env, stdin=stdin,
                                     stdout=self.out, stderr=subprocess.STDOUT)

    def output(self):
        with open(self.out.name, "rb") as f:
            return f.read(65536).decode("utf-8", "replace")

    def end(self):
        """Asks the server to stop."""
        self.proc.send_signal(signal.SIGTERM)

    def stop(self):
        """Stops the server if it runs and removes its folder; its exit status
        (None if it had to be killed or never ran)."""
        rc = None
        if self.proc is not None:
            try:
                self.end()
                rc = self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            self.proc = None
            self.out.close()
        shutil.rmtree(self.dir, ignore_errors=True)
        return rc


class Wisp(Served):
    """Ours, on the free port the system picks (Port = 0), read from its "bindto:" line."""
    name = "wisp"

    def __init__(self, wisp):
        super().__init__()
        write_files(os.path.join(self.dir, "wwwroot"), FILES)
        with open(os.path.join(self.dir, "server.vbs"), "w") as f:
            f.write('Set s = CreateObject("Arbor.Server")\ns.Port = 0\ns()\n')
        self.wisp = wisp

    def start(self):
        env = dict(os.environ, LC_ALL="C.UTF-8")
        env.pop("REGISTRY", None)
        # The server logs every request: its output goes to a file, not a pipe.
        self.launch([self.wisp, "server.vbs"], env=env, stdin=subprocess.PIPE)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and self.proc.poll() is None:
            m = re.search(r"bindto: [\d.]+:(\d+)\.\n(.|\n)*to stop server\.", self.output())
            if m:
                self.port = int(m.group(1))
                return
            time.sleep(0.05)
        raise RuntimeError("wisp did not start: %r" % self.output()[-300:])

    def end(self):
        self.proc.stdin.close()


NGINX_CONF = """# Written by bench/server.py for one run.
worker_processes %(workers)d;
daemon off;
pid %(dir)s/nginx.pid;
error_log %(dir)s/error.log;
events { worker_connections 1024; }
http {
    types { text/html html; }
    default_type application/octet-stream;
    access_log %(dir)s/access.log;
    sendfile on;
    tcp_nopush on;
    client_body_temp_path %(dir)s/body;
    proxy_temp_path %(dir)s/proxy;
    fastcgi_temp_path %(dir)s/fastcgi;
    uwsgi_temp_path %(dir)s/uwsgi;
    scgi_temp_path %(dir)s/scgi;
    server {
        listen %(host)s:%(port)d;
        root %(dir)s/wwwroot;
    }
}
"""


class Nginx(Served):
    name = "nginx"

    def start(self):
        write_files(os.path.join(self.dir, "wwwroot"), {"static1k.html": STATIC_1K})
        self.port = free_port()
        conf = os.path.join(self.dir, "nginx.conf")
        with open(conf, "w") as f:
            f.write(NGINX_CONF % {"workers": os.cpu_count() or 1, "dir": self.dir, "host": HOST, "port": self.port})
        self.launch([shutil.which("nginx"), "-p", self.dir, "-e", os.path.join(self.dir, "error.log"), "-c", conf])
        if not wait_listening(self.port, self.proc):
            raise RuntimeError("nginx did not start: %r" % self.output()[-300:])

    def end(self):
        self.proc.send_signal(signal.SIGQUIT)  # finish what is in flight, then stop


class Php(Served):
    """PHP's built-in server as it comes: one process (PHP_CLI_SERVER_WORKERS unset)."""
    name = "php"

    def __init__(self, workers=0):
        super().__init__()
        self.workers = workers

    def start(self):
        write_files(os.path.join(self.dir, "wwwroot"), {"page.php": PHP_PAGE})
        self.port = free_port()
        env = dict(os.environ)
        env.pop("PHP_CLI_SERVER_WORKERS", None)
        if self.workers:
            env["PHP_CLI_SERVER_WORKERS"] = str(self.workers)
        # Its log of every request goes to the output file, like ours.
        self.launch(["php", "-S", "%s:%d" % (HOST, self.port), "-t", os.path.join(self.dir, "wwwroot")], env=env)
        if not wait_listening(self.port, self.proc):
            raise RuntimeError("php did not start: %r" % self.output()[-300:])


def run_wrk(port, target, seconds, connections=40):
    cmd = ["wrk", "-t2", "-c%d" % connections, "-d%ds" % seconds, "-H", "Connection: close",
           "--latency", "http://%s:%d%s" % (HOST, port, target)]
    out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout.decode()
    return parse_wrk(out)


def parse_wrk(out):
    r = {"rps": 0.0, "p50": "-", "p90": "-", "p99": "-", "errors": 0, "non2xx": 0}
    m = re.search(r"Requests/sec:\s+([\d.]+)", out)
    if m:
        r["rps"] = float(m.group(1))
    for p in ("50", "90", "99"):
        m = re.search(r"^\s+%s%%\s+(\S+)" % p, out, re.M)
        if m:
            r["p" + p] = m.group(1)
    done = re.search(r"(\d+) requests in", out)
    r["requests"] = int(done.group(1)) if done else 0
    m = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", out)
    if m:
        connect, read, write, timeout = (int(x) for x in m.groups())
        # wrk counts one read error for every reply whose body ends with the
        # connection (HTTP/1.0, no length); only reads beyond that are failures.
        r["errors"] = connect + write + timeout + max(0, read - r["requests"])
    m = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    if m:
        r["non2xx"] = int(m.group(1))
    if not r["rps"]:
        r["raw"] = out
    return r


def run_ws(port, seconds, clients):
    procs = [subprocess.Popen([sys.executable, os.path.join(HERE, "wsecho.py"), str(port), "/echo.vbs", str(seconds)],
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


ROW = "%-14s %-6s %10s %9s %9s %9s %7s %7s %10s"


def row(name, server, rps, r=None, rss="-"):
    r = r or {}
    print(ROW % (name, server, "%.0f" % rps, r.get("p50", "-"), r.get("p90", "-"), r.get("p99", "-"),
                 r.get("errors", "-"), r.get("non2xx", "-"), rss))
    if "raw" in r:
        print(r["raw"])
    sys.stdout.flush()


def rates(ours, peers, seconds, rounds):
    """Every workload on our server; each comparison's peer right after ours,
    the two taking turns `rounds` times; the ratio is of their medians."""
    print(ROW % ("workload", "server", "req/s", "p50", "p90", "p99", "errors", "non2xx", "rss KiB"))
    compared = []
    if shutil.which("wrk"):
        for name, target, peer, peer_target in HTTP_WORKLOADS:
            mine, theirs = [], []
            for _ in range(rounds if peer in peers else 1):
                r = run_wrk(ours.port, target, seconds)
                row(name, "wisp", r["rps"], r, rss_kib(ours.proc.pid))
                mine.append(r["rps"])
                if peer in peers:
                    p = run_wrk(peers[peer].port, peer_target, seconds)
                    row(name, peer, p["rps"], p)
                    theirs.append(p["rps"])
            if theirs:
                compared.append((name, peer, statistics.median(mine), statistics.median(theirs)))
    else:
        print("wrk is not installed: HTTP workloads skipped")
    for clients in (1, 4):
        rate, errors = run_ws(ours.port, min(seconds, 5), clients)
        row("ws echo x%d" % clients, "wisp", rate, {"errors": errors}, rss_kib(ours.proc.pid))
    if compared:
        print()
        print("%-14s %-6s %10s %10s %7s %7s" % ("comparison", "peer", "wisp req/s", "peer req/s", "ratio", "target"))
        for name, peer, mine, theirs in compared:
            ratio = "%.2f" % (mine / theirs) if theirs else "-"
            print("%-14s %-6s %10.0f %10.0f %7s %7s" % (name, peer, mine, theirs, ratio, ">= %.2f" % TARGETS[peer]))


def soak(ours, seconds):
    """Mixed load (script page, print page and static file at once); resident size every 5 s."""
    url = "http://%s:%d" % (HOST, ours.port)
    loads = [subprocess.Popen(["wrk", "-t1", "-c%d" % c, "-d%ds" % seconds, "-H", "Connection: close", url + t],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
             for t, c in (("/page.arb", 20), ("/page.pip", 10), ("/static1k.html", 10))]
    samples = [rss_kib(ours.proc.pid)]
    print("soak: %d s of mixed load; resident KiB at the start and every 5 s:" % seconds)
    print(samples[0], end="", flush=True)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(5)
        samples.append(rss_kib(ours.proc.pid))
        print(" %d" % samples[-1], end="", flush=True)
    print()
    total = errors = 0
    for p in loads:
        r = parse_wrk(p.communicate()[0].decode())
        total += r["requests"]
        errors += r["errors"] + r["non2xx"]
    print("soak: %d requests, %d errors" % (total, errors))
    # The first samples include the warm-up (each worker's first pages);
    # flat means the second half adds nothing that stays.
    first, middle, last = samples[1], samples[len(samples) // 2], samples[-1]
    print("soak: growth from the first sample under load to the last %+.1f%%, over the second half %+.1f%%"
          % (100.0 * (last - first) / first if first else 0, 100.0 * (last - middle) / middle if middle else 0))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wisp", default=os.path.join(ROOT, "build", "bin", "wisp"))
    ap.add_argument("--seconds", type=int, default=10)
    ap.add_argument("--soak", type=int, default=0, help="seconds of mixed load while sampling the resident size")
    ap.add_argument("--rounds", type=int, default=1,
                    help="times ours and a peer take turns on a compared workload (the medians are compared)")
    ap.add_argument("--no-rates", action="store_true", help="only the soak")
    ap.add_argument("--php-workers", type=int, default=0,
                    help="PHP_CLI_SERVER_WORKERS for php -S (default: unset, one process)")
    args = ap.parse_args()

    ours = Wisp(os.path.abspath(args.wisp))
    peers = {}
    if not args.no_rates:
        for peer, program in (("nginx", Nginx), ("php", lambda: Php(args.php_workers))):
            if shutil.which(peer):
                peers[peer] = program()
            else:
                print("%s is not installed: no comparison with it" % peer)
    rc = 0
    try:
        for server in [ours] + list(peers.values()):
            server.start()
        if not args.no_rates:
            rates(ours, peers, args.seconds, max(1, args.rounds))
        if args.soak:
            if shutil.which("wrk"):
                soak(ours, args.soak)
            else:
                print("wrk is not installed: no soak")
    finally:
        for server in [ours] + list(peers.values()):
            status = server.stop()
            if server is ours and status != 0:
                print("wisp ended with status %r" % status)
                rc = 1
    return rc


if __name__ == "__main__":
    sys.exit(main())
