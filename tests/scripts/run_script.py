#!/usr/bin/env python3
"""Runs .vbs scripts through wisp and checks them against the expectations
written in their own comments:

    ' expect: 14                 one line of standard output, in order
    ' expect error: ![0x...]...  the exact standard-error text (one line each)
    ' expect status: 255         exit status (default 0, or 1 with an error)
    ' expect notice: VarAdd ... line of standard output whose file name and
                                 line number are not compared
    ' args: one /name:value      words after the script's path (split as a
                                 shell splits them; several lines add up)
    ' stdin: a line              one line of standard input, in order (none:
                                 standard input is empty)

Usage: run_script.py WISP SCRIPT...   (prints one closing line N passed, N failed)
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

EXPECT = re.compile(r"^\s*'\s*expect( error| status| notice)?:\s?(.*)$")
GIVEN = re.compile(r"^\s*'\s*(args|stdin):\s?(.*)$")
NOTICE = re.compile(r"^(###\S+: Implement here ')[^']*(' line )\d+(\..*)$")


def expectations(path):
    out, err, status = [], [], None
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            m = EXPECT.match(line.rstrip("\n"))
            if not m:
                continue
            kind, text = m.group(1), m.group(2)
            if kind is None:
                out.append(text)
            elif kind == " notice":
                out.append("###" + text)
            elif kind == " error":
                err.append(text)
            else:
                status = int(text)
    if status is None:
        status = 1 if err else 0
    return out, err, status


def given(path):
    """The script's arguments and standard input, from its ' args: and ' stdin: lines."""
    args, stdin = [], []
    # newline="": a CR written at the end of a stdin line reaches the script.
    with open(path, encoding="utf-8", errors="surrogateescape", newline="") as f:
        for line in f:
            m = GIVEN.match(line.rstrip("\n"))
            if m and m.group(1) == "args":
                args += shlex.split(m.group(2))
            elif m:
                stdin.append(m.group(2) + "\n")
    return args, "".join(stdin).encode("utf-8", "surrogateescape")


def normalise(lines):
    return [NOTICE.sub(r"\1*\2*\3", l) for l in lines]


def run(wisp, path):
    out, err, status = expectations(path)
    args, stdin = given(path)
    env = dict(os.environ, LC_ALL="C.UTF-8")
    env.pop("REGISTRY", None)
    with tempfile.TemporaryDirectory() as cwd:
        try:
            p = subprocess.run([wisp, os.path.abspath(path)] + args, cwd=cwd, env=env,
                               input=stdin, capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            return ["timed out after 30 s"]
    got_out = p.stdout.decode("utf-8", "replace").splitlines()
    got_err = p.stderr.decode("utf-8", "replace").splitlines()
    problems = []
    if normalise(got_out) != normalise(out):
        problems.append("stdout:\n  expected %r\n  got      %r" % (out, got_out))
    if got_err != err:
        problems.append("stderr:\n  expected %r\n  got      %r" % (err, got_err))
    if p.returncode != status:
        problems.append("status: expected %d, got %d" % (status, p.returncode))
    return problems


def main():
    wisp, scripts = os.path.abspath(sys.argv[1]), sys.argv[2:]
    passed = failed = 0
    for path in scripts:
        problems = run(wisp, path)
        if problems:
            failed += 1
            print("FAIL %s\n%s" % (path, "\n".join(problems)))
        else:
            passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
