#!/usr/bin/env python3
"""Runs every example of the documentation through wisp and compares what it
prints with what the documentation says it prints.

An example is a fenced block marked `vbscript`, followed (blank lines
between are allowed) by a fenced block marked `output` holding the exact
standard output. An `error` block may follow the output block: the exact
standard-error text; the example must then end with status 1 (0 otherwise).
A `status` block after them holds the exit status instead. Comment lines
`' args: a /b:c` and `' stdin: a line` in the example give its command-line
arguments (split as a shell splits them) and its standard input (one line
each), as in the script tests.
A `vbscript` block without its `output` block is itself a failure, so the
documentation cannot carry an example that is not checked. Notice lines
("###...: Implement here '<file>' line <n>. ...") are compared without their
file name and line number. Fences of any other kind (`text`, `html`, ...)
are not examples.

A page example is a fenced block marked `arb` (a script page, served as
`/page.arb`), then a `request` block (the request's lines; a body after an
empty line, its Content-Length added), then a `reply` block: the reply as
the server sends it, with LF for CR LF and without the byte-order mark of
a page; a line of the reply block ending in "..." matches any line that
starts with what comes before. Every page example of a file is served by
one server (the wisp beside the `arb` module) on a free port; each example
has a page of its own.

Usage: doc_examples.py WISP FILE.md...   (prints one closing line N passed, N failed)
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```\s*([\w-]*)\s*$")
GIVEN = re.compile(r"^\s*'\s*(args|stdin):\s?(.*)$")
NOTICE = re.compile(r"^(###\S+: Implement here ')[^']*(' line )\d+(\..*)$")


def blocks(path):
    """Yields (kind, text, line) for every fenced block of a Markdown file."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        kind, start, body = m.group(1), i + 1, []
        i += 1
        while i < len(lines) and not lines[i].startswith("```"):
            body.append(lines[i])
            i += 1
        yield kind, "\n".join(body) + ("\n" if body else ""), start
        i += 1


def examples(path):
    """Pairs every vbscript block with the output (and error) block after it."""
    found, pending, problems = [], None, []
    for kind, text, line in blocks(path):
        if kind == "vbscript":
            if pending is not None and pending[2] is None:
                problems.append("%s:%d: example without an output block" % (path, pending[1]))
            pending = [text, line, None, None, None]
        elif kind == "output" and pending is not None and pending[2] is None:
            pending[2] = text
            found.append(pending)
        elif kind == "error" and pending is not None and pending[2] is not None and pending[3] is None:
            pending[3] = text
        elif kind == "status" and pending is not None and pending[2] is not None:
            pending[4] = int(text.strip())
        else:
            if pending is not None and pending[2] is None:
                problems.append("%s:%d: example without an output block" % (path, pending[1]))
            pending = None
            continue
    if pending is not None and pending[2] is None:
        problems.append("%s:%d: example without an output block" % (path, pending[1]))
    return found, problems


def normalise(text):
    return [NOTICE.sub(r"\1*\2*\3", l) for l in text.splitlines()]


def given(source):
    """The example's arguments and standard input, from its ' args: and ' stdin: lines."""
    args, stdin = [], []
    for line in source.split("\n"):
        m = GIVEN.match(line)
        if m and m.group(1) == "args":
            args += shlex.split(m.group(2))
        elif m:
            stdin.append(m.group(2) + "\n")
    return args, "".join(stdin).encode("utf-8")


def run(wisp, source):
    args, stdin = given(source)
    env = dict(os.environ, LC_ALL="C.UTF-8")
    env.pop("REGISTRY", None)
    with tempfile.TemporaryDirectory() as cwd:
        script = os.path.join(cwd, "example.vbs")
        with open(script, "w", encoding="utf-8") as f:
            f.write(source)
        try:
            p = subprocess.run([wisp, script] + args, cwd=cwd, env=env, input=stdin,
                               capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            return None
    return p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace"), p.returncode


def page_examples(path):
    """(page, request, reply, line) for every arb block with its request and reply blocks."""
    found, problems, pending = [], [], None
    for kind, text, line in blocks(path):
        if kind == "arb":
            if pending is not None:
                problems.append("%s:%d: page example without its request and reply" % (path, pending[3]))
            pending = [text, None, None, line]
        elif kind == "request" and pending is not None and pending[1] is None:
            pending[1] = text
        elif kind == "reply" and pending is not None and pending[1] is not None:
            pending[2] = text
            found.append(tuple(pending))
            pending = None
        elif pending is not None:
            problems.append("%s:%d: page example without its request and reply" % (path, pending[3]))
            pending = None
    if pending is not None:
        problems.append("%s:%d: page example without its request and reply" % (path, pending[3]))
    return found, problems


def request_bytes(text, target):
    """The request block as bytes: lines end in CR LF, /page.arb names the example's page."""
    head, sep, body = text.rstrip("\n").partition("\n\n")
    lines = [l.replace("/page.arb", target) for l in head.split("\n")]
    body = body.encode("utf-8")
    if sep:
        lines.append("Content-Length: %d" % len(body))
    return ("\r\n".join(lines) + "\r\n\r\n").encode("utf-8") + body


def reply_matches(want, got):
    want_lines, got_lines = want.rstrip("\n").split("\n"), got.rstrip("\n").split("\n")
    if len(want_lines) != len(got_lines):
        return False
    for w, g in zip(want_lines, got_lines):
        if w.endswith("...") and g.startswith(w[:-3]):
            continue
        if w != g:
            return False
    return True


def run_pages(wisp, examples):
    """Serves every page and sends its request; the replies as text, None when the server failed."""
    import re
    import socket
    import threading
    import time
    env = dict(os.environ, LC_ALL="C.UTF-8")
    env.pop("REGISTRY", None)
    replies = []
    with tempfile.TemporaryDirectory() as cwd:
        os.mkdir(os.path.join(cwd, "wwwroot"))
        for i, (page, _, _, _) in enumerate(examples):
            with open(os.path.join(cwd, "wwwroot", "page%d.arb" % i), "w", encoding="utf-8") as f:
                f.write(page)
        with open(os.path.join(cwd, "server.vbs"), "w") as f:
            f.write('Set s = CreateObject("Arbor.Server")\ns.Port = 0\ns()\n')
        p = subprocess.Popen([wisp, "server.vbs"], cwd=cwd, env=env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        out = b""
        port = None
        deadline = time.time() + 30
        while port is None and time.time() < deadline:
            d = p.stdout.read1(4096)
            if not d:
                break
            out += d
            m = re.search(rb"bindto: [0-9.]+:([0-9]+)\.", out)
            if m:
                port = int(m.group(1))
        threading.Thread(target=lambda: p.stdout.read(), daemon=True).start()
        try:
            for i, (_, request, _, _) in enumerate(examples):
                if port is None:
                    replies.append(None)
                    continue
                s = socket.create_connection(("127.0.0.1", port), timeout=30)
                s.sendall(request_bytes(request, "/page%d.arb" % i))
                data = b""
                while True:
                    d = s.recv(65536)
                    if not d:
                        break
                    data += d
                s.close()
                text = data.replace(b"\r\n", b"\n").replace(b"\xef\xbb\xbf", b"", 1)
                replies.append(text.decode("utf-8", "replace").replace("/page%d.arb" % i, "/page.arb"))
        finally:
            p.stdin.close()
            try:
                p.wait(30)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
    return replies


def main():
    wisp, files = os.path.abspath(sys.argv[1]), sys.argv[2:]
    passed = failed = 0
    for path in files:
        found, problems = examples(path)
        for p in problems:
            failed += 1
            print("FAIL " + p)
        for source, line, out, err, want_status in found:
            got = run(wisp, source)
            where = "%s:%d" % (path, line)
            if got is None:
                failed += 1
                print("FAIL %s: timed out\n%s" % (where, source))
                continue
            got_out, got_err, status = got
            if want_status is None:
                want_status = 1 if err else 0
            bad = []
            if normalise(got_out) != normalise(out):
                bad.append("stdout:\n  expected %r\n  got      %r" % (out, got_out))
            if got_err.splitlines() != (err or "").splitlines():
                bad.append("stderr:\n  expected %r\n  got      %r" % (err or "", got_err))
            if status != want_status:
                bad.append("status: expected %d, got %d" % (want_status, status))
            if bad:
                failed += 1
                print("FAIL %s\n%s\n%s" % (where, source, "\n".join(bad)))
            else:
                passed += 1
        pages, problems = page_examples(path)
        for p in problems:
            failed += 1
            print("FAIL " + p)
        if pages:
            for (page, request, want, line), got in zip(pages, run_pages(wisp, pages)):
                where = "%s:%d" % (path, line)
                if got is not None and reply_matches(want, got):
                    passed += 1
                else:
                    failed += 1
                    print("FAIL %s\n%s\n  expected %r\n  got      %r" % (where, page, want, got))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
