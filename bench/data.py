#!/usr/bin/env python3
"""Page throughput with the data-access module: one query per request.

Starts wisp serving a temporary wwwroot on a free port, and loads each page
from 40 client threads ("Connection: close", one request per connection)
for a few seconds; prints requests/s and the slowest reply. Pages:

    no data        a page that writes a line (the page server alone)
    SQLite read    opens a pooled connection, one SELECT by key, writes the row
    SQLite write   opens a pooled connection, one INSERT with two parameters
    PostgreSQL ... the same against a private PostgreSQL server (Unix socket),
                   when the server programs are installed

    bench/data.py [--wisp PATH] [--seconds 5] [--clients 40]
"""
import argparse
import os
import socket
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
sys.path.insert(0, os.path.join(ROOT, "tests", "dataaccess"))
import harness  # noqa: E402
from private_postgres import PrivatePostgres, missing  # noqa: E402

ROWS = 1000


def pages(source):
    open_ = '<% Set conn = CreateObject("Ledger.Connection") : conn.Open "' + source.replace('"', '""') + '" %>'
    return {
        "setup.arb": open_ + """<%
conn.Execute "DROP TABLE IF EXISTS item; CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT, price DOUBLE PRECISION)"
conn.Execute "DROP TABLE IF EXISTS visit; CREATE TABLE visit (page TEXT, at TIMESTAMP)"
conn.BeginTrans
For i = 1 To """ + str(ROWS) + """
    conn.Execute "INSERT INTO item VALUES (?, ?, ?)", i, "item " & i, i / 4
Next
conn.CommitTrans
%>ready""",
        "read.arb": open_ + """<%
Set rs = conn.Execute("SELECT name, price FROM item WHERE id = ?", 1 + Second(Now) * 13 Mod """ + str(ROWS) + """)
%><p><%= rs("name") %>: <%= rs("price") %></p><% conn.Close %>""",
        "write.arb": open_ + """<%
conn.Execute "INSERT INTO visit VALUES (?, ?)", "write.arb", Now
conn.Close
%>ok""",
    }


def get(path):
    s = socket.create_connection((harness.HOST, harness.PORT), timeout=30)
    try:
        s.sendall(("GET %s HTTP/1.0\r\nConnection: close\r\n\r\n" % path).encode())
        data = b""
        while True:
            d = s.recv(65536)
            if not d:
                break
            data += d
        return data
    finally:
        s.close()


def load(path, seconds, clients):
    done, errors, slowest = [0], [0], [0.0]
    lock = threading.Lock()
    stop = time.monotonic() + seconds

    def client():
        n = bad = 0
        worst = 0.0
        while time.monotonic() < stop:
            t = time.monotonic()
            try:
                ok = get(path).startswith(b"HTTP/1.0 200")
            except OSError:
                ok = False
            worst = max(worst, time.monotonic() - t)
            n += ok
            bad += not ok
        with lock:
            done[0] += n
            errors[0] += bad
            slowest[0] = max(slowest[0], worst)

    threads = [threading.Thread(target=client) for _ in range(clients)]
    start = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return done[0] / (time.monotonic() - start), errors[0], slowest[0]


def run(label_prefix, source, args):
    files = pages(source)
    files["plain.arb"] = "<p><%= 6 * 7 %></p>"
    server = harness.Server(files, command=[os.path.abspath(args.wisp), "server.vbs"])
    server.start()
    try:
        if not get("/setup.arb").endswith(b"ready"):
            print("%-18s setup failed" % label_prefix)
            return
        work = [("%s read" % label_prefix, "/read.arb"), ("%s write" % label_prefix, "/write.arb")]
        if label_prefix == "SQLite":
            work.insert(0, ("no data", "/plain.arb"))
        for label, path in work:
            rate, errors, slowest = load(path, args.seconds, args.clients)
            print("%-18s %9.0f req/s   errors %-4d slowest %6.1f ms" % (label, rate, errors, slowest * 1000))
    finally:
        server.stop()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--wisp", default=os.path.join(ROOT, "build", "bin", "wisp"))
    p.add_argument("--seconds", type=float, default=5)
    p.add_argument("--clients", type=int, default=40)
    args = p.parse_args()
    print("%d clients, %g s per page, one query per request" % (args.clients, args.seconds))
    run("SQLite", "Driver=SQLite;Database=bench.db", args)
    why = missing()
    if why:
        print("PostgreSQL         skipped: " + why)
        return
    with PrivatePostgres(os.path.abspath(args.wisp)) as pg:
        pg.create_database("bench")
        run("PostgreSQL", pg.source("bench"), args)


if __name__ == "__main__":
    main()
