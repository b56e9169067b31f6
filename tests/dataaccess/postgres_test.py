"""The data-access module against a private PostgreSQL server that this
test starts itself (Unix socket only): the data scripts of tests/scripts/data
that run on both drivers, PostgreSQL's own types and messages, and the pages
under the page server with the load test.

    python3 postgres_test.py [Class ...]     (WISP_BIN names build/bin)

Without the PostgreSQL server programs, or with a module built without its
PostgreSQL driver, it prints why and ends with status 77 (skipped).
"""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
sys.path.insert(0, os.path.join(HERE, "..", "server"))
import run_script  # noqa: E402
from private_postgres import PASSWORD, PrivatePostgres, missing  # noqa: E402

BIN = os.path.abspath(os.environ.get("WISP_BIN", os.path.join(HERE, "..", "..", "build", "bin")))
WISP = os.path.join(BIN, "wisp")
SKIPPED = 77
SHARED_SCRIPTS = ["rows_and_types.vbs", "parameters.vbs", "transactions.vbs", "errors.vbs"]
PG = None
_databases = [0]


def fresh_database():
    _databases[0] += 1
    name = "t%d" % _databases[0]
    PG.create_database(name)
    return name


def lines(text):
    return text.splitlines()


class SharedScripts(unittest.TestCase):
    """The scripts the SQLite run checks, with the same expected output."""

    def test_scripts(self):
        for name in SHARED_SCRIPTS:
            with self.subTest(script=name):
                path = os.path.join(HERE, "..", "scripts", "data", name)
                out, err, status = run_script.expectations(path)
                env = dict(os.environ, LC_ALL="C.UTF-8")
                env.pop("REGISTRY", None)
                p = subprocess.run([WISP, path, "/db:" + PG.source(fresh_database())], env=env,
                                   capture_output=True, timeout=120, cwd=PG.dir)
                self.assertEqual(out, run_script.normalise(lines(p.stdout.decode("utf-8", "replace"))))
                self.assertEqual(err, lines(p.stderr.decode("utf-8", "replace")))
                self.assertEqual(status, p.returncode)


PREAMBLE = 'Set conn = CreateObject("Ledger.Connection")\nconn.Open cs\n'


class PostgresOwn(unittest.TestCase):
    def run_script(self, body):
        rc, out, err = PG.run(PREAMBLE + body, fresh_database())
        self.assertEqual("", err)
        self.assertEqual(0, rc)
        return out

    def test_types_of_the_server(self):
        out = self.run_script(r'''
Set rs = conn.Execute("SELECT 1::smallint, 2::integer, 3::bigint, 1.5::numeric, 2.5::real, 3.5::float8, " & _
    "true, 'x'::text, 'y'::varchar(3), DATE '2024-02-29', TIME '10:20:30', TIMESTAMP '2024-02-29 10:20:30', " & _
    "'\x00ff'::bytea, NULL::integer, '{""a"":1}'::json, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid")
line = ""
For Each f In rs.Fields
    line = line & TypeName(f.Value) & " "
Next
WScript.Echo line
WScript.Echo rs(0), rs(3), rs(4), rs(6), rs(9), rs(10), rs(11), UBound(rs(12)), rs(12)(1), rs(14)
''')
        self.assertEqual(["Longlong Longlong Longlong Double Double Double Boolean String String Date Date Date "
                          "Variant() Null String String ",
                          '1 1.5 2.5 -1 2024/02/29 10:20:30 2024/02/29 10:20:30 1 255 {"a":1}'], lines(out))

    def test_parameters_fill_columns_of_every_type(self):
        out = self.run_script(r'''
conn.Execute "CREATE TABLE t (i INTEGER, s SMALLINT, n NUMERIC(10,2), d DATE, ts TIMESTAMPTZ, b BOOLEAN, " & _
             "by BYTEA, v VARCHAR(20), j JSONB)"
conn.Execute "INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", 7, 3, 2.25, #2024-02-29#, #2024-03-01 08:00:00#, _
             False, Array(1, 2, 3), "it's", "{""k"": [1, 2]}"
conn.Execute "INSERT INTO t (i, v, n) VALUES (?, ?, ?)", "8", 123, Null
Set rs = conn.Execute("SELECT i, s, n, d, ts, b, by, v, j->'k' FROM t ORDER BY i")
WScript.Echo rs(0), rs(1), rs(2), rs(3), rs(4), rs(5), UBound(rs(6)), rs(7), rs(8)
rs.MoveNext
WScript.Echo rs(0), rs(7), IsNull(rs(2)), TypeName(rs(7))
WScript.Echo conn.Execute("SELECT COUNT(*) FROM t WHERE d = ? AND i = ?", #2024-02-29#, 7)(0)
''')
        self.assertEqual(["7 3 2.25 2024/02/29 2024/03/01 08:00:00 0 2 it's [1, 2]",
                          "8 123 -1 String",
                          "1"], lines(out))

    def test_placeholders_outside_literals_only(self):
        out = self.run_script(r'''
Set rs = conn.Execute("SELECT '?' || ? || E'\'?' || $$?$$ AS ""a?b"" -- why?", "!")
WScript.Echo rs(0), rs.Fields(0).Name
WScript.Echo conn.Execute("SELECT $2::text || $1::text", "a", "b")(0)
On Error Resume Next
conn.Execute "SELECT ?, ?", 1
WScript.Echo Err.Number, Err.Description
Err.Clear
conn.Execute "SELECT $1::int", 1, 2
WScript.Echo Err.Number, Err.Description
''')
        self.assertEqual(["?!'?? a?b", "ba",
                          "3001 The statement has 2 placeholders but 1 parameter was given",
                          "3001 The statement has 1 placeholder but 2 parameters were given"], lines(out))

    def test_messages_are_the_servers_own(self):
        out = self.run_script(r'''
On Error Resume Next
conn.Execute "SELECT * FROM nope"
WScript.Echo Err.Number, Err.Description
Err.Clear
conn.Execute "CREATE TABLE u (n INTEGER PRIMARY KEY)"
conn.Execute "INSERT INTO u VALUES (?)", 1
conn.Execute "INSERT INTO u VALUES (?)", 1
WScript.Echo Err.Number, Err.Description
''')
        self.assertEqual(['3000 relation "nope" does not exist',
                          '3000 duplicate key value violates unique constraint "u_pkey"'], lines(out))

    def test_a_failed_transaction_is_not_committed(self):
        out = self.run_script(r'''
conn.Execute "CREATE TABLE u (n INTEGER PRIMARY KEY)"
conn.BeginTrans
conn.Execute "INSERT INTO u VALUES (?)", 1
On Error Resume Next
conn.Execute "INSERT INTO u VALUES (?)", 1
conn.Execute "INSERT INTO u VALUES (?)", 2
WScript.Echo Err.Number
Err.Clear
conn.CommitTrans
WScript.Echo Err.Number, Err.Description
On Error GoTo 0
WScript.Echo conn.Execute("SELECT COUNT(*) FROM u")(0)
conn.BeginTrans
conn.Execute "INSERT INTO u VALUES (?)", 3
conn.CommitTrans
WScript.Echo conn.Execute("SELECT COUNT(*) FROM u")(0)
''')
        self.assertEqual(["3000",
                          "3219 A statement of the transaction failed, so it was rolled back instead of committed",
                          "0", "1"], lines(out))

    def test_a_wrong_password_is_refused_without_showing_it(self):
        wrong = "Wrong-" + PASSWORD[::-1]
        for source in (PG.source("postgres", wrong),
                       "postgresql://ledger:%s@localhost/postgres?host=%s" % (wrong, PG.socket)):
            with self.subTest(source=source):
                rc, out, err = PG.run('Set c = CreateObject("Ledger.Connection")\nOn Error Resume Next\n'
                                      'c.Open "%s"\nWScript.Echo Err.Number, Err.Description\n_DUMP_\n'
                                      'On Error GoTo 0\nc.Open "%s"\n' % (source, source))
                self.assertEqual(1, rc)
                self.assertIn("3000 ", out)
                self.assertIn('password authentication failed for user "ledger"', out)
                self.assertIn("password authentication failed", err)
                self.assertNotIn(wrong, out + err)

    def test_pooled_sessions_are_shared_and_bounded(self):
        db = fresh_database()
        rc, out, err = PG.run(r'''
count = "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ?"
Set admin = CreateObject("Ledger.Connection")
admin.Open Replace(cs, "Database=''' + db + r'''", "Database=postgres")
For i = 1 To 5
    Set c = CreateObject("Ledger.Connection")
    c.Open cs & ";Pool Size=2"
    c.Execute "SELECT 1"
    Set c = Nothing
Next
WScript.Echo "after five in turn:", admin.Execute(count, "''' + db + r'''")(0)
Set a = CreateObject("Ledger.Connection")
Set b = CreateObject("Ledger.Connection")
a.Open cs & ";Pool Size=2"
b.Open cs & ";Pool Size=2"
On Error Resume Next
Set c = CreateObject("Ledger.Connection")
c.Open cs & ";Pool Size=2"
WScript.Echo Err.Number, Err.Description
WScript.Echo "two held:", admin.Execute(count, "''' + db + r'''")(0)
''', db)
        self.assertEqual("", err)
        self.assertEqual(["after five in turn: 1",
                          "3000 This script already holds all 2 connections of the data source's pool",
                          "two held: 2"], lines(out))


class Pages(unittest.TestCase):
    """The page tests of pages_test.py, against PostgreSQL."""

    def test_pages(self):
        db = fresh_database()
        env = dict(os.environ, WISP_BIN=BIN, PAGES_SOURCE=PG.source(db), PAGES_DATABASE=db,
                   PAGES_SESSIONS=PG.source("postgres"))
        p = subprocess.run([sys.executable, "-W", "ignore::ResourceWarning", os.path.join(HERE, "pages_test.py")],
                           env=env, capture_output=True, timeout=900, cwd=HERE)
        self.assertEqual(0, p.returncode, p.stderr.decode("utf-8", "replace")[-3000:])


if __name__ == "__main__":
    why = missing()
    if not why:
        probe = subprocess.run([WISP, "-"], input=b'Set c = CreateObject("Ledger.Connection")\nOn Error Resume Next\n'
                               b'c.Open "Driver=PostgreSQL;Host=/nonexistent"\nWScript.Echo Err.Description\n',
                               capture_output=True, timeout=60)
        if b"no PostgreSQL driver" in probe.stdout:
            why = "the data-access module was built without its PostgreSQL driver (libpq-dev missing)"
    if why:
        print("skipped: " + why)
        sys.exit(SKIPPED)
    with PrivatePostgres(WISP) as server:
        PG = server
        result = unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=1, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
