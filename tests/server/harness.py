"""Starts the real wisp with a server script in a temporary directory holding
its own wwwroot, and talks to it over loopback with raw sockets.

The server listens on a free port that the system chooses (its script sets
Port = 0), and the harness reads which from the server's "bindto:" line: so
tests run beside any other server, and beside each other. The helpers below
talk to the server started last (PORT). A test class starts one server for
its cases and stops it by closing its standard input. Every socket read has
a timeout, so a fault shows up as a failure, never as a hang.
"""
import base64
import hashlib
import os
import re
import socket
import struct
import subprocess
import tempfile
import threading
import time
import unittest

HOST = "127.0.0.1"
PORT = None  # the port of the server started last, from its "bindto:" line
TIMEOUT = 10
BIN = os.environ.get("WISP_BIN", os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin"))

# Every file the harness writes is dated this (as its last change), so that
# the reply of a static file is known to the byte.
FILE_TIME = 1000000000
FILE_DATE = "Sun, 09 Sep 2001 01:46:40 GMT"
TEXT_TYPE = "text/plain; charset=utf-8"
NOT_FOUND = b"HTTP/1.0 404 Not Found\r\ncontent-length: 0\r\n\r\n"
FAILED_PAGE = (b'<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Page failed</title></head>\n'
               b'<body><h1>Page failed</h1>\n<p>The server could not make this page.</p>\n%s'
               b'</body></html>\n')
BARE_SERVER_ERROR = b"HTTP/1.0 500 Error\r\ncontent-length: 0\r\n\r\n"


def failed(detail=b""):
    """The reply to a page whose script failed; detail is the <pre> line a
    server with DetailedErrors adds."""
    body = FAILED_PAGE % (detail.encode() if isinstance(detail, str) else detail)
    return (b"HTTP/1.0 500 Error\r\ncontent-type: text/html; charset=utf-8\r\n"
            b"content-length: %d\r\n\r\n" % len(body)) + body


SERVER_ERROR = failed()
BOM = b"\xef\xbb\xbf"
PIP_HEAD = (b"<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<title>PippinPage</title>\r\n"
            b"</head>\r\n<body>\r\n<pre>")
PIP_TAIL = b"</pre>\r\n</body>\r\n</html>"
SERVER_SCRIPT = 'Set s = CreateObject("Arbor.Server")\ns.Port = 0\ns()\n'
BINDTO = re.compile(rb"bindto: [0-9.]+:([0-9]+)\.\n")
TEXT, CLOSE = 1, 8


def enc(x):
    return x.encode("utf-8") if isinstance(x, str) else bytes(x)


def served(body, content_type=TEXT_TYPE, length=None):
    """The whole reply of a static file the harness wrote; length names the
    file's size when the body is not sent (HEAD)."""
    body = enc(body)
    head = ("HTTP/1.0 200 OK\r\ncontent-type: %s\r\ncontent-length: %d\r\n"
            "last-modified: %s\r\n\r\n") % (
        content_type, len(body) if length is None else length, FILE_DATE)
    return head.encode() + body


def html_ok(body, head=b""):
    """A page's reply: its head (head: further lines after the length) and
    body as sent."""
    return (b"HTTP/1.0 200 OK\r\ncontent-type: text/html\r\ncontent-length: %d\r\n"
            % len(body)) + head + b"\r\n" + body


def page(body):
    return html_ok(BOM + enc(body))


def pip(body):
    return html_ok(BOM + PIP_HEAD + enc(body) + PIP_TAIL)


def reset_close(s):
    """Close with a reset so that no connection of the server's port lingers."""
    try:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    except OSError:
        pass
    s.close()


def connect():
    s = socket.create_connection((HOST, PORT), timeout=TIMEOUT)
    s.settimeout(TIMEOUT)
    return s


def read_to_end(s):
    data = b""
    while True:
        d = s.recv(65536)
        if not d:
            return data
        data += d


def exchange(request):
    """Sends one request and returns everything until the server closes."""
    s = connect()
    try:
        s.sendall(enc(request))
        return read_to_end(s)
    finally:
        reset_close(s)


def get(target):
    return exchange("GET %s HTTP/1.0\r\n\r\n" % target)


def client_frame(opcode, payload, mask=b"\x11\x22\x33\x44"):
    payload = enc(payload)
    n = len(payload)
    head = bytes([0x80 | opcode])
    if n < 126:
        head += bytes([0x80 | n])
    elif n < 65536:
        head += bytes([0x80 | 126]) + struct.pack(">H", n)
    else:
        head += bytes([0x80 | 127]) + struct.pack(">Q", n)
    return head + mask + bytes(c ^ mask[i & 3] for i, c in enumerate(payload))


def server_frame(opcode, payload=b""):
    payload = enc(payload)
    n = len(payload)
    head = bytes([0x80 | opcode])
    if n < 126:
        return head + bytes([n]) + payload
    if n < 65536:
        return head + bytes([126]) + struct.pack(">H", n) + payload
    return head + bytes([127]) + struct.pack(">Q", n) + payload


class WebSocket:
    KEY = "dGhlIHNhbXBsZSBub25jZQ=="

    def __init__(self, target):
        self.s = connect()
        self.buf = b""
        self.s.sendall(enc("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n" % (target, HOST, PORT, self.KEY)))
        while b"\r\n\r\n" not in self.buf:
            d = self.s.recv(4096)
            if not d:
                break
            self.buf += d
        head, _, self.buf = self.buf.partition(b"\r\n\r\n")
        self.head = head + b"\r\n\r\n"

    @property
    def accepted(self):
        return self.head.startswith(b"HTTP/1.1 101 ")

    def send(self, payload, opcode=TEXT):
        self.s.sendall(client_frame(opcode, payload))

    def read(self, n):
        while len(self.buf) < n:
            d = self.s.recv(65536)
            if not d:
                raise EOFError("connection closed")
            self.buf += d
        out, self.buf = self.buf[:n], self.buf[n:]
        return out

    def frame(self):
        """The next whole frame as the server sent it."""
        head = self.read(2)
        n = head[1] & 0x7F
        ext = b""
        if n == 126:
            ext = self.read(2)
            n = struct.unpack(">H", ext)[0]
        elif n == 127:
            ext = self.read(8)
            n = struct.unpack(">Q", ext)[0]
        return head + ext + self.read(n)

    def closed(self):
        """True when the server ends the connection without sending more."""
        try:
            rest = self.buf + read_to_end(self.s)
        except ConnectionResetError:
            rest = self.buf
        return rest == b""

    def close(self):
        reset_close(self.s)

    def finish(self):
        """Ends the connection with a close frame and waits until the server
        has closed its side: by then its unit for the connection is gone, so
        a server stopped right after leaks nothing."""
        try:
            self.s.settimeout(10)
            self.send(b"", CLOSE)
            read_to_end(self.s)
        except OSError:
            pass
        reset_close(self.s)


class Server:
    """wisp serving a temporary tree; stdout and stderr are collected."""

    def __init__(self, files, script=SERVER_SCRIPT, command=None, stdin=subprocess.PIPE):
        self.dir = tempfile.TemporaryDirectory(prefix="arbor-test-")
        root = os.path.join(self.dir.name, "wwwroot")
        os.mkdir(root)
        for name, body in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(enc(body))
            os.utime(path, (FILE_TIME, FILE_TIME))
        with open(os.path.join(self.dir.name, "server.vbs"), "w") as f:
            f.write(script)
        self.command = command or [os.path.join(os.path.abspath(BIN), "wisp"), "server.vbs"]
        self.out = b""
        self.err = b""
        self.proc = None
        self.hold_out = threading.Event()  # while set, standard output is not read
        self.stdin = stdin

    def start(self):
        global PORT
        env = dict(os.environ, LC_ALL="C.UTF-8", **self.extra_env())
        env.pop("REGISTRY", None)
        self.proc = subprocess.Popen(self.command, cwd=self.dir.name, env=env,
                                     stdin=self.stdin, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, preexec_fn=self.preexec)
        self.started = threading.Event()
        self.readers = [threading.Thread(target=self._collect, args=("out",), daemon=True),
                        threading.Thread(target=self._collect, args=("err",), daemon=True)]
        for t in self.readers:
            t.start()
        if not self.started.wait(TIMEOUT):
            self.stop()
            raise RuntimeError("server did not start: %r %r" % (self.out, self.err))
        self.port = PORT = int(BINDTO.search(self.out).group(1))

    def extra_env(self):
        """Environment entries a subclass adds for the server process."""
        return {}

    preexec = None  # run in the server process before it starts (resource limits)

    def _collect(self, which):
        stream = self.proc.stdout if which == "out" else self.proc.stderr
        while True:
            while which == "out" and self.hold_out.is_set():
                time.sleep(0.05)
            d = stream.read1(4096) if hasattr(stream, "read1") else stream.read(1)
            if not d:
                return
            setattr(self, which, getattr(self, which) + d)
            if BINDTO.search(self.out) and re.search(rb"to stop server\.\n", self.out):
                self.started.set()

    def wait_output(self, which, pattern):
        """Waits for a regular expression on stdout or stderr; the match or None."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            m = re.search(pattern, getattr(self, which))
            if m:
                return m
            time.sleep(0.02)
        return None

    def stop(self, sig=None):
        """Closes standard input, or sends the signal sig; returns the exit
        status (None if it had to be killed)."""
        try:
            if sig is not None:
                self.proc.send_signal(sig)
            elif self.proc.stdin:
                self.proc.stdin.close()
        except OSError:
            pass
        try:
            rc = self.proc.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            rc = None
        for t in self.readers:
            t.join(TIMEOUT)
        self.proc.stdout.close()
        self.proc.stderr.close()
        self.dir.cleanup()
        return rc


class ServerCase(unittest.TestCase):
    """A test class whose cases share one server over FILES."""
    FILES = {}

    @classmethod
    def setUpClass(cls):
        cls.server = Server(cls.FILES)
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        rc = cls.server.stop()
        # The server must end by itself, with the stop line, and cleanly.
        assert rc == 0, "server ended with %r; stderr %r" % (rc, cls.server.err)
        assert b"stopping server...\n" in cls.server.out

    def assertReplies(self, table):
        for target, want in table:
            with self.subTest(target=target):
                self.assertEqual(want, get(target))
