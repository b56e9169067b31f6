"""Server tests of what a script page reads of its request and how it shapes
its reply: Request, Response, Server, Session and Application.Lock.

    python3 request_test.py [ClassName ...]     (WISP_BIN names build/bin)
"""
import re
import threading
import time
import unittest

import harness
from harness import (BOM, NOT_FOUND, SERVER_ERROR, TEXT, ServerCase, WebSocket, exchange, get, html_ok,
                     page, server_frame)


def post(target, body, content_type="application/x-www-form-urlencoded", extra=""):
    body = body.encode() if isinstance(body, str) else body
    return exchange(("POST %s HTTP/1.0\r\nContent-Type: %s\r\nContent-Length: %d\r\n%s\r\n"
                     % (target, content_type, len(body), extra)).encode() + body)


def split(reply):
    """(status line, [header lines], body) of a reply."""
    head, _, body = reply.partition(b"\r\n\r\n")
    lines = head.decode("utf-8").split("\r\n")
    return lines[0], lines[1:], body


class RequestData(ServerCase):
    FILES = {
        "q.arb": '<%= Request.QueryString("a") %>|<%= Request.QueryString("a").Count %>'
                 '|<%= Request.QueryString("A")(2) %>|<%= Request.QueryString("none").Count %>'
                 '|<%= IsEmpty(Request.QueryString("none").Item) %>',
        "raw.arb": "<%= Request.QueryString %>|<%= Request.Form %>|<%= Request.TotalBytes %>",
        "names.arb": "<% For Each k In Request.QueryString %><%= k %>,<% Next %>"
                     "|<% For Each k In Request.Form %><%= k %>,<% Next %>"
                     "|<% For Each v In Request.QueryString(\"a\") %><%= v %>;<% Next %>"
                     "|<%= Request.QueryString.Count %>|<%= Request.QueryString.Key(2) %>",
        "form_names.arb": "<% For Each k In Request.Form %><%= k %>,<% Next %>|<%= Request.Form.Count %>",
        "form.arb": '<%= Request.Form("name") %>|<%= Request.Form("x").Count %>|<%= Request.Form("x")(2) %>',
        "cookies.arb": '<%= Request.Cookies("a") %>|<%= Request.Cookies("b") %>'
                       '|<%= Request.Cookies %>|<%= Request.Cookies.Count %>',
        "vars.arb": "<% For Each n In Array(\"REQUEST_METHOD\", \"QUERY_STRING\", \"SCRIPT_NAME\","
                    " \"PATH_INFO\", \"REMOTE_ADDR\", \"SERVER_NAME\", \"SERVER_PROTOCOL\","
                    " \"CONTENT_TYPE\", \"CONTENT_LENGTH\", \"HTTP_X_TEST\", \"HTTP_USER_AGENT\") %>"
                    "<%= n %>=<%= Request.ServerVariables(n) %>;<% Next %>",
        "ports.arb": '<%= Request.ServerVariables("SERVER_PORT") %>|<%= CLng(Request.ServerVariables("REMOTE_PORT").Item) > 0 %>',
        "any.arb": '<%= Request("k") %>',
        "var.arb": '<%= Request("http_x_k") %>',
        "sub/index.arb": '<%= Request.ServerVariables("SCRIPT_NAME") %>',
        "keep.arb": '<% Session("name") = Request.Form("name") : Application("q") = Request("q") %>'
                    '<%= TypeName(Session("name")) %>:<%= Session("name") %>|<%= Application("q") %>',
        "bad_index.arb": '<%= Request.QueryString("a")(3) %>',
    }

    def test_query_string_values(self):
        self.assertReplies([
            ("/q.arb?a=1&b=2&A=3", page("1, 3|2|3|0|-1")),
            ("/q.arb?a=x+y%20z%2B&a=", page("x y z+, |2||0|-1")),
            ("/q.arb?a=%C3%A9t%C3%A9&a=%E9", page("été, \ufffd|2|\ufffd|0|-1")),
            ("/q.arb?a=1&a=2#x&a=3", page("1, 2|2|2|0|-1")),   # the fragment is no part of it
        ])
        self.assertEqual(SERVER_ERROR, get("/bad_index.arb?a=1&a=2"))

    def test_raw_text_and_names(self):
        self.assertReplies([
            ("/raw.arb?x=1&y=%41", page("x=1&y=%41||0")),
            ("/raw.arb", page("||0")),
            ("/names.arb?a=1&b=2&a=3&C", page("a,b,C,||1;3;|3|b")),
        ])

    def test_form_bodies(self):
        for body, content_type, want in [
            ("name=J%C3%BCrg+M&x=1&x=2", "application/x-www-form-urlencoded", "Jürg M|2|2"),
            ("name=a&x=1&x=2", "application/x-www-form-urlencoded; charset=UTF-8", "a|2|2"),
            ("name=a&x=1", "text/plain", ""),    # only an urlencoded body is a form
        ]:
            with self.subTest(content_type=content_type):
                got = post("/form.arb", body, content_type)
                if want:
                    self.assertEqual(page(want), got)
                else:
                    self.assertEqual(SERVER_ERROR, got)   # x(2) of no values is out of range
        self.assertEqual(page("||0"), post("/raw.arb", ""))
        self.assertEqual(page("|a=1&b=%20|9"), post("/raw.arb", "a=1&b=%20"))
        self.assertEqual(page("a,b,|2"), post("/form_names.arb", "a=1&b=2&A=3"))

    def test_bodies_the_server_refuses(self):
        big = b"x" * (1024 * 1024 + 1)
        for request, status in [
            (b"POST /raw.arb HTTP/1.0\r\nContent-Length: 1048577\r\n\r\n" + big, b"413 Payload Too Large"),
            (b"POST /raw.arb HTTP/1.0\r\nContent-Length: 99999999999999999999\r\n\r\n", b"413 Payload Too Large"),
            (b"POST /raw.arb HTTP/1.0\r\nContent-Length: 12x\r\n\r\n", b"400 Bad Request"),
            (b"POST /raw.arb HTTP/1.0\r\nContent-Length: -1\r\n\r\n", b"400 Bad Request"),
            (b"POST /raw.arb HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", b"411 Length Required"),
        ]:
            with self.subTest(request=request[:60]):
                self.assertEqual(b"HTTP/1.0 " + status + b"\r\ncontent-length: 0\r\n\r\n", exchange(request))
        # The largest body taken.
        body = b"k=" + b"v" * (1024 * 1024 - 2)
        self.assertEqual(page("|%s|%d" % (body.decode(), len(body))), post("/raw.arb", body, "text/plain"))

    def test_cookies(self):
        got = exchange("GET /cookies.arb HTTP/1.0\r\nCookie: a=1; b=%C3%A9+x\r\nCookie: a=2\r\n\r\n")
        self.assertEqual(page("1, 2|é+x|a=1; b=%C3%A9+x; a=2|2"), got)
        self.assertEqual(page("|||0"), get("/cookies.arb"))

    def test_server_variables(self):
        got = exchange("POST /vars.arb?x=1&y HTTP/1.1\r\nHost: example.test:99\r\nX-Test: yes\r\n"
                       "X-Test: again\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nhi")
        self.assertEqual(page(
            "REQUEST_METHOD=POST;QUERY_STRING=x=1&y;SCRIPT_NAME=/vars.arb;PATH_INFO=/vars.arb;"
            "REMOTE_ADDR=127.0.0.1;SERVER_NAME=example.test;SERVER_PROTOCOL=HTTP/1.1;"
            "CONTENT_TYPE=text/plain;CONTENT_LENGTH=2;HTTP_X_TEST=yes, again;HTTP_USER_AGENT=;"), got)
        got = get("/vars.arb")
        self.assertIn(b"SERVER_NAME=127.0.0.1;", got)      # no Host: the address reached
        self.assertEqual(page("%d|-1" % harness.PORT), get("/ports.arb"))
        self.assertEqual(page("/sub/index.arb"), get("/sub/"))

    def test_request_looks_through_every_collection(self):
        self.assertReplies([
            ("/any.arb?k=q", page("q")),
            ("/any.arb", page("")),
        ])
        self.assertEqual(page("f"), post("/any.arb", "k=f"))
        self.assertEqual(page("q"), post("/any.arb?k=q", "k=f"))      # the query string first
        self.assertEqual(page("c"), exchange("GET /any.arb HTTP/1.0\r\nCookie: k=c\r\n\r\n"))
        self.assertEqual(page("c"), exchange("POST /any.arb HTTP/1.0\r\nCookie: k=c\r\n"
                                             "Content-Length: 3\r\n\r\nk=f"))   # not a form
        # Server variables come last.
        self.assertEqual(page("v"), exchange("GET /var.arb HTTP/1.0\r\nX-K: v\r\n\r\n"))
        self.assertEqual(page("q"), exchange("GET /var.arb?HTTP_X_K=q HTTP/1.0\r\nX-K: v\r\n\r\n"))

    def test_request_values_are_kept_as_text(self):
        got = post("/keep.arb?q=query", "name=Ann")
        self.assertRegex(got, re.escape(BOM) + rb"String:Ann\|query$")


class ResponseControl(ServerCase):
    FILES = {
        "type.arb": '<% Response.ContentType = "application/json" : Response.Charset = "utf-8" %>{"a":1}',
        "plain.arb": '<% Response.ContentType = "text/plain" %><%= Response.ContentType %>',
        "status.arb": '<% Response.Status = "404 Not Found" %>gone',
        "header.arb": '<% Response.AddHeader "X-One", "1" : Response.AddHeader "Cache-Control", "no-store" %>h',
        "redirect.arb": '<% Response.Write "lost" : Response.Redirect "/next.arb?x=1" : Response.Write "never" %>',
        "redirect_sub.arb": '<%\nSub go\n  Response.Redirect "/x"\nEnd Sub\nOn Error Resume Next\ngo\n'
                            'Response.Write "after"\n%>',
        "end.arb": 'a<% Response.End %>b',
        "end_sub.arb": '<%\nSub stop\n  Response.Write "in"\n  Response.End\nEnd Sub\nstop\n%>out',
        "clear.arb": 'a<% Response.Clear %>b',
        "cookie.arb": '<% Response.Cookies("plain") = "v 1;%" '
                      ': Response.Cookies("full") = "x" '
                      ': Response.Cookies("full").Path = "/app" '
                      ': Response.Cookies("full").Domain = "example.test" '
                      ': Response.Cookies("full").Expires = DateSerial(2030, 1, 2) + TimeSerial(3, 4, 5) '
                      ': Response.Cookies("full").Secure = True '
                      ': Response.Cookies("full").HttpOnly = True '
                      ': Response.Cookies("full").SameSite = "strict" %>'
                      '<%= Response.Cookies("plain") %>',
        "head.arb": "body text",
        "head.pip": 'print "printed"\n',
        "bad_header_cr.arb": '<% Response.AddHeader "X-A", "1" & vbCr & "Set-Cookie: a=b" %>x',
        "bad_header_lf.arb": '<% Response.AddHeader "X-A" & vbLf & "Y", "1" %>x',
        "bad_header_name.arb": '<% Response.AddHeader "X A", "1" %>x',
        "bad_length.arb": '<% Response.AddHeader "Content-Length", "1" %>x',
        "bad_status.arb": '<% Response.Status = "200 OK" & vbCrLf & "X: 1" %>x',
        "bad_status_code.arb": '<% Response.Status = "OK" %>x',
        "bad_type.arb": '<% Response.ContentType = "text/html" & vbLf & "X: 1" %>x',
        "bad_redirect.arb": '<% Response.Redirect "/a" & vbCrLf & "X: 1" %>x',
        "bad_cookie_name.arb": '<% Response.Cookies("a;b") = "1" %>x',
        "bad_cookie_path.arb": '<% Response.Cookies("a").Path = "/; Secure" %>x',
        "bad_samesite.arb": '<% Response.Cookies("a").SameSite = "sometimes" %>x',
        "bad_charset.arb": '<% Response.Charset = "utf-8" & vbCr %>x',
    }

    def test_content_type_and_charset(self):
        self.assertEqual(b"HTTP/1.0 200 OK\r\ncontent-type: application/json; charset=utf-8\r\n"
                         b"content-length: 7\r\n\r\n{\"a\":1}", get("/type.arb"))
        self.assertEqual(b"HTTP/1.0 200 OK\r\ncontent-type: text/plain\r\ncontent-length: 10\r\n\r\n"
                         b"text/plain", get("/plain.arb"))

    def test_status_and_headers(self):
        self.assertEqual(b"HTTP/1.0 404 Not Found\r\ncontent-type: text/html\r\ncontent-length: 7\r\n\r\n"
                         + BOM + b"gone", get("/status.arb"))
        self.assertEqual(html_ok(BOM + b"h", b"X-One: 1\r\nCache-Control: no-store\r\n"), get("/header.arb"))

    def test_redirect_and_end(self):
        self.assertEqual(b"HTTP/1.0 302 Found\r\ncontent-type: text/html\r\ncontent-length: 0\r\n"
                         b"location: /next.arb?x=1\r\n\r\n", get("/redirect.arb"))
        status, headers, body = split(get("/redirect_sub.arb"))
        self.assertEqual(("HTTP/1.0 302 Found", b""), (status, body))   # no handler sees the end
        self.assertIn("location: /x", headers)
        self.assertReplies([
            ("/end.arb", page("a")),
            ("/end_sub.arb", page("in")),
            ("/clear.arb", page("b")),
        ])

    def test_cookies(self):
        status, headers, body = split(get("/cookie.arb"))
        self.assertEqual(BOM + b"v 1;%", body)
        self.assertEqual([
            "set-cookie: plain=v%201%3B%25",
            "set-cookie: full=x; Expires=%s; Path=/app; Domain=example.test; Secure; HttpOnly; SameSite=Strict"
            % self.expires,
        ], [h for h in headers if h.startswith("set-cookie")])

    @property
    def expires(self):
        # 2 January 2030, 03:04:05 local time, in GMT as the server's zone
        # (the test's) puts it.
        t = time.mktime((2030, 1, 2, 3, 4, 5, 0, 0, -1))
        return time.strftime("%a, %d %b %Y %H:%M:%S GMT", time.gmtime(t))

    def test_head_answers_the_head_alone(self):
        for target in ["/head.arb", "/head.pip"]:
            with self.subTest(target=target):
                whole = get(target)
                head = exchange("HEAD %s HTTP/1.0\r\n\r\n" % target)
                self.assertEqual(whole.partition(b"\r\n\r\n")[0] + b"\r\n\r\n", head)
                self.assertIn(b"content-length: %d\r\n" % len(whole.partition(b"\r\n\r\n")[2]), head)

    def test_no_header_can_be_injected(self):
        self.assertReplies([(t, SERVER_ERROR) for t in [
            "/bad_header_cr.arb", "/bad_header_lf.arb", "/bad_header_name.arb", "/bad_length.arb",
            "/bad_status.arb", "/bad_status_code.arb", "/bad_type.arb", "/bad_redirect.arb",
            "/bad_cookie_name.arb", "/bad_cookie_path.arb", "/bad_samesite.arb", "/bad_charset.arb",
        ]])
        self.assertIsNotNone(self.server.wait_output("err", rb"A header may not hold a line break"))

    def test_every_reply_has_its_length(self):
        for reply in [get("/missing.txt"), get("/end.arb"), get("/bad_header_cr.arb"),
                      exchange("GARBAGE\r\n\r\n")]:
            with self.subTest(reply=reply[:40]):
                head, _, body = reply.partition(b"\r\n\r\n")
                m = re.search(rb"\r\ncontent-length: (\d+)\r", head + b"\r")
                self.assertIsNotNone(m, reply)
                self.assertEqual(int(m.group(1)), len(body))
        self.assertEqual(NOT_FOUND, get("/missing.txt"))


class ServerMembers(ServerCase):
    FILES = {
        "enc.arb": '<%= Server.HTMLEncode("<a href=""x"">&\'") %>|<%= Server.HTMLEncode(Null) %>'
                   '|<%= Server.URLEncode("a b&c=d/é~_.-") %>|<%= Server.URLEncode(12) %>',
        "map.arb": '<%= Server.MapPath("/") %>|<%= Server.MapPath("/a/b.txt") %>|<%= Server.MapPath("c.txt") %>'
                   '|<%= Server.MapPath("/a/../d") %>|<%= Server.MapPath("x\\y") %>',
        "sub/map.arb": '<%= Server.MapPath("c.txt") %>|<%= Server.MapPath("../c.txt") %>|<%= Server.MapPath(".") %>',
        "map_out.arb": '<%= Server.MapPath("/../etc/passwd") %>',
        "sub/map_out.arb": '<%= Server.MapPath("../../x") %>',
        "timeout.arb": '<%= Server.ScriptTimeout %>|<% Server.ScriptTimeout = 1 %><%= Server.ScriptTimeout %>',
        "slow.arb": '<% Server.ScriptTimeout = 1 : Do : Loop %>',
        "bad_timeout.arb": '<% Server.ScriptTimeout = 0 %>x',
        "create.arb": '<% Set d = Server.CreateObject("Wisp.Dictionary") : d("k") = 5 %><%= d("k") %>',
        "create_bad.arb": '<% Set d = Server.CreateObject("No.Such.Thing") %>x',
    }

    def test_encoding(self):
        self.assertEqual(page("&lt;a href=&quot;x&quot;&gt;&amp;&#39;||a+b%26c%3Dd%2F%C3%A9~_.-|12"),
                         get("/enc.arb"))

    def test_map_path_stays_inside_the_site(self):
        root = self.server.dir.name + "/wwwroot"
        self.assertReplies([
            ("/map.arb", page("%s|%s/a/b.txt|%s/c.txt|%s/d|%s/x/y" % ((root,) * 5))),
            ("/sub/map.arb", page("%s/sub/c.txt|%s/c.txt|%s/sub" % ((root,) * 3))),
            ("/map_out.arb", SERVER_ERROR),
            ("/sub/map_out.arb", SERVER_ERROR),
        ])

    def test_script_timeout(self):
        self.assertEqual(page("90|1"), get("/timeout.arb"))
        self.assertEqual(SERVER_ERROR, get("/slow.arb"))
        self.assertIsNotNone(self.server.wait_output("err", rb"Timeout in line:1 of \S*slow\.arb"))
        self.assertEqual(SERVER_ERROR, get("/bad_timeout.arb"))

    def test_create_object(self):
        self.assertEqual(page("5"), get("/create.arb"))
        self.assertEqual(SERVER_ERROR, get("/create_bad.arb"))


class Sessions(ServerCase):
    FILES = {
        "count.arb": '<% Session("n") = Session("n") + 1 %><%= Session("n") %>|<%= Session.Contents.Count %>',
        "id.arb": "<%= Session.SessionID %>|<%= Session.Timeout %>",
        "none.arb": "no session",
        "abandon.arb": '<% Session("n") = 7 : Session.Abandon %><%= Session("n") %>',
        "timeout.arb": "<% Session.Timeout = 1 %><%= Session.Timeout %>",
        "bad_timeout.arb": "<% Session.Timeout = 0 %>x",
        "object.arb": "<% Session(\"o\") = Response %>x",
        "app_count.arb": '<% Application.Lock : Application("c") = Application("c") + 1 : '
                         'Application.Unlock %><%= Application("c") %>',
        "app_hold.arb": '<% Application.Lock : Application.Lock : Application.Unlock %>held',
        "app_fail.arb": "<% Application.Lock : x = 1 / 0 %>x",
        "lock.vbs": 'Application.Lock\nSub on_data(m)\n    Application.Lock\n    Client.Send m\nEnd Sub\n',
    }

    def visit(self, target, cookie=None):
        extra = "Cookie: arbor_session=%s\r\n" % cookie if cookie else ""
        return split(exchange("GET %s HTTP/1.0\r\n%s\r\n" % (target, extra)))

    def cookie(self, headers):
        for h in headers:
            m = re.match(r"set-cookie: arbor_session=([0-9a-f]{32}); Path=/; HttpOnly; SameSite=Lax$", h)
            if m:
                return m.group(1)
        return None

    def test_a_visitor_keeps_its_values(self):
        _, headers, body = self.visit("/count.arb")
        sid = self.cookie(headers)
        self.assertIsNotNone(sid, headers)
        self.assertEqual(BOM + b"1|1", body)
        _, headers, body = self.visit("/count.arb", sid)
        self.assertEqual((BOM + b"2|1", None), (body, self.cookie(headers)))   # no new cookie
        _, headers, body = self.visit("/count.arb")                           # another visitor
        other = self.cookie(headers)
        self.assertEqual(BOM + b"1|1", body)
        self.assertNotEqual(sid, other)
        _, _, body = self.visit("/id.arb", sid)
        self.assertEqual(BOM + sid.encode() + b"|20", body)

    def test_ids_are_random_and_only_the_servers_own_are_taken(self):
        ids = set()
        for _ in range(20):
            _, headers, body = self.visit("/id.arb")
            ids.add(self.cookie(headers))
        self.assertEqual(20, len(ids))
        made_up = "0123456789abcdef0123456789abcdef"
        _, headers, body = self.visit("/id.arb", made_up)
        self.assertNotEqual(made_up, self.cookie(headers))
        self.assertNotIn(made_up.encode(), body)

    def test_pages_that_do_not_use_it_set_no_cookie(self):
        _, headers, _ = self.visit("/none.arb")
        self.assertEqual([], [h for h in headers if h.startswith("set-cookie")])

    def test_abandon(self):
        _, headers, body = self.visit("/count.arb")
        sid = self.cookie(headers)
        _, _, body = self.visit("/abandon.arb", sid)
        self.assertEqual(BOM + b"7", body)                 # readable until the page ends
        _, headers, body = self.visit("/count.arb", sid)
        self.assertEqual(BOM + b"1|1", body)               # a new session
        self.assertNotEqual(sid, self.cookie(headers))

    def test_timeout(self):
        _, headers, body = self.visit("/timeout.arb")
        self.assertEqual(BOM + b"1", body)
        self.assertEqual(SERVER_ERROR, get("/bad_timeout.arb"))
        self.assertEqual(SERVER_ERROR, get("/object.arb"))

    def test_application_lock_makes_increments_safe(self):
        threads, each = 8, 25
        start = int(get("/app_count.arb").rpartition(BOM)[2])

        def run():
            for _ in range(each):
                get("/app_count.arb")
        workers = [threading.Thread(target=run) for _ in range(threads)]
        for w in workers:
            w.start()
        for w in workers:
            w.join()
        self.assertEqual(page(str(start + threads * each + 1)), get("/app_count.arb"))

    def test_a_page_that_ends_lets_the_lock_go(self):
        self.assertEqual(page("held"), get("/app_hold.arb"))
        self.assertEqual(SERVER_ERROR, get("/app_fail.arb"))
        self.assertRegex(get("/app_count.arb"), rb"\d+$")   # not waiting for either page
        ws = WebSocket("/lock.vbs")
        try:
            self.assertTrue(ws.accepted)
            self.assertRegex(get("/app_count.arb"), rb"\d+$")   # nor for a WebSocket script's run
            ws.send("m")
            self.assertEqual(server_frame(TEXT, "m"), ws.frame())
            self.assertRegex(get("/app_count.arb"), rb"\d+$")   # nor for its on_data
        finally:
            ws.finish()


class SessionCap(ServerCase):
    """A server that keeps at most three sessions (ARBOR_MAX_SESSIONS)."""
    FILES = {"count.arb": Sessions.FILES["count.arb"]}

    @classmethod
    def setUpClass(cls):
        cls.server = harness.Server(cls.FILES)
        cls.server.extra_env = lambda: {"ARBOR_MAX_SESSIONS": "3"}
        cls.server.start()

    visit, cookie = Sessions.visit, Sessions.cookie

    def test_the_session_idle_longest_gives_way(self):
        ids = []
        for _ in range(3):
            _, headers, _ = self.visit("/count.arb")
            ids.append(self.cookie(headers))
        _, _, body = self.visit("/count.arb", ids[0])          # the first is used again
        self.assertEqual(BOM + b"2|1", body)
        _, headers, _ = self.visit("/count.arb")               # a fourth: the second goes
        self.assertIsNotNone(self.cookie(headers))
        for sid, want in [(ids[0], b"3|1"), (ids[2], b"2|1"), (ids[1], b"1|1")]:
            with self.subTest(sid=sid):
                _, _, body = self.visit("/count.arb", sid)
                self.assertEqual(BOM + want, body)


if __name__ == "__main__":
    unittest.main(verbosity=2)
