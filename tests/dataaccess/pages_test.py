"""Script pages that store and list rows through the data-access module,
under the real page server: bound parameters, connections that pages leave
open going back to the pool, load from 40 clients at once with the number
of sessions bounded, and database errors that never show the password.

    python3 pages_test.py [Class ...]     (WISP_BIN names build/bin)

The data source is SQLite in the server's folder. The PostgreSQL harness
runs the same pages against its server: PAGES_SOURCE is the connection
string, PAGES_DATABASE the database it names and PAGES_SESSIONS a string
for another database of that server, where the sessions are counted.
SOAK=1 runs the load for 60 s instead of a few rounds.
"""
import os
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server"))
from harness import BIN, ServerCase, get  # noqa: E402

SOAK = os.environ.get("SOAK") == "1"
POOL = 4
SOURCE = os.environ.get("PAGES_SOURCE", "Driver=SQLite;Database=pages.db") + ";Pool Size=%d" % POOL
LOAD_CLIENTS = 40
LOAD_SECONDS = 60 if SOAK else 0
LOAD_ROUNDS = 5
SECRET = "Pa55-never-shown"
HOSTILE = ["x'); DROP TABLE entry; --", "' OR '1'='1", "\\'; DELETE FROM entry; --", "?", "$1", "<b>&amp;</b>"]


def vbs_string(text):
    return '"' + text.replace('"', '""') + '"'


OPEN = '<% Set conn = CreateObject("Ledger.Connection") : conn.Open ' + vbs_string(SOURCE) + ' %>'
FILES = {
    "setup.arb": OPEN + """<%
conn.Execute "DROP TABLE IF EXISTS entry; DROP TABLE IF EXISTS hit"
conn.Execute "CREATE TABLE entry (id INTEGER PRIMARY KEY, body TEXT); CREATE TABLE hit (body TEXT)"
conn.Close
%>ready""",
    "add.arb": OPEN + "<%\n" + "\n".join(
        'conn.Execute "INSERT INTO entry (id, body) VALUES (?, ?)", %d, %s' % (i + 1, vbs_string(t))
        for i, t in enumerate(HOSTILE)) + "\nconn.Close\n%>added",
    "list.arb": OPEN + """<%
Set rs = conn.Execute("SELECT id, body FROM entry WHERE id <= ? ORDER BY id", 100)
Do Until rs.EOF
    Response.Write rs("id") & ":" & rs("body") & "|"
    rs.MoveNext
Loop
conn.Close
%>""",
    # Opens, reads and never closes: the page's end gives the session back.
    "leave_open.arb": OPEN + '<%= conn.Execute("SELECT COUNT(*) FROM entry WHERE id > ?", 0)(0) %>',
    # One query per request, as the load and the benchmark run it.
    "hit.arb": OPEN + """<%
conn.Execute "INSERT INTO hit (body) VALUES (?)", "hit"
%>ok""",
    "hits.arb": OPEN + '<%= conn.Execute("SELECT COUNT(*) FROM hit")(0) %>',
    "bad_query.arb": OPEN + '<% conn.Execute "SELECT * FROM no_such_table" %>',
    "caught_password.arb": """<%
Set conn = CreateObject("Ledger.Connection")
On Error Resume Next
conn.Open "Driver=PostgreSQL;Host=/nonexistent-folder;User=web;Password=""" + SECRET + """"
Response.Write Err.Number & ":" & Err.Description
%>""",
    "bad_password.arb": """<%
Set conn = CreateObject("Ledger.Connection")
conn.Open "Driver=PostgreSQL;Host=/nonexistent-folder;User=web;Password=""" + SECRET + """"
%>""",
}


def answer(reply):
    """A reply as (status code, body text without the byte-order mark); the
    head's other lines are the page server's business."""
    head, _, body = reply.partition(b"\r\n\r\n")
    status = int(head.split(b" ")[1]) if head.startswith(b"HTTP/1.0 ") else 0
    if body.startswith(b"\xef\xbb\xbf"):
        body = body[3:]
    return status, body.decode("utf-8", "replace")


def ok(text):
    return (200, text)


def failed(reply):
    """The page failed: a 500 reply, whatever page explains it."""
    return answer(reply)[0] == 500


def sessions_of(server):
    """How many sessions the server holds: SQLite files open on the database
    (or, for a database server, the sessions it has on the pages' database)."""
    admin = os.environ.get("PAGES_SESSIONS")
    if admin:
        script = ('Set c = CreateObject("Ledger.Connection")\nc.Open %s\nWScript.Echo c.Execute('
                  '"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ?", %s)(0)\n'
                  % (vbs_string(admin), vbs_string(os.environ["PAGES_DATABASE"])))
        path = os.path.join(server.dir.name, "count.vbs")
        with open(path, "w") as f:
            f.write(script)
        out = subprocess.run([os.path.join(os.path.abspath(BIN), "wisp"), path], capture_output=True,
                             timeout=60).stdout
        return int(out.decode().strip())
    db = os.path.realpath(os.path.join(server.dir.name, "pages.db"))
    fd_dir = "/proc/%d/fd" % server.proc.pid
    n = 0
    for fd in os.listdir(fd_dir):
        try:
            if os.readlink(os.path.join(fd_dir, fd)) == db:
                n += 1
        except OSError:
            pass
    return n


class DataPages(ServerCase):
    FILES = FILES

    def setUp(self):
        self.assertEqual(ok("ready"), answer(get("/setup.arb")))

    def test_rows_stored_and_listed_with_bound_parameters(self):
        self.assertEqual(ok("added"), answer(get("/add.arb")))
        want = "".join("%d:%s|" % (i + 1, t) for i, t in enumerate(HOSTILE))
        self.assertEqual(ok(want), answer(get("/list.arb")))
        # Adding again breaks the primary key: a failed page, the table intact.
        self.assertTrue(failed(get("/add.arb")))
        self.assertEqual(ok(want), answer(get("/list.arb")))

    def test_connections_left_open_go_back_to_the_pool(self):
        self.assertEqual(ok("added"), answer(get("/add.arb")))
        for _ in range(3 * POOL):
            self.assertEqual(ok("6"), answer(get("/leave_open.arb")))
        self.assertLessEqual(sessions_of(self.server), POOL)
        # Many at once: each waits for a session to come back, none fails.
        replies = []
        threads = [threading.Thread(target=lambda: replies.append(answer(get("/leave_open.arb")))) for _ in range(40)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(120)
        self.assertEqual([ok("6")] * 40, replies)
        self.assertLessEqual(sessions_of(self.server), POOL)

    def test_a_database_error_fails_the_page_and_names_the_problem(self):
        self.assertTrue(failed(get("/bad_query.arb")))
        self.assertIsNotNone(self.server.wait_output("err", rb"!\[0x800a0bb8\][^\n]*no_such_table[^\n]*in line:"))

    def test_the_password_is_never_shown(self):
        status, body = answer(get("/caught_password.arb"))
        self.assertEqual(200, status)
        self.assertRegex(body, "^3000:.+")
        self.assertNotIn(SECRET, body)
        reply = get("/bad_password.arb")
        self.assertTrue(failed(reply))
        self.assertNotIn(SECRET.encode(), reply)
        self.assertIsNotNone(self.server.wait_output("err", rb"!\[0x800a0bb8\][^\n]*in line:3"))
        # Nothing the server logged holds it either.
        self.assertNotIn(SECRET.encode(), self.server.out + self.server.err)

    def client(self, index, failures, done):
        deadline = time.monotonic() + LOAD_SECONDS
        rounds = 0
        try:
            while rounds < LOAD_ROUNDS or time.monotonic() < deadline:
                rounds += 1
                hit = index % 2 == 1
                status, body = answer(get("/hit.arb" if hit else "/leave_open.arb"))
                if status != 200 or (hit and body != "ok"):
                    failures.append((index, status, body[:200]))
                    return
                if hit:
                    with self.lock:
                        self.hits += 1
        except Exception as e:  # a refused or reset connection is a failure too
            failures.append((index, repr(e)))
        finally:
            done.append(rounds)

    def test_load_without_a_failed_request_and_bounded_sessions(self):
        self.most, self.hits, self.lock = 0, 0, threading.Lock()
        failures, done = [], []
        threads = [threading.Thread(target=self.client, args=(i, failures, done)) for i in range(LOAD_CLIENTS)]
        running = True

        def watch():  # the most sessions seen while the load runs
            while running:
                self.most = max(self.most, sessions_of(self.server))
                time.sleep(0.05)

        watcher = threading.Thread(target=watch)
        watcher.start()
        for t in threads:
            t.start()
        for t in threads:
            t.join(LOAD_SECONDS + 300)
        running = False
        watcher.join()
        self.assertEqual([], failures[:5])
        self.assertEqual(LOAD_CLIENTS, len(done))
        self.assertGreater(self.most, 0)
        self.assertLessEqual(self.most, POOL)
        self.assertLessEqual(sessions_of(self.server), POOL)
        # Every hit stored its row.
        self.assertEqual(ok(str(self.hits)), answer(get("/hits.arb")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=1)
