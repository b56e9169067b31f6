"""Hostile clients and careless pages against the real server: connections
that hold a worker (partial heads, clients that never read, endless pages),
a page that tries to start a second server, values without bounds, replies
cut by unread request bodies, paths out of the root, and a console that is
not read. Every case ends by checking that the server still serves, and
every server must stop with ENTER in time.

    python3 hostile_test.py [Class ...]      (WISP_BIN names build/bin)

The server runs with short limits (2 s for a head, 3 s for a stalled send
and for a script) so that the cases run quickly.
"""
import os
import socket
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server"))
import harness  # noqa: E402
from harness import (NOT_FOUND, SERVER_ERROR, TEXT, Server, WebSocket,  # noqa: E402
                     client_frame, connect, exchange, get, page, pip, read_to_end, reset_close,
                     served)

HEAD_SECONDS, SEND_SECONDS, SCRIPT_SECONDS = 2, 3, 3
BAD_REQUEST = b"HTTP/1.0 400 Bad Request\r\ncontent-length: 0\r\n\r\n"
BIG = bytes(range(256)) * (32 * 1024)  # 8 MB: more than the socket buffers hold
DEEP_JSON = '{"k": ' + "[" * 20000 + "]" * 20000 + "}"

FILES = {
    "hello.txt": b"hello\n",
    "big.bin": BIG,
    "sub/inner.txt": b"inner\n",
    "echo.vbs": "Sub on_data(msg)\n    Client.Send msg\nEnd Sub\n",
    "flood.vbs": "Sub on_data(msg)\n    Client.Send Space(262144)\nEnd Sub\n",
    "spin.vbs": "Sub on_data(msg)\n    Do While True : Loop\nEnd Sub\n",
    "json.vbs": ("Sub on_data(msg)\n    On Error Resume Next\n    Set o = {}\n    o() = msg\n"
                 "    Client.Send \"error \" & Err.Number\nEnd Sub\n"),
    "spin.arb": "<% Do While True : Loop %>",
    "nested.arb": '<% Set s = CreateObject("Arbor.Server") : s() %>',
    "nested_caught.arb": ('<% On Error Resume Next : Set s = CreateObject("Arbor.Server") : s()\n'
                          'Response.Write Err.Description %>'),
    "double.pip": 's = "x"\nFor i = 1 To 28\n  s = s & s\nNext\nprint "done"\n',
    "loop.pip": "For i = 1 To 3\n  print i\nNext\n",
    "sum.arb": "A<%= 1 + 2 %>B",
}


class HostileServer(Server):
    def extra_env(self):
        return {"ARBOR_HEAD_TIMEOUT": str(HEAD_SECONDS), "ARBOR_SEND_TIMEOUT": str(SEND_SECONDS),
                "ARBOR_SCRIPT_TIMEOUT": str(SCRIPT_SECONDS)}


def closed_by_server(s, within):
    """True when the server ends the connection within `within` seconds,
    whatever it sends before."""
    s.settimeout(within)
    try:
        while s.recv(65536):
            pass
        return True
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def small_window():
    """A connection whose receive window is tiny, so that the server's sends
    to it stall as soon as the client stops reading."""
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.settimeout(10)
    s.connect((harness.HOST, harness.PORT))
    return s


def in_threads(count, work):
    """Runs work(i) in count threads at once; their results in order."""
    results = [None] * count

    def run(i):
        try:
            results[i] = work(i)
        except Exception as e:  # a failure is a result the test looks at
            results[i] = e

    threads = [threading.Thread(target=run, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(120)
    return results


class HostileCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = HostileServer(FILES)
        root = os.path.join(cls.server.dir.name, "wwwroot")
        with open(os.path.join(cls.server.dir.name, "secret.txt"), "wb") as f:
            f.write(b"secret-outside-the-root")
        os.symlink(os.path.join(cls.server.dir.name, "secret.txt"), os.path.join(root, "out.txt"))
        os.symlink(cls.server.dir.name, os.path.join(root, "up"))
        os.symlink("hello.txt", os.path.join(root, "link.txt"))
        with open(os.path.join(root, "big.txt"), "w") as f:
            f.write("WScript.Echo 1\n" * 1000)
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        # A stop closes open WebSocket connections without releasing their
        # scripts: wait until the server has ended those the cases dropped.
        out = lambda: cls.server.out  # noqa: E731
        deadline = time.monotonic() + SEND_SECONDS + 20
        while (out().count(b"on_ws_connect") > out().count(b"on_ws_close")
               and time.monotonic() < deadline):
            time.sleep(0.1)
        started = time.monotonic()
        rc = cls.server.stop()
        assert rc == 0, "server did not stop cleanly: %r %r" % (rc, cls.server.err[-2000:])
        assert time.monotonic() - started < 10, "the stop took too long"

    def assertServing(self):
        self.assertEqual(served(b"hello\n"), get("/hello.txt"), "the server still serves")
        self.assertIsNone(self.server.proc.poll(), "the server process is alive")


class SilentClients(HostileCase):
    def test_partial_heads_and_idle_connections_do_not_hold_the_server(self):
        held = []
        try:
            for i in range(200):
                s = socket.create_connection((harness.HOST, harness.PORT), timeout=10)
                if i % 2:
                    s.sendall(b"G")  # one byte of a head, then silence
                held.append(s)
            self.assertEqual(served(b"hello\n"), get("/hello.txt"))
            # Every one of them is closed once the head limit has passed.
            for s in held:
                self.assertTrue(closed_by_server(s, HEAD_SECONDS + 10))
        finally:
            for s in held:
                reset_close(s)
        self.assertServing()

    def test_heads_that_never_end_properly(self):
        # A head ended by bare line feeds, and one that stops mid-line.
        self.assertEqual(BAD_REQUEST, exchange(b"GET /hello.txt HTTP/1.0\n\n"))
        s = connect()
        try:
            s.sendall(b"GET /hello.txt HTTP/1.0\r\nHost: x")
            self.assertTrue(closed_by_server(s, HEAD_SECONDS + 10))
        finally:
            reset_close(s)
        self.assertServing()

    def assertServedDespite(self, stuck):
        """A normal client gets its file while the `stuck` connections hold
        workers (at worst once the send limit has freed one)."""
        try:
            s = socket.create_connection((harness.HOST, harness.PORT), timeout=SEND_SECONDS + 20)
            s.sendall(b"GET /hello.txt HTTP/1.0\r\n\r\n")
            self.assertEqual(served(b"hello\n"), read_to_end(s))
            reset_close(s)
        finally:
            for s in stuck:
                reset_close(s)
        self.assertServing()

    def test_clients_that_never_read_their_reply(self):
        def never_read(_):
            s = small_window()
            s.sendall(b"GET /big.bin HTTP/1.0\r\n\r\n")
            return s

        self.assertServedDespite([never_read(i) for i in range(45)])

    def test_websocket_clients_that_never_read(self):
        def flood(_):
            s = small_window()
            s.sendall(b"GET /flood.vbs HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                      b"Sec-WebSocket-Version: 13\r\n\r\n")
            s.setblocking(False)
            for _ in range(20):  # each message asks for 256 KB back
                try:
                    s.send(client_frame(TEXT, "more"))
                except BlockingIOError:
                    break
            return s

        self.assertServedDespite([flood(i) for i in range(60)])


class CarelessPages(HostileCase):
    def test_endless_pages_end_with_an_error_and_free_their_worker(self):
        def spin(_):
            s = socket.create_connection((harness.HOST, harness.PORT), timeout=SCRIPT_SECONDS + 60)
            try:
                s.sendall(b"GET /spin.arb HTTP/1.0\r\n\r\n")
                return read_to_end(s)
            finally:
                reset_close(s)

        results = []
        spinning = threading.Thread(target=lambda: results.extend(in_threads(40, spin)))
        spinning.start()
        time.sleep(0.5)
        # All forty workers are busy; this request is served when one frees.
        s = socket.create_connection((harness.HOST, harness.PORT), timeout=SCRIPT_SECONDS + 60)
        s.sendall(b"GET /hello.txt HTTP/1.0\r\n\r\n")
        self.assertEqual(served(b"hello\n"), read_to_end(s))
        reset_close(s)
        spinning.join(120)
        self.assertEqual([SERVER_ERROR] * 40, results)
        self.assertRegex(self.server.err.decode(), r"Timeout in line:1")
        self.assertServing()

    def test_endless_on_data_ends_its_connection(self):
        ws = WebSocket("/spin.vbs")
        try:
            self.assertTrue(ws.accepted)
            ws.send("go")
            ws.s.settimeout(SCRIPT_SECONDS + 30)
            self.assertTrue(ws.closed())
        finally:
            ws.close()
        self.assertServing()

    def test_a_page_cannot_start_a_second_server(self):
        self.assertEqual(SERVER_ERROR, get("/nested.arb"))
        self.assertEqual(page("The page server is already running"), get("/nested_caught.arb"))
        self.assertServing()

    def test_print_page_values_are_bounded(self):
        reply = get("/double.pip")
        self.assertTrue(reply.endswith(b"[!Out of memory]</pre>\r\n</body>\r\n</html>"), reply[-200:])
        self.assertEqual(pip("1\r\n2\r\n3\r\n"), get("/loop.pip"))
        self.assertServing()

    def test_deeply_nested_json_message(self):
        ws = WebSocket("/json.vbs")
        try:
            ws.send(DEEP_JSON)
            self.assertNotEqual(b"error 0", ws.frame()[2:])   # refused, and the script goes on
            ws.send('{"k": [1, [2]]}')
            self.assertEqual(b"error 0", ws.frame()[2:])
        finally:
            ws.finish()
        self.assertServing()


class Replies(HostileCase):
    def test_request_bodies_and_pipelined_requests_do_not_cut_the_reply(self):
        body = b"x" * (1 << 20)
        request = (b"POST /big.bin HTTP/1.0\r\nContent-Length: %d\r\n\r\n" % len(body)) + body
        self.assertEqual(served(BIG, "application/octet-stream"), exchange(request))
        two = b"GET /big.bin HTTP/1.0\r\n\r\nGET /hello.txt HTTP/1.0\r\n\r\n"
        self.assertEqual(served(BIG, "application/octet-stream"), exchange(two))
        self.assertServing()

    def test_only_regular_files_inside_the_root_are_served(self):
        self.assertReplies([
            ("/link.txt", served(b"hello\n")),    # a link that stays inside
            ("/sub/inner.txt", served(b"inner\n")),
            ("/out.txt", NOT_FOUND),           # a link leading out
            ("/up/secret.txt", NOT_FOUND),
            ("/", NOT_FOUND),
            ("/sub", NOT_FOUND),
            ("/sub/", NOT_FOUND),
            ("/..", NOT_FOUND),
            ("*", NOT_FOUND),
            ("/echo.vbs", NOT_FOUND),          # WebSocket scripts are not served
        ])
        self.assertEqual(NOT_FOUND, exchange(b"GET  HTTP/1.0\r\n\r\n"))
        self.assertServing()

    def test_websocket_runs_only_websocket_scripts(self):
        for target in ["/big.txt", "/hello.txt", "/sub", "/..", "/sum.arb"]:
            ws = WebSocket(target)
            try:
                self.assertEqual(NOT_FOUND, ws.head, target)
            finally:
                ws.close()
        ws = WebSocket("/echo.vbs")
        try:
            ws.send("hi")
            self.assertEqual(b"\x81\x02hi", ws.frame())
        finally:
            ws.finish()
        self.assertServing()

    def assertReplies(self, table):
        for target, want in table:
            with self.subTest(target=target):
                self.assertEqual(want, get(target))


class Stopping(unittest.TestCase):
    def test_enter_stops_the_server_whatever_the_workers_do(self):
        server = HostileServer(FILES, script='Set s = CreateObject("Arbor.Server")\ns.Port = 0\n'
                                             's()\nWScript.Echo "after"\n')
        # Limits longer than the stop may take: the stop must not wait for them.
        server.extra_env = lambda: {"ARBOR_HEAD_TIMEOUT": "60", "ARBOR_SEND_TIMEOUT": "60",
                                    "ARBOR_SCRIPT_TIMEOUT": "60"}
        server.start()
        held = []
        try:
            for i in range(30):
                s = small_window()
                s.sendall([b"GET /spin.arb HTTP/1.0\r\n\r\n", b"GET /hello",
                           b"GET /big.bin HTTP/1.0\r\n\r\n"][i % 3])
                held.append(s)
            ws = WebSocket("/spin.vbs")
            ws.send("go")
            held.append(ws.s)
            time.sleep(1)
            started = time.monotonic()
            rc = server.stop()
            self.assertLess(time.monotonic() - started, 10)
        finally:
            for s in held:
                reset_close(s)
        self.assertEqual(0, rc)
        self.assertIn(b"after\n", server.out)


class UnreadConsole(unittest.TestCase):
    """A console that stops reading (a full pipe, a paused terminal) must not
    stop the workers: the request log drops what it cannot write."""

    def test_workers_go_on_when_the_log_is_not_read(self):
        server = HostileServer({"hello.txt": b"hello\n"})
        server.start()
        server.hold_out.set()
        try:
            # Far more log than a pipe holds.
            results = in_threads(4, lambda _: [get("/hello.txt") for _ in range(600)])
            for r in results:
                self.assertEqual([served(b"hello\n")] * 600, r)
        finally:
            server.hold_out.clear()
            started = time.monotonic()
            rc = server.stop()
        self.assertLess(time.monotonic() - started, 10)
        self.assertEqual(0, rc)


if __name__ == "__main__":
    unittest.main(verbosity=2)
