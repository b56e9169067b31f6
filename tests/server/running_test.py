"""Running the server: its settings (the properties of the server object),
a failed bind, stopping by signal or by standard input, and the reply of a
failing page with and without DetailedErrors.

    python3 running_test.py [ClassName ...]     (WISP_BIN names build/bin)
"""
import errno
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

import harness
from harness import SERVER_ERROR, Server, failed, get, page

WISP = os.path.join(os.path.abspath(harness.BIN), "wisp")


def run_script(text, stdin=b"", timeout=30):
    """Runs a script with wisp in a fresh folder: (status, stdout, stderr)."""
    with tempfile.TemporaryDirectory(prefix="arbor-run-") as folder:
        with open(os.path.join(folder, "t.vbs"), "w") as f:
            f.write(text)
        env = dict(os.environ, LC_ALL="C.UTF-8")
        env.pop("REGISTRY", None)
        p = subprocess.run([WISP, "t.vbs"], cwd=folder, env=env, input=stdin,
                           capture_output=True, timeout=timeout)
        return p.returncode, p.stdout.decode(), p.stderr.decode()


def worker_threads(pid):
    n = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, task)) as f:
                n += f.read().strip() == "ccs_worker"
        except OSError:
            pass
    return n


class Settings(unittest.TestCase):
    def test_properties_read_back_what_was_set_and_start_at_their_defaults(self):
        status, out, err = run_script(
            'Set s = CreateObject("Arbor.Server")\n'
            'WScript.Echo s.Port & "|" & s.Address & "|" & s.Root & "|" & s.Workers & "|" & '
            's.StopOnInput & "|" & s.DetailedErrors\n'
            's.Port = "8080" : s.Address = "127.0.0.1" : s.Root = "site" : s.Workers = 3\n'
            's.StopOnInput = False : s.DetailedErrors = True\n'
            'WScript.Echo s.Port & "|" & s.Address & "|" & s.Root & "|" & s.Workers & "|" & '
            's.StopOnInput & "|" & s.DetailedErrors\n'
            'Set t = CreateObject("Arbor.Server")\n'
            'WScript.Echo t.Port & "|" & t.Root\n')
        self.assertEqual((0, ""), (status, err))
        self.assertEqual("8000|0.0.0.0|wwwroot|40|-1|0\n8080|127.0.0.1|site|3|0|-1\n8000|wwwroot\n",
                         out)

    def test_values_out_of_range_are_refused_and_change_nothing(self):
        cases = [
            ("Port", "-1", "Port must be a whole number from 0 to 65535"),
            ("Port", "65536", "Port must be a whole number from 0 to 65535"),
            ("Port", "80.5", "Port must be a whole number from 0 to 65535"),
            ("Port", '"80.5"', "Port must be a whole number from 0 to 65535"),
            ("Port", "True", "Port must be a whole number from 0 to 65535"),
            ("Port", '"http"', "Port must be a whole number from 0 to 65535"),
            ("Address", '"localhost"', "Address must be an IPv4 address such as 127.0.0.1 or 0.0.0.0"),
            ("Address", '"1.2.3"', "Address must be an IPv4 address such as 127.0.0.1 or 0.0.0.0"),
            ("Address", "Null", "Address must be an IPv4 address such as 127.0.0.1 or 0.0.0.0"),
            ("Root", '""', "Root must name a folder"),
            ("Root", "Empty", "Root must name a folder"),
            ("Root", 'String(4000, "a")', "Root must name a folder"),
            ("Workers", "0", "Workers must be a whole number from 1 to 1024"),
            ("Workers", "1025", "Workers must be a whole number from 1 to 1024"),
            ("StopOnInput", '"maybe"', "StopOnInput must be True or False"),
            ("DetailedErrors", '"maybe"', "DetailedErrors must be True or False"),
        ]
        for name, value, text in cases:
            with self.subTest(name=name, value=value):
                status, out, err = run_script(
                    'Set s = CreateObject("Arbor.Server")\nbefore = s.%s\n'
                    'On Error Resume Next\ns.%s = %s\n'
                    'WScript.Echo Err.Number & "|" & Err.Description & "|" & (s.%s = before)\n'
                    % (name, name, value, name))
                self.assertEqual((0, "5|%s|-1\n" % text, ""), (status, out, err))

    def test_a_port_in_use_ends_the_process_naming_address_port_and_reason(self):
        holder = socket.socket()
        holder.bind(("127.0.0.1", 0))
        holder.listen(1)
        port = holder.getsockname()[1]
        try:
            status, out, err = run_script(
                'Set s = CreateObject("Arbor.Server")\ns.Address = "127.0.0.1"\n'
                's.Port = %d\ns()\n' % port)
        finally:
            holder.close()
        self.assertEqual(errno.EADDRINUSE, status)
        self.assertEqual("!bind:127.0.0.1:%d: %s\n" % (port, os.strerror(errno.EADDRINUSE)), err)

    def test_root_address_and_workers_take_effect(self):
        files = {"inner/hello.txt": b"inner\n", "hello.txt": b"outer\n",
                 "inner/where.arb": "<%= Len(\"abc\") %>"}
        server = Server(files, script='Set s = CreateObject("Arbor.Server")\ns.Port = 0\n'
                                      's.Address = "127.0.0.1"\ns.Root = "wwwroot/inner/"\n'
                                      's.Workers = 3\ns()\n')
        server.start()
        try:
            self.assertRegex(server.out, rb"^bindto: 127\.0\.0\.1:\d+\.\nPress ENTER to stop server\.\n")
            self.assertEqual(3, worker_threads(server.proc.pid))
            self.assertEqual(harness.served(b"inner\n"), get("/hello.txt"))
            self.assertEqual(page("3"), get("/where.arb"))
            self.assertEqual(harness.NOT_FOUND, get("/inner/hello.txt"))
        finally:
            self.assertEqual(0, server.stop())

    def test_an_absolute_root(self):
        server = Server({"abs/a.txt": b"abs\n"})
        with open(os.path.join(server.dir.name, "server.vbs"), "w") as f:
            f.write('Set s = CreateObject("Arbor.Server")\ns.Port = 0\ns.Root = "%s"\ns()\n'
                    % os.path.join(server.dir.name, "wwwroot", "abs"))
        server.start()
        try:
            self.assertEqual(harness.served(b"abs\n"), get("/a.txt"))
        finally:
            self.assertEqual(0, server.stop())


SERVICE_SCRIPT = ('Set s = CreateObject("Arbor.Server")\ns.Port = 0\ns.StopOnInput = False\ns()\n'
                  'WScript.Echo "after"\n')


class Stopping(unittest.TestCase):
    def check_stopped(self, server, rc):
        self.assertEqual(0, rc, server.err)
        self.assertTrue(server.out.endswith(b"stopping server...\nafter\n"), server.out)

    def test_signals_stop_the_server_in_order_and_the_script_goes_on(self):
        for stdin, sig in [(subprocess.PIPE, signal.SIGTERM), (subprocess.PIPE, signal.SIGINT),
                           (subprocess.DEVNULL, signal.SIGTERM), (subprocess.DEVNULL, signal.SIGINT)]:
            script = SERVICE_SCRIPT if stdin == subprocess.DEVNULL else harness.SERVER_SCRIPT + \
                'WScript.Echo "after"\n'
            with self.subTest(stdin=stdin, sig=sig):
                server = Server({"a.txt": b"a\n"}, script=script, stdin=stdin)
                server.start()
                self.assertEqual(harness.served(b"a\n"), get("/a.txt"))
                self.check_stopped(server, server.stop(sig))

    def test_without_stop_on_input_the_end_of_input_does_not_stop_the_server(self):
        server = Server({"a.txt": b"a\n"}, script=SERVICE_SCRIPT, stdin=subprocess.DEVNULL)
        server.start()
        self.assertRegex(server.out, rb"\nSend SIGTERM or SIGINT to stop server\.\n$")
        try:
            self.assertIsNone(server.proc.poll())
            self.assertEqual(harness.served(b"a\n"), get("/a.txt"))
            self.assertNotIn(b"stopping", server.out)
        finally:
            self.check_stopped(server, server.stop(signal.SIGTERM))

    def test_by_default_the_end_of_input_stops_the_server_at_once(self):
        status, out, err = run_script(harness.SERVER_SCRIPT + 'WScript.Echo "after"\n')
        self.assertEqual(0, status, err)
        self.assertRegex(out, r"^bindto: 0\.0\.0\.0:\d+\.\nPress ENTER to stop server\.\n"
                              r"stopping server\.\.\.\nafter\n$")

    def test_after_the_server_a_signal_acts_as_it_did_before(self):
        # The handlers are the server's only while it runs: afterwards SIGTERM
        # ends the script as it would have without a server.
        server = Server({}, script=SERVICE_SCRIPT.replace(
            'WScript.Echo "after"\n', 'WScript.Echo "after"\nWScript.StdIn.ReadLine\n'),
            stdin=subprocess.PIPE)
        server.start()
        server.proc.send_signal(signal.SIGTERM)
        self.assertIsNotNone(server.wait_output("out", rb"after\n"))
        self.assertEqual(-signal.SIGTERM, server.stop(signal.SIGTERM))


FAILING = {
    "div.arb": "<p>\n<%= 1 / 0 %>\n</p>",
    "raise.arb": '<% Err.Raise 5, , "<b>&\'x\'" %>',
    "ok.arb": "fine",
}


class FailingPages(unittest.TestCase):
    def test_the_reply_shows_the_error_only_with_detailed_errors(self):
        for detailed, div, raised in [
                (False, SERVER_ERROR, SERVER_ERROR),
                (True, failed("<pre>Div by 0 in line 2 of wwwroot/div.arb (0x80004005)</pre>\n"),
                 failed("<pre>&lt;b&gt;&amp;&#39;x&#39; in line 1 of wwwroot/raise.arb "
                        "(0x80004005)</pre>\n"))]:
            with self.subTest(detailed=detailed):
                server = Server(FAILING, script='Set s = CreateObject("Arbor.Server")\ns.Port = 0\n'
                                                's.DetailedErrors = %s\ns()\n' % detailed)
                server.start()
                try:
                    self.assertEqual(div, get("/div.arb"))
                    self.assertEqual(raised, get("/raise.arb"))
                    self.assertEqual(page("fine"), get("/ok.arb"))
                    self.assertIsNotNone(server.wait_output(
                        "err", rb"in line:1 of wwwroot/raise\.arb\n"))
                    self.assertRegex(server.err, rb"!\[0x80004005\]Div by 0 in line:2 of wwwroot/div\.arb\n")
                finally:
                    self.assertEqual(0, server.stop())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
