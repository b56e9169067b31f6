"""Load and fault tests: the real wisp serving a temporary wwwroot over
loopback, under mixed load and hostile or broken clients. Every case ends by
checking that the server still serves.

    python3 fault_test.py [Class ...]      (WISP_BIN names build/bin)

The short version runs in the ordinary test run; with SOAK=1 the load is
heavier and longer (make soak). Everything is bounded in count and time.
"""
import os
import resource
import socket
import struct
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server"))
import harness  # noqa: E402
from harness import (BIN, CLOSE, NOT_FOUND, SERVER_ERROR, TEXT, Server, WebSocket,  # noqa: E402
                     client_frame, connect, exchange, get, page, pip, read_to_end,
                     reset_close, served, server_frame)

SOAK = os.environ.get("SOAK") == "1"
LOAD_CLIENTS = 400 if SOAK else 40     # connections at once
LOAD_SECONDS = 60 if SOAK else 0       # 0: each client does LOAD_ROUNDS rounds
LOAD_ROUNDS = 3
IDLE_CONNECTIONS = 300
SLOW_HEAD_BYTES = 6                    # bytes sent one per second by the slow client

HEAD_MAX = 4096                        # a longer request head is refused
HEADERS_MAX = 31                       # header lines accepted
MESSAGE_MAX = 1 << 20                  # the longest message delivered
SECRET = b"secret-outside-the-root"
BIG = bytes(range(256)) * 4096         # 1 MB, for replies cut off by the client


def sanitizer_of(wisp):
    with open(wisp, "rb") as f:
        data = f.read()
    return "address" if b"__asan_init" in data else "thread" if b"__tsan_init" in data else None


class LimitedServer(Server):
    """A server whose allocations can fail: a plain build runs with its address
    space capped; sanitizer builds reserve far more address space than they
    use, so there the sanitizer's allocator refuses large blocks instead."""

    MEMORY = 3 << 29  # 1.5 GB
    LARGEST_MB = 256

    def extra_env(self):
        refuse = "allocator_may_return_null=1:max_allocation_size_mb=%d" % self.LARGEST_MB
        env = {k: (os.environ[k] + ":" if os.environ.get(k) else "") + refuse
               for k in ("ASAN_OPTIONS", "TSAN_OPTIONS")}
        # Each of the 40 workers would otherwise reserve an allocation arena
        # of its own, and the reservations alone would fill the capped space.
        env["MALLOC_ARENA_MAX"] = "1"
        return env

    def start(self):
        if sanitizer_of(self.command[0]) is None:
            self.preexec = lambda: resource.setrlimit(resource.RLIMIT_AS, (self.MEMORY, self.MEMORY))
        super().start()


def refused(request):
    """Sends a request the server refuses before reading all of it: what came
    back before the server closed. Closing with unread bytes resets the
    connection, which may overtake the refusal itself."""
    s = connect()
    data = b""
    try:
        s.sendall(request)
        data = read_to_end(s)
    except (ConnectionResetError, BrokenPipeError):
        pass
    finally:
        reset_close(s)
    return data


class FaultCase(unittest.TestCase):
    FILES = {
        "hello.txt": b"hello\n",
        "big.bin": BIG,
        "sum.arb": "A<%= 1 + 2 %>B",
        "loop.pip": 'For i = 1 To 3\n  print i\nNext\n',
        "echo.vbs": "Sub on_data(msg)\n    Client.Send msg\nEnd Sub\n",
        "grow.arb": '<% s = "x" : Do While True : s = s & s : Loop %>',
        "huge.arb": "<% ReDim a(170000000) %>",
        "huge2.arb": "<% ReDim a(100, 100, 100, 100, 100) %>",
        "bad_utf8.arb": b"A\xff\xfe\xc3(<%= 1 %>\xed\xa0\x80B",
        "bad_utf8.txt": b"\xff\xfe\xc3(",
    }

    @classmethod
    def setUpClass(cls):
        cls.server = LimitedServer(cls.FILES)
        with open(os.path.join(cls.server.dir.name, "secret.txt"), "wb") as f:
            f.write(SECRET)
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        rc = cls.server.stop()
        if rc is None:
            raise AssertionError("server did not stop: %r" % cls.server.err[-2000:])

    def assertServing(self):
        self.assertEqual(served(b"hello\n"), get("/hello.txt"), "the server still serves")
        self.assertIsNone(self.server.proc.poll(), "the server process is alive")


class Load(FaultCase):
    def client(self, index, failures, done):
        kind = index % 4
        deadline = time.monotonic() + LOAD_SECONDS
        rounds = 0
        try:
            while rounds < LOAD_ROUNDS or time.monotonic() < deadline:
                rounds += 1
                if kind == 0:
                    reply, want = get("/hello.txt"), served(b"hello\n")
                elif kind == 1:
                    reply, want = get("/sum.arb"), page("A3B")
                elif kind == 2:
                    reply, want = get("/loop.pip"), pip("1\r\n2\r\n3\r\n")
                else:
                    ws = WebSocket("/echo.vbs")
                    try:
                        msg = "m%d-%d" % (index, rounds)
                        ws.send(msg)
                        reply, want = ws.frame(), server_frame(TEXT, msg)
                    finally:
                        ws.close()
                if reply != want:
                    failures.append((index, reply[:200], want[:200]))
                    return
        except Exception as e:  # a refused or reset connection is a failure too
            failures.append((index, repr(e)))
        finally:
            done.append(rounds)

    def rss_kb(self):
        with open("/proc/%d/status" % self.server.proc.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def run_load(self):
        failures, done = [], []
        threads = [threading.Thread(target=self.client, args=(i, failures, done))
                   for i in range(LOAD_CLIENTS)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(LOAD_SECONDS + 300)
        self.assertEqual([], failures[:5])
        self.assertEqual(LOAD_CLIENTS, len(done))

    def test_mixed_load_without_a_failed_request(self):
        self.run_load()
        warm = self.rss_kb()
        self.run_load()
        if SOAK:
            # Memory stays flat: a second load of the same size needs no
            # lasting memory beyond a margin for the allocator's caches.
            self.assertLess(self.rss_kb(), warm * 3 // 2 + 32 * 1024)
        self.assertServing()


class BrokenClients(FaultCase):
    def test_disconnect_mid_reply(self):
        for target in ["/big.bin", "/sum.arb", "/loop.pip"]:
            for _ in range(5):
                s = connect()
                s.sendall(b"GET %s HTTP/1.0\r\n\r\n" % target.encode())
                s.recv(7)
                reset_close(s)
        self.assertServing()

    def test_disconnect_mid_frame(self):
        frame = client_frame(TEXT, "x" * 1000)
        for cut in [1, 2, 4, 6, 7, 100, len(frame) - 1]:
            ws = WebSocket("/echo.vbs")
            self.assertTrue(ws.accepted, ws.head)
            ws.s.sendall(frame[:cut])
            ws.close()
        ws = WebSocket("/echo.vbs")
        try:
            ws.s.sendall(client_frame(TEXT, "y" * 70000)[:20000])  # over the limit, then gone
        finally:
            ws.close()
        self.assertServing()

    def test_slow_head_holds_only_its_own_thread(self):
        # The slow client's worker waits for its head byte by byte; the other
        # workers keep serving meanwhile.
        head = b"GET /hello.txt HTTP/1.0\r\n\r\n"
        s = connect()
        served_meanwhile = []
        for i in range(SLOW_HEAD_BYTES):
            s.sendall(head[i:i + 1])
            if get("/sum.arb") == page("A3B"):
                served_meanwhile.append(i)
            time.sleep(1)
        s.sendall(head[SLOW_HEAD_BYTES:])
        self.assertEqual(served(b"hello\n"), read_to_end(s))
        reset_close(s)
        self.assertGreater(len(served_meanwhile), 0)
        self.assertServing()

    def test_idle_connections_do_not_stop_the_others(self):
        idle = []
        try:
            for _ in range(IDLE_CONNECTIONS):
                idle.append(socket.create_connection((harness.HOST, harness.PORT), timeout=10))
            pair = [("/hello.txt", served(b"hello\n")), ("/sum.arb", page("A3B"))]
            for target, want in pair * 10:
                self.assertEqual(want, get(target))
        finally:
            for s in idle:
                reset_close(s)
        self.assertServing()


class Limits(FaultCase):
    def head_of(self, size, headers=0):
        """A request for /hello.txt whose head is exactly `size` bytes."""
        lines = b"".join(b"H%d: v\r\n" % i for i in range(headers))
        head = b"GET /hello.txt HTTP/1.0\r\n" + lines
        pad = size - len(head) - len(b"X: \r\n\r\n")
        return head + b"X: " + b"p" * pad + b"\r\n\r\n"

    def test_heads_at_and_past_the_limits(self):
        bad = b"HTTP/1.0 400 Bad Request\r\ncontent-length: 0\r\n\r\n"
        self.assertEqual(served(b"hello\n"), exchange(self.head_of(HEAD_MAX)))
        # One byte more still parses: the LF that ends the head is never
        # looked at, so it may fall past the buffer. Two bytes more fail.
        self.assertEqual(served(b"hello\n"), exchange(self.head_of(HEAD_MAX + 1)))
        self.assertIn(refused(self.head_of(HEAD_MAX + 2)), [bad, b""])
        self.assertIn(refused(self.head_of(3 * HEAD_MAX)), [bad, b""])
        self.assertEqual(served(b"hello\n"), exchange(self.head_of(600, HEADERS_MAX - 1)))
        self.assertEqual(bad, exchange(self.head_of(600, HEADERS_MAX)))
        self.assertServing()

    def test_frames_at_and_past_the_limit(self):
        ws = WebSocket("/echo.vbs")
        try:
            for n in [65535, 65536, MESSAGE_MAX]:
                ws.send("z" * n)
                self.assertEqual(server_frame(TEXT, "z" * n), ws.frame())
            ws.s.sendall(client_frame(TEXT, "z" * (MESSAGE_MAX + 1)))
            # Too big: a close frame with status 1009, then the end.
            self.assertEqual(server_frame(CLOSE, struct.pack(">H", 1009)), ws.frame())
            self.assertTrue(ws.closed(), "a message past the limit ends the connection")
        finally:
            ws.close()
        ws = WebSocket("/echo.vbs")
        try:  # a 64-bit length far past anything, with no payload behind it
            ws.s.sendall(bytes([0x81, 0xFF]) + struct.pack(">Q", 1 << 62) + b"\0\0\0\0")
            self.assertEqual(server_frame(CLOSE, struct.pack(">H", 1009)), ws.frame())
            self.assertTrue(ws.closed())
        finally:
            ws.close()
        self.assertServing()

    def test_hostile_targets_stay_inside_the_root(self):
        targets = ["/../secret.txt", "/%2e%2e/secret.txt", "/.%2e/secret.txt", "/..%2fsecret.txt",
                   "/hello.txt\0/../../secret.txt", "/\0", "//secret.txt", "/wwwroot/../secret.txt",
                   "secret.txt", "../secret.txt", "http://127.0.0.1:8000/../secret.txt",
                   "/" + "../" * 2000 + "secret.txt", "/" + "a" * 4000]
        for target in targets:
            reply = refused(b"GET " + target.encode() + b" HTTP/1.0\r\n\r\n")
            self.assertTrue(reply.startswith(b"HTTP/1.0 ") or len(target) > HEAD_MAX,
                            (target[:40], reply[:60]))
            self.assertNotIn(SECRET, reply, target[:40])
        self.assertServing()


class BadInput(FaultCase):
    def test_invalid_utf8_in_pages_and_messages(self):
        for target in ["/bad_utf8.arb", "/bad_utf8.txt"]:
            self.assertTrue(get(target).startswith(b"HTTP/1.0 "), target)
        ws = WebSocket("/echo.vbs")
        try:
            for payload in [b"\xff", b"a\xc3", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"ok"]:
                ws.s.sendall(client_frame(TEXT, payload))
            # Whatever became of the broken ones, the last one is echoed.
            frames = []
            while True:
                f = ws.frame()
                frames.append(f)
                if f == server_frame(TEXT, "ok"):
                    break
        finally:
            ws.close()
        self.assertServing()

    def test_unbounded_allocation_ends_in_an_error_reply(self):
        for target in ["/grow.arb", "/huge.arb", "/huge2.arb"]:
            # Filling memory up to the limit takes a while on a busy machine.
            s = socket.create_connection((harness.HOST, harness.PORT), timeout=120)
            try:
                s.sendall(b"GET %s HTTP/1.0\r\n\r\n" % target.encode())
                self.assertEqual(SERVER_ERROR, read_to_end(s), target)
            finally:
                reset_close(s)
            self.assertServing()


if __name__ == "__main__":
    unittest.main(verbosity=2)
