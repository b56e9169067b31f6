"""The password of a connection string never shows: not in the error a
failed Open raises (caught or not), nor in the processor's diagnostics dump.

    python3 password_test.py WISP
"""
import os
import subprocess
import sys
import tempfile
import unittest

WISP = None
SECRET = "Pw-9f3k-never-shown"
SOURCES = [
    "Driver=PostgreSQL;Host=/nonexistent-folder;User=web;Password=" + SECRET,
    "Driver=PostgreSQL;Host=/nonexistent-folder;User=web;Password={" + SECRET + "};Port=5",
    "postgresql://web:" + SECRET + "@localhost:1/site?host=/nonexistent-folder",
]


def run(script):
    with tempfile.TemporaryDirectory() as cwd:
        path = os.path.join(cwd, "t.vbs")
        with open(path, "w") as f:
            f.write(script)
        env = dict(os.environ, LC_ALL="C.UTF-8")
        env.pop("REGISTRY", None)
        p = subprocess.run([WISP, path], cwd=cwd, env=env, capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


class Password(unittest.TestCase):
    def test_not_in_a_caught_error_nor_the_dump(self):
        for source in SOURCES:
            with self.subTest(source=source):
                rc, out, err = run('Set c = CreateObject("Ledger.Connection")\n'
                                   "On Error Resume Next\n"
                                   'c.Open "%s"\n'
                                   'WScript.Echo Err.Number, Err.Source, Len(Err.Description) > 0\n'
                                   "WScript.Echo Err.Description\n"
                                   "_DUMP_\n" % source)
                self.assertEqual(0, rc, err)
                self.assertTrue(out.startswith("3000 Ledger -1\n"), out)
                self.assertIn("***dump", out)
                self.assertNotIn(SECRET, out + err)

    def test_not_in_an_uncaught_error(self):
        for source in SOURCES:
            with self.subTest(source=source):
                rc, out, err = run('Set c = CreateObject("Ledger.Connection")\nc.Open "%s"\n' % source)
                self.assertEqual(1, rc)
                self.assertRegex(err, r"^!\[0x800a0bb8\].+ in line:2\n$")
                self.assertNotIn(SECRET, out + err)


if __name__ == "__main__":
    WISP = sys.argv.pop(1)
    unittest.main(verbosity=1)
