"""What the server keeps between requests: compiled pages and small static
files, each used again only while its file is unchanged; connections that
end without a byte; the request log, whole and in order after a stop.

    python3 cache_test.py [ClassName ...]     (WISP_BIN names build/bin)
"""
import os
import re
import threading
import unittest

import harness
from harness import (FILE_TIME, NOT_FOUND, SERVER_ERROR, Server, ServerCase, connect, exchange, get,
                     page, pip, reset_close, served)

HTML = "text/html; charset=utf-8"
BIG = bytes((i * 13 + 5) % 251 for i in range(200000))  # past the size of the kept files


def rewrite(server, name, body, when):
    """Writes a file of the served tree anew and dates it `when`."""
    path = os.path.join(server.dir.name, "wwwroot", name)
    with open(path, "wb") as f:
        f.write(harness.enc(body))
    os.utime(path, (when, when))


class KeptPages(ServerCase):
    FILES = {
        "p.arb": "A<%= 1 %>",
        "twice.arb": "<%= Request.QueryString(\"n\") * 2 %>",
        "obj.arb": ("<% Class Box\nPublic v\nEnd Class\nSet b = New Box\n"
                    "b.v = Request.QueryString(\"n\") %>"
                    "<%= b.v %>|<%= b.v + 1 %>"),
        "fails.arb": "<% x = 1 / 0 %>",
        "refused.arb": "<% If x Then %>",
        "p.pip": 'print "one"',
        # A module named bare: each use makes a new object.
        "module.arb": "<% Set c = LEDGER %><%= TypeName(c) %>",
    }

    def test_an_edited_page_is_compiled_again(self):
        # Same size and a new time of change, then a new size with the time
        # of change the first version had: each edit shows at once.
        edits = [
            ("p.arb", "A<%= 1 %>", page("A1")),
            ("p.arb", "B<%= 2 %>", page("B2")),
            ("p.arb", "C<%= 3 + 3 %>", page("C6")),
            ("p.pip", 'print "one"', pip("one\r\n")),
            ("p.pip", 'print "two"', pip("two\r\n")),
            ("p.pip", 'print "three"', pip("three\r\n")),
        ]
        for i, (name, body, want) in enumerate(edits):
            with self.subTest(name=name, body=body):
                rewrite(self.server, name, body, FILE_TIME + (i % 3 == 1) * 60)
                self.assertEqual(want, get("/" + name))
                self.assertEqual(want, get("/" + name), "kept")

    def test_a_page_naming_a_module_runs_the_same_every_time(self):
        first = get("/module.arb")
        self.assertTrue(first.startswith(b"HTTP/1.0 200 OK\r\n"), first)
        for _ in range(3):
            self.assertEqual(first, get("/module.arb"))

    def test_concurrent_requests_each_see_their_own_objects(self):
        bad = []

        def worker(k):
            for n in range(k * 100, k * 100 + 25):
                for target, want in [("/twice.arb?n=%d" % n, page(str(2 * n))),
                                     ("/obj.arb?n=%d" % n, page("%d|%d" % (n, n + 1)))]:
                    got = get(target)
                    if got != want:
                        bad.append((target, got))

        threads = [threading.Thread(target=worker, args=(k,)) for k in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual([], bad[:3])

    def test_a_kept_page_fails_and_is_refused_every_time(self):
        for _ in range(3):
            self.assertEqual(SERVER_ERROR, get("/fails.arb"))
            self.assertEqual(SERVER_ERROR, get("/refused.arb"))
        line = rb"!\[0x80004005\]Div by 0 in line:1 of wwwroot/fails\.arb\n"
        self.assertIsNotNone(self.server.wait_output("err", (line + rb"(?:.*\n)*?") * 2 + line))
        refused = rb"of wwwroot/refused\.arb\n"
        self.assertIsNotNone(self.server.wait_output("err", rb"(?:.*" + refused + rb"(?:.*\n)*?){3}"))


class KeptFiles(ServerCase):
    FILES = {"f.txt": "first", "big.bin": BIG}

    def test_a_changed_file_is_read_again(self):
        for i, body in enumerate(["first", "fresh", "longer text"]):
            with self.subTest(body=body):
                when = FILE_TIME + (i == 1) * 60
                rewrite(self.server, "f.txt", body, when)
                date = harness.FILE_DATE if when == FILE_TIME else "Sun, 09 Sep 2001 01:47:40 GMT"
                want = served(body).replace(harness.FILE_DATE.encode(), date.encode())
                self.assertEqual(want, get("/f.txt"))
                self.assertEqual(want, get("/f.txt"), "kept")
                self.assertEqual(want[:want.index(b"\r\n\r\n") + 4],
                                 exchange("HEAD /f.txt HTTP/1.0\r\n\r\n"))

    def test_a_large_file_whole_and_its_head_alone(self):
        want = served(BIG, "application/octet-stream")
        self.assertEqual(want, get("/big.bin"))
        self.assertEqual(want[:want.index(b"\r\n\r\n") + 4], exchange("HEAD /big.bin HTTP/1.0\r\n\r\n"))

    def test_a_removed_file_is_not_found(self):
        rewrite(self.server, "gone.txt", "here", FILE_TIME)
        self.assertEqual(served("here"), get("/gone.txt"))
        os.remove(os.path.join(self.server.dir.name, "wwwroot", "gone.txt"))
        self.assertEqual(NOT_FOUND, get("/gone.txt"))


class SilentConnections(ServerCase):
    FILES = {"f.txt": "x"}

    def test_a_connection_closed_without_a_byte_gets_no_reply_and_no_line(self):
        for _ in range(3):
            s = connect()
            s.shutdown(harness.socket.SHUT_WR)
            self.assertEqual(b"", harness.read_to_end(s))
            reset_close(s)
        self.assertEqual(served("x"), get("/f.txt"), "still serving")
        self.assertIsNotNone(self.server.wait_output("out", rb"on_http_request: [0-9.:]+ /f\.txt\n"))
        self.assertNotIn(b"400", self.server.out)


class BytesAfterTheHead(ServerCase):
    FILES = {
        "counter.vbs": 'Dim n\nn = 0\nSub on_data(msg)\n    n = n + 1\n'
                       '    Client.Send n & ":" & msg\nEnd Sub\n',
        "form.arb": '<%= Request.Form("a") %>|<%= Request.Form("b") %>',
    }

    def test_frames_sent_with_the_upgrade_are_all_answered(self):
        # The head, three frames and the close frame leave in one send.
        s = connect()
        try:
            s.sendall(("GET /counter.vbs HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n"
                       % harness.WebSocket.KEY).encode()
                      + b"".join(harness.client_frame(harness.TEXT, m) for m in ["a", "b" * 300, "c"])
                      + harness.client_frame(harness.CLOSE, b""))
            got = harness.read_to_end(s)
        finally:
            reset_close(s)
        head, _, frames = got.partition(b"\r\n\r\n")
        self.assertTrue(head.startswith(b"HTTP/1.1 101 "), got)
        want = b"".join(harness.server_frame(harness.TEXT, "%d:%s" % (i, m))
                        for i, m in enumerate(["a", "b" * 300, "c"], 1))
        self.assertEqual(want + harness.server_frame(harness.CLOSE), frames)

    def test_a_body_sent_with_the_head(self):
        for body in ["a=1&b=2", "a=" + "x" * 5000 + "&b=y"]:
            with self.subTest(length=len(body)):
                got = exchange("POST /form.arb HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded"
                               "\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body))
                a, b = body[2:].split("&b=")
                self.assertTrue(got.endswith(("%s|%s" % (a, b)).encode()), got[-80:])


class RequestLog(unittest.TestCase):
    def test_every_line_is_written_in_order_by_the_stop(self):
        server = Server({"f.txt": "x"})
        server.start()
        try:
            for n in range(300):
                self.assertEqual(served("x"), get("/f.txt?n=%d" % n))
        finally:
            self.assertEqual(0, server.stop())
        got = [int(n) for n in re.findall(rb"on_http_request: [0-9.:]+ /f\.txt\?n=(\d+)\n", server.out)]
        self.assertEqual(list(range(300)), got)
        self.assertTrue(server.out.endswith(b"stopping server...\n") or b"stopping server...\n" in server.out)


if __name__ == "__main__":
    unittest.main()
