"""Server tests: the real wisp serving a temporary wwwroot over loopback.

    python3 server_test.py [ClassName ...]     (WISP_BIN names build/bin)

Each class starts one server for its cases; classes run one after another.
"""
import os
import re
import sys
import threading
import unittest

import harness
from harness import (BARE_SERVER_ERROR, CLOSE, FILE_DATE, NOT_FOUND, SERVER_ERROR, TEXT,
                     Server, ServerCase, WebSocket, exchange, get, page, pip, served, server_frame)

BLOB = bytes((i * 7 + 3) % 256 for i in range(2500))
LONGEST = "n" * 247   # "wwwroot/" + 247 bytes + NUL fill the 256-byte path buffer
HTML = "text/html; charset=utf-8"
OCTETS = "application/octet-stream"
NOT_MODIFIED = ("HTTP/1.0 304 Not Modified\r\nlast-modified: %s\r\n\r\n" % FILE_DATE).encode()


class StaticFiles(ServerCase):
    FILES = {
        "hello.txt": b"hello\n",
        "empty.txt": b"",
        "blob.bin": BLOB,
        "docs.arb/readme.txt": b"readme\n",
        "UPPER.ARB": "A<%= 1 + 1 %>B",
        LONGEST: b"longest\n",
        "d/" + "m" * 200: b"nested\n",
        "a..b.txt": b"dots\n",
        "my file.txt": b"space\n",
        "caf\u00e9 100%.txt": b"cafe\n",
        "echo.vbs": "Sub on_data(m)\nEnd Sub\n",
        "index.html": "<p>home</p>",
        "site/index.html": "<p>site</p>",
        "app/index.arb": "<%= 2 * 3 %>",
        "both/index.html": "<p>html first</p>",
        "both/index.arb": "<%= 1 %>",
        "bare/readme.txt": b"no index\n",
        "t/page.HTM": "<p/>",
        "t/style.css": "p{}",
        "t/app.js": "1",
        "t/mod.mjs": "2",
        "t/data.json": "{}",
        "t/pic.svg": "<svg/>",
        "t/pic.PNG": b"\x89PNG",
        "t/pic.jpeg": b"\xff\xd8",
        "t/feed.xml": "<a/>",
        "t/font.woff2": b"wOF2",
        "t/code.wasm": b"\0asm",
        "t/noext": b"?",
        "t/archive.tar": b"?",
    }

    def test_files_and_directories(self):
        self.assertReplies([
            ("/hello.txt", served(b"hello\n")),
            ("/empty.txt", served(b"")),
            ("/blob.bin", served(BLOB, OCTETS)),  # 1024 + 1024 + 452 bytes
            ("/docs.arb/readme.txt", served(b"readme\n")),
            ("/UPPER.ARB", page("A2B")),
            ("/docs.arb", NOT_FOUND),           # a folder without an index page
            ("/bare/", NOT_FOUND),
            ("/a..b.txt", served(b"dots\n")),   # ".." that is not a whole segment
        ])

    def test_folders_are_served_by_their_index_page(self):
        self.assertReplies([
            ("/", served("<p>home</p>", HTML)),
            ("/site/", served("<p>site</p>", HTML)),
            ("/site", served("<p>site</p>", HTML)),
            ("/app/", page("6")),
            ("/both/", served("<p>html first</p>", HTML)),
            ("/?x=1", served("<p>home</p>", HTML)),
        ])

    def test_query_fragment_and_escapes(self):
        self.assertReplies([
            ("/hello.txt?x=1", served(b"hello\n")),
            ("/hello.txt?x=/../..", served(b"hello\n")),  # the query is no part of the path
            ("/hello.txt#top", served(b"hello\n")),
            ("/UPPER.ARB?x=1", page("A2B")),
            ("/my%20file.txt", served(b"space\n")),
            ("/my+file.txt", NOT_FOUND),        # "+" is a space only in queries and forms
            ("/caf%C3%A9%20100%25.txt", served(b"cafe\n")),
            ("/%68ello%2Etxt", served(b"hello\n")),
            ("/site%2Findex.html", served("<p>site</p>", HTML)),
            ("/echo%2Evbs", NOT_FOUND),         # the extension is judged after decoding
        ])

    def test_unsafe_or_malformed_targets_are_not_found(self):
        self.assertReplies([(t, NOT_FOUND) for t in [
            "/..", "/../server.vbs", "/docs.arb/../hello.txt", "/site/..", "/site/../",
            "/%2e%2e/server.vbs", "/site/..%2Fhello.txt", "/site/%2E%2E/hello.txt",
            "/hello.txt%00", "/hello%00.txt", "/site%5Cindex.html", "/site\\index.html",
            "/hello.txt%", "/hello.txt%4", "/%zzhello.txt",
            "/caf%E9%20100%25.txt",            # not UTF-8
            "*", "hello.txt", "http://localhost/hello.txt",
        ]])
        self.assertEqual(served(b"hello\n"), get("/hello.txt"), "still serving")

    def test_content_types(self):
        self.assertReplies([("/t/" + name, served(body, kind)) for name, body, kind in [
            ("page.HTM", "<p/>", HTML),
            ("style.css", "p{}", "text/css; charset=utf-8"),
            ("app.js", "1", "text/javascript; charset=utf-8"),
            ("mod.mjs", "2", "text/javascript; charset=utf-8"),
            ("data.json", "{}", "application/json"),
            ("pic.svg", "<svg/>", "image/svg+xml"),
            ("pic.PNG", b"\x89PNG", "image/png"),
            ("pic.jpeg", b"\xff\xd8", "image/jpeg"),
            ("feed.xml", "<a/>", "text/xml; charset=utf-8"),
            ("font.woff2", b"wOF2", "font/woff2"),
            ("code.wasm", b"\0asm", "application/wasm"),
            ("noext", b"?", OCTETS),
            ("archive.tar", b"?", OCTETS),
        ]])

    def test_head_and_if_modified_since(self):
        hello, full = b"GET /hello.txt HTTP/1.0\r\n", served(b"hello\n")
        since = lambda date: b"If-Modified-Since: " + date.encode() + b"\r\n\r\n"  # noqa: E731
        for request, want in [
            (b"HEAD /hello.txt HTTP/1.0\r\n\r\n", served(b"", length=6)),
            (b"HEAD /blob.bin HTTP/1.1\r\n\r\n",
             served(b"", OCTETS, len(BLOB))),
            (hello + since(FILE_DATE), NOT_MODIFIED),
            (hello + since("Sunday, 09-Sep-01 01:46:41 GMT"), NOT_MODIFIED),
            (hello + since("Sun Sep  9 01:46:40 2001"), NOT_MODIFIED),
            (hello + since("Thu, 01 Jan 2099 00:00:00 GMT"), NOT_MODIFIED),
            (b"HEAD /hello.txt HTTP/1.0\r\n" + since(FILE_DATE), NOT_MODIFIED),
            (hello + since("Sun, 09 Sep 2001 01:46:39 GMT"), full),   # a second older
            (hello + since("Sun, 09 Sep 2001 01:46:40"), full),       # not a date
            (hello + since("yesterday"), full),
            (hello + since(FILE_DATE + " x"), full),
            (b"POST /hello.txt HTTP/1.0\r\n" + since(FILE_DATE), full),
            (b"GET /UPPER.ARB HTTP/1.0\r\n" + since(FILE_DATE), page("A2B")),  # pages always run
        ]:
            with self.subTest(request=request):
                self.assertEqual(want, exchange(request))

    def test_path_buffer_limit(self):
        # The longest name that fits is served; one byte more is never cut to
        # a shorter existing name nor overflows: it is not found. The limit
        # holds for the decoded name.
        self.assertReplies([
            ("/" + LONGEST, served(b"longest\n", OCTETS)),
            ("/" + LONGEST[:-1] + "%6E", served(b"longest\n", OCTETS)),
            ("/" + LONGEST + "x", NOT_FOUND),
            ("/" + LONGEST + "%78", NOT_FOUND),
            ("/d/" + "m" * 200, served(b"nested\n", OCTETS)),
            ("/" + "z" * 3000, NOT_FOUND),
        ])
        self.assertEqual(served(b"hello\n"), get("/hello.txt"), "still serving")

    def test_request_log(self):
        get("/hello.txt")
        self.assertIsNotNone(self.server.wait_output(
            "out", rb"on_http_request: 127\.0\.0\.1:\d+ /hello\.txt\n"))


class ScriptPages(ServerCase):
    FILES = {
        "basic.arb": "A<%x = 1%>B<%=x%>C",
        "lines.arb": "<%\nx = 1\n%><%\ny = 1 / 0\n%>",
        # Line 7 of the file: the line breaks of literal text count too.
        "lines7.arb": "<html>\n<body>\n<% x = 1 %>\n<p>\n<%\ny = 2\nz = 1 / 0 %>\n</p>\n",
        "deep/lines3.pip": 'print "a"\n\nx = 1 / 0\n',
        # A comment ends where its line in the file ends, and so does a
        # one-line If.
        "comment_lines.arb": "a<% ' note %>b\nc<%= 1 %>d",
        "if_lines.arb": "<% If False Then Response.Write \"x\" %>\nshown<%= 2 %>",
        "unclosed.arb": 'a<% Response.Write("b") ',
        "comment.arb": "a<% ' note %>b<%= 1 %>c",
        "utf8.arb": "héllo 日本 😀|<%= \"ü€\" %>",
        "empty.arb": "",
        "fails.arb": 'a<% Response.Write("b") %>c<% x = 1 / 0 %>d',
        "spaceeq.arb": "a<% =x %>b",
        # A script can call WriteBlock and the other members itself.
        "wb_again.arb": "<% Response.WriteBlock 1 %>x",
        "wb_none.arb": "<% Response.WriteBlock %>x",
        "wb_high.arb": "<% Response.WriteBlock 2 %>x",
        "wb_neg.arb": "<% Response.WriteBlock -1 %>x",
        "wb_text.arb": '<% Response.WriteBlock "0" %>x',
        "wb_real.arb": "<% Response.WriteBlock 0.5 %>x",
        "write_none.arb": "<% Response.Write %>x",
        "null.arb": "a<% Response.Write(Null) %>b",
    }

    def test_translation(self):
        self.assertReplies([
            ("/basic.arb", page("AB1C")),
            ("/unclosed.arb", page("ab")),
            ("/comment.arb", page("a")),        # the comment runs to the end of its line
            ("/comment_lines.arb", page("ab\nc1d")),
            ("/if_lines.arb", page("\nshown2")),
            ("/utf8.arb", page("héllo 日本 😀|ü€")),
            ("/empty.arb", page("")),
            ("/wb_again.arb", page("xx")),
        ])

    def test_failing_pages_send_a_page_saying_so_and_none_of_their_output(self):
        self.assertReplies([
            ("/fails.arb", SERVER_ERROR),
            ("/spaceeq.arb", SERVER_ERROR),
        ])
        head = exchange("HEAD /fails.arb HTTP/1.0\r\n\r\n")
        self.assertEqual(SERVER_ERROR[:SERVER_ERROR.index(b"\r\n\r\n") + 4], head)

    def test_error_line_names_the_file_and_its_line(self):
        for target, line in [("/lines.arb", rb"4 of wwwroot/lines\.arb"),
                             ("/lines7.arb", rb"7 of wwwroot/lines7\.arb"),
                             ("/deep/lines3.pip", rb"3 of wwwroot/deep/lines3\.pip")]:
            with self.subTest(target=target):
                self.assertEqual(SERVER_ERROR, get(target))
                self.assertIsNotNone(self.server.wait_output(
                    "err", rb"!\[0x80004005\]Div by 0 in line:" + line + rb"\n"), self.server.err)

    def test_bad_member_calls_fail_the_page(self):
        self.assertReplies([(t, SERVER_ERROR) for t in [
            "/wb_none.arb", "/wb_high.arb", "/wb_neg.arb", "/wb_text.arb", "/wb_real.arb",
            "/write_none.arb"]])
        self.assertEqual(page("AB1C"), get("/basic.arb"), "still serving")

    def test_write_of_null(self):
        got = get("/null.arb")
        body = re.search(rb"\r\n\r\n\xef\xbb\xbf(a(VARIANT:0x1\[0x[0-9a-f]+\])b)$", got)
        self.assertIsNotNone(body, got)
        self.assertEqual(page(body.group(1)), got)


class PageObjects(ServerCase):
    FILES = {
        "set.arb": '<% Application("n") = 41 : Application(100) = "one" %>set',
        "get.arb": '<%= Application("n") + 1 %>|<%= Application(100) %>|<%= Application(100.0) %>'
                   '|<%= TypeName(Application("100")) %>',
        "contents.arb": '<% Set c = Application.Contents %><%= c("n") %>|<% c("k") = "v" %>'
                        '<%= Application("k") %>',
        "count.arb": '<% Set c = Application.Contents : n = c.Count : v = Application("nope") %>'
                     '<%= c.Count - n %>/<%= TypeName(v) %>',
        # Keys of every kind in one map: the order must stay consistent.
        "mixed.arb": '<% For i = 1 To 12 : Application(i) = i : Application(CStr(i)) = "s" & i :'
                     ' Next : Application(True) = "t" : Application(Null) = "null" %>'
                     '<%= Application(10) %>|<%= Application("10") %>|<%= Application(9) %>|'
                     '<%= Application("9") %>|<%= Application(True) %>|<%= Application(Null) %>',
        "no_args.arb": "<% x = Application() %>x",
        # Objects belong to the page's engine and thread: Application refuses them.
        "obj_class.arb": '<% Class C : End Class : Application("o") = New C %>x',
        "obj_set.arb": '<% Class C : End Class : Set Application("o") = New C %>x',
        "obj_proc.arb": '<%\nSub g\nEnd Sub\nApplication("o") = GetRef("g")\n%>x',
        "obj_page.arb": '<% Application("o") = Response %>x',
        "obj_array.arb": '<% Application("o") = Array(1, Request) %>x',
        "obj_key.arb": "<% Application(Response) = 1 %>x",
        "obj_read.arb": '<%= TypeName(Application("o")) %>',
        "array.arb": '<% Application("a") = Array(1, "b") %><%= Application("a")(1) %>',
        "members.arb": '<% x = Request.BinaryRead(1) %>x',
        "session.arb": "<% x = Session.LCID %>x",
        "server.arb": '<% x = Server.Transfer("/") %>x',
        "lock.arb": "<% Application.StaticObjects %>x",
    }

    def test_values_live_across_requests(self):
        self.assertReplies([
            ("/set.arb", page("set")),
            ("/get.arb", page("42|one|one|Empty")),   # 100 and 100.0 are one key, "100" another
            ("/contents.arb", page("41|v")),
            ("/count.arb", page("1/Empty")),
            ("/count.arb", page("0/Empty")),
        ])

    def test_keys_of_different_kinds(self):
        self.assertEqual(page("10|s10|9|s9|t|null"), get("/mixed.arb"))
        self.assertEqual(page("10|s10|9|s9|t|null"), get("/mixed.arb"))

    def test_objects_are_refused(self):
        self.assertReplies([(t, SERVER_ERROR) for t in [
            "/obj_class.arb", "/obj_set.arb", "/obj_proc.arb", "/obj_page.arb",
            "/obj_array.arb", "/obj_key.arb", "/no_args.arb"]])
        self.assertEqual(page("Empty"), get("/obj_read.arb"))
        self.assertEqual(page("b"), get("/array.arb"))

    def test_members_that_do_not_exist(self):
        self.assertReplies([(t, SERVER_ERROR) for t in [
            "/members.arb", "/session.arb", "/server.arb", "/lock.arb"]])
        self.assertIsNotNone(self.server.wait_output(
            "out", rb"###GetIDsOfNames: Implement here 'ARBOR' line \d+\. \(BinaryRead\)\n"))


class PrintPages(ServerCase):
    FILES = {
        "lines.pip": 'print "a"\nprint 1, 2\n? "q"\nprint\n',
        "semi.pip": 'print "a";\nprint "b", ;\nprint "c"\nprint "d"\n',
        "deco.pip": 'print RED("r"), SMALL(1), CENTER(2.5)\nprint IMG("p.png")\n'
                    'print LINK("http://x/")("home")\nprint LINK("/a")(RED("c"))\n',
        "forever.pip": 'print "start"\nDo While True\nLoop\n',
        "library.pip": 'x = Len("abc")\n',
        "link_num.pip": "print LINK(1)\n",
        "img_obj.pip": 'print IMG(RED("x"))\n',
        "link_bare.pip": 'x = LINK("u")()\n',
        "red_bare.pip": "print RED()\n",
    }

    def test_print_and_decorations(self):
        self.assertReplies([
            ("/lines.pip", pip("a\r\n12\r\nq\r\n\r\n")),
            ("/semi.pip", pip("abc\r\nd\r\n")),
            ("/deco.pip", pip("<span style='color:red; '>r</span>"
                              "<span style='font-size:xx-small; '>1</span>"
                              "<pre style='text-align:center; '>2.5</pre>\r\n"
                              "<img src='p.png'>\r\n"
                              "<a href='http://x/'>home</a>\r\n"
                              "<a href='/a'><span style='color:red; '>c</span></a>\r\n")),
            ("/forever.pip", pip("start\r\n[!Script Timeout]")),
            ("/library.pip", SERVER_ERROR),
        ])

    def test_decorations_without_their_argument_fail(self):
        self.assertReplies([(t, SERVER_ERROR) for t in [
            "/link_num.pip", "/img_obj.pip", "/link_bare.pip", "/red_bare.pip"]])
        self.assertEqual(pip("a\r\n12\r\nq\r\n\r\n"), get("/lines.pip"), "still serving")


class WebSocketScripts(ServerCase):
    FILES = {
        "echo.vbs": "Sub on_data(msg)\n    Client.Send msg\nEnd Sub\n",
        "counter.vbs": 'Dim n\nn = 0\nSub on_data(msg)\n    n = n + 1\n'
                       '    Client.Send n & ":" & msg\nEnd Sub\n',
        "nodata.vbs": "x = 1\n",
        "fails.vbs": "x = 1 / 0\n",
        "bad_send.vbs": "Sub on_data(msg)\n    Client.Send\nEnd Sub\n",
        "shared.vbs": 'Application("ws") = "from ws"\nClient.Send 7\n'
                      "Sub on_data(msg)\n    Client.Send Application(msg)\nEnd Sub\n",
        "page.arb": '<% Application("page") = "from page" %><%= Application("ws") %>',
    }

    def test_echo(self):
        ws = WebSocket("/echo.vbs")
        try:
            self.assertTrue(ws.accepted, ws.head)
            for payload in ["hi", "héllo ✓ 😀", "x" * 126, "y" * 65535]:
                ws.send(payload)
                self.assertEqual(server_frame(TEXT, payload), ws.frame())
        finally:
            ws.finish()

    def test_program_variables_live_per_connection(self):
        a, b = WebSocket("/counter.vbs"), WebSocket("/counter.vbs")
        try:
            for i, m in enumerate("abc", 1):
                a.send(m)
                self.assertEqual(server_frame(TEXT, "%d:%s" % (i, m)), a.frame())
            b.send("x")
            self.assertEqual(server_frame(TEXT, "1:x"), b.frame())
        finally:
            a.finish()
            b.finish()

    def test_application_is_shared_with_pages(self):
        ws = WebSocket("/shared.vbs")
        try:
            self.assertEqual(server_frame(TEXT, "7"), ws.frame())
            self.assertEqual(page("from ws"), get("/page.arb"))
            ws.send("page")
            self.assertEqual(server_frame(TEXT, "from page"), ws.frame())
        finally:
            ws.finish()

    def test_connections_that_end(self):
        self.assertEqual(NOT_FOUND, WebSocket("/missing.vbs").head)
        self.assertEqual(NOT_FOUND, WebSocket("/" + "z" * 300).head)   # path would not fit
        for target in ["/nodata.vbs", "/bad_send.vbs"]:
            with self.subTest(target=target):
                ws = WebSocket(target)
                self.assertTrue(ws.accepted)
                ws.send("anyone?")
                self.assertTrue(ws.closed())
        ws = WebSocket("/fails.vbs")             # main program fails after the 101
        self.assertTrue(ws.accepted)
        self.assertTrue(ws.closed())
        self.assertEqual(NOT_FOUND, WebSocket("/..").head)   # the bare root is no script
        ws = WebSocket("/echo.vbs")
        ws.send(b"\x03\xe8", CLOSE)
        self.assertEqual(server_frame(CLOSE, b"\x03\xe8"), ws.frame())   # the status comes back
        self.assertTrue(ws.closed())
        self.assertIsNotNone(self.server.wait_output("out", rb"on_ws_close\n"))


class Broadcast(ServerCase):
    FILES = {
        "chat.vbs": 'Client.Broadcast "joined"\nSub on_data(msg)\n    n = Client.Broadcast(msg)\n'
                    '    Client.Send "reached " & n\nEnd Sub\n',
        "relay.vbs": 'Client.Broadcast "joined"\nSub on_data(msg)\n    Client.Broadcast msg\nEnd Sub\n',
        "echo.vbs": "Sub on_data(msg)\n    Client.Send msg\nEnd Sub\n",
        "bye.vbs": 'Class Farewell\n    Sub Class_Terminate()\n        Client.Send "never"\n'
                   '        Client.Broadcast "left"\n    End Sub\nEnd Class\nDim keeper\n'
                   'Set keeper = New Farewell\nClient.Broadcast "joined"\n'
                   'Sub on_data(msg)\n    Client.Broadcast msg\nEnd Sub\n',
    }

    def frames(self, ws, *texts):
        for text in texts:
            self.assertEqual(server_frame(TEXT, text), ws.frame())

    def test_every_open_connection_of_the_script_and_no_other(self):
        a = WebSocket("/chat.vbs")
        self.frames(a, "joined")                 # its own main program reaches it too
        b = WebSocket("/chat.vbs")
        self.frames(a, "joined")
        self.frames(b, "joined")
        c = WebSocket("/chat.vbs?room=2")        # the same script
        self.frames(a, "joined")
        self.frames(b, "joined")
        self.frames(c, "joined")
        other = WebSocket("/echo.vbs")
        gone = WebSocket("/chat.vbs")
        for ws in (a, b, c, gone):
            self.frames(ws, "joined")
        try:
            a.send("hi ✓")
            self.frames(a, "hi ✓", "reached 4")
            self.frames(b, "hi ✓")
            self.frames(c, "hi ✓")
            other.send("ping")
            self.frames(other, "ping")           # nothing of the chat came first
            b.finish()                           # closed: its unit is gone
            gone.close()                         # reset: skipped whether or not it is seen yet
            c.send("again")
            self.frames(c, "again", "reached 2")
            self.frames(a, "again")
        finally:
            for ws in (a, c, other):
                ws.finish()

    def test_a_connection_that_ends_reaches_only_the_others(self):
        # A connection joins its script's list once its main program has
        # run, after the 101: each announces itself so the test knows.
        x = WebSocket("/bye.vbs")
        self.frames(x, "joined")
        y = WebSocket("/bye.vbs")
        self.frames(x, "joined")
        self.frames(y, "joined")
        try:
            x.send("hello")
            self.frames(x, "hello")
            self.frames(y, "hello")
            x.send(b"", CLOSE)
            # The close comes back and nothing after it: its Class_Terminate
            # neither sends to it nor broadcasts to it.
            self.assertEqual(server_frame(CLOSE), x.buf + harness.read_to_end(x.s))
            self.frames(y, "left")
            y.send("still here")
            self.frames(y, "still here")
        finally:
            x.close()
            y.finish()

    def test_broadcasts_from_many_threads_arrive_whole_and_in_order(self):
        senders, count = 6, 40
        # Each connection joins the script's list only after its 101 and its
        # main program: wait for every one's announcement before sending.
        clients = []
        try:
            for _ in range(senders):
                clients.append(WebSocket("/relay.vbs"))
                for ws in clients:
                    self.frames(ws, "joined")
            def send_all(i):
                for k in range(count):
                    clients[i].send("%d:%d:" % (i, k) + "x" * (k * 37 % 300))
            threads = [threading.Thread(target=send_all, args=(i,)) for i in range(senders)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            for ws in clients:
                seen = [[] for _ in range(senders)]
                for _ in range(senders * count):
                    f = ws.frame()
                    self.assertEqual(0x81, f[0])
                    i, k, pad = f[2 if f[1] < 126 else 4:].decode().split(":")
                    self.assertEqual("x" * (int(k) * 37 % 300), pad)
                    seen[int(i)].append(int(k))
                self.assertEqual([list(range(count))] * senders, seen)
        finally:
            for ws in clients:
                ws.finish()


# A host program that loads the module but offers no library factory: the
# module is driven through its exported factory from a Python process.
NO_LIBRARY_HOST = r'''
import ctypes, sys
lib = ctypes.CDLL(sys.argv[1])
ppv = ctypes.c_void_p()
null = (ctypes.c_ubyte * 16)()
assert lib.DllGetClassObject(null, null, ctypes.byref(ppv)) == 0
def slot(obj, i, *types):
    vtbl = ctypes.cast(obj, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p)))[0]
    return ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, *types)(vtbl[i])
obj = ctypes.c_void_p()
slot(ppv, 3, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p)(ppv, None, null, ctypes.byref(obj))
vp = ctypes.c_void_p
invoke = slot(obj, 6, ctypes.c_int32, vp, ctypes.c_uint32, ctypes.c_uint16, vp, vp, vp, vp)
class VARIANT(ctypes.Structure):
    _fields_ = [("vt", ctypes.c_uint16), ("reserved", ctypes.c_uint16 * 3), ("value", ctypes.c_longlong)]
class DISPPARAMS(ctypes.Structure):
    _fields_ = [("args", ctypes.POINTER(VARIANT)), ("named", ctypes.POINTER(ctypes.c_int32)),
                ("count", ctypes.c_uint32), ("named_count", ctypes.c_uint32)]
# Port = 0 (a property put of member 1 with a VT_I4 zero), then the call.
port = VARIANT(3, (0, 0, 0), 0)
put = ctypes.c_int32(-3)
params = DISPPARAMS(ctypes.pointer(port), ctypes.pointer(put), 1, 1)
assert invoke(obj, 1, null, 0, 4, ctypes.cast(ctypes.byref(params), vp), None, None, None) == 0
invoke(obj, 0, null, 0, 1, None, None, None, None)
'''


def sanitizer_preload(module):
    """A module built with a sanitizer loads into a Python host only when the
    sanitizer's runtime is loaded first; the environment that does that."""
    with open(module, "rb") as f:
        data = f.read()
    for runtime in (b"libasan.so", b"libtsan.so"):
        at = data.find(runtime)
        if at >= 0:
            name = data[at:data.index(b"\0", at)].decode()
            # The leaks reported at exit would be the Python host's own.
            return {"LD_PRELOAD": name, "ASAN_OPTIONS": "detect_leaks=0"}
    return {}


class NoLibrary(unittest.TestCase):
    FILES = {"page.arb": "A<%= 1 %>", "echo.vbs": "Sub on_data(m)\nClient.Send m\nEnd Sub\n",
             "hello.txt": b"hello\n", "p.pip": 'print "p"\n'}

    def test_pages_without_the_host_library(self):
        module = os.path.join(os.path.abspath(os.environ.get("WISP_BIN", "")), "ARBOR.so")
        server = Server(self.FILES, command=[sys.executable, "-c", NO_LIBRARY_HOST, module])
        preload = sanitizer_preload(module)
        server.extra_env = lambda: preload
        server.start()
        try:
            self.assertEqual(BARE_SERVER_ERROR, get("/page.arb"))
            self.assertEqual(NOT_FOUND, WebSocket("/echo.vbs").head)
            self.assertEqual(served(b"hello\n"), get("/hello.txt"))
            self.assertEqual(pip("p\r\n"), get("/p.pip"))   # print pages need no library
        finally:
            self.assertEqual(0, server.stop())


if __name__ == "__main__":
    unittest.main(verbosity=2)
