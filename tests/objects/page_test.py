#!/usr/bin/env python3
"""Script pages create the standard objects by name: the module is activated
on the page server's worker threads, by many pages at the same time, and each
page gets objects of its own.

Usage: page_test.py   (WISP_BIN names the folder of wisp and its modules)
"""
import os
import sys
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server"))
import harness  # noqa: E402

PAGE = """<%
Set d = CreateObject("Wisp.Dictionary")
For i = 1 To 200
  d.Add "k" & i, i
Next
d("k7") = d("k7") * 10
Set fs = CreateObject("Wisp.FileSystem")
Set sh = CreateObject("Wisp.Shell")
Response.Write d.Count & " " & d("k7") & " " & Join(Array(d.Keys()(0), d.Keys()(199)), ",") & " "
Response.Write fs.GetFileName("a\\b.txt") & " " & fs.FolderExists("wwwroot") & " "
Response.Write sh.ExpandEnvironmentStrings("%NO_SUCH_VARIABLE_HERE%")
Set re = New RegExp
re.Pattern = "(\\d+)"
re.Global = True
Response.Write " " & re.Replace("a1b22", "<$1>") & " " & re.Execute("x7 y8")(1).FirstIndex
%>"""
BODY = "200 70 k1,k200 b.txt -1 %NO_SUCH_VARIABLE_HERE% a<1>b<22> 4".encode()


class ObjectsInPages(harness.ServerCase):
    FILES = {"objects.arb": PAGE,
             "missing.arb": '<% Set r = CreateObject("Wisp.Nothing") %>'}

    # The status line and the page's text; the headers are the page server's.
    def assertPage(self, reply):
        self.assertTrue(reply.startswith(b"HTTP/1.0 200 OK\r\n"), reply)
        self.assertEqual(BODY, reply.split(b"\r\n\r\n", 1)[-1].lstrip(b"\xef\xbb\xbf"))

    def test_one_page(self):
        self.assertPage(harness.get("/objects.arb"))

    def test_many_pages_at_once(self):
        replies = [None] * 24

        def fetch(i):
            replies[i] = harness.get("/objects.arb")

        threads = [threading.Thread(target=fetch, args=(i,)) for i in range(len(replies))]
        for t in threads:
            t.start()
        for t in threads:
            t.join(harness.TIMEOUT * 3)
        for i, reply in enumerate(replies):
            with self.subTest(request=i):
                self.assertPage(reply)

    def test_unknown_class_fails_the_page(self):
        reply = harness.get("/missing.arb")
        self.assertTrue(reply.startswith(b"HTTP/1.0 500 "), reply)


if __name__ == "__main__":
    unittest.main()
