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
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
