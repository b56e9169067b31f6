#!/usr/bin/env python3
"""wisp's command line: options, the script named or read from standard
input, the script's arguments, and what happens when the named script
cannot be read. Each case runs wisp in a fresh folder holding t.vbs (a
script printing its arguments) and the folder sub/.

Usage: command_line_test.py WISP   (prints one closing line N passed, N failed)
"""
import os
import pty
import re
import subprocess
import sys
import tempfile

SCRIPT = 'WScript.Echo "file", WScript.ScriptName, WScript.Arguments.Count\n'
PIPED = 'WScript.Echo "stdin", WScript.Arguments.Count, WScript.ScriptName & "|"\n'
USAGE = r"Usage: wisp \[options\] \[script \[arguments\.\.\.\]\]\n.*Exit status.*"

# name, arguments, standard input, stdout pattern, stderr pattern, status
CASES = [
    ("--help prints the usage", ["--help"], PIPED, USAGE, "", 0),
    ("-h prints the usage", ["-h", "t.vbs"], PIPED, USAGE, "", 0),
    ("--version", ["--version"], PIPED, r"wisp \d+\.\d+\n", "", 0),
    ("an unknown option gets the usage on stderr", ["--bogus", "t.vbs"], PIPED, "",
     r"!Unknown option '--bogus'\.\n" + USAGE, 255),
    ("the script's arguments follow it, options among them", ["t.vbs", "a", "--help", "-x"], PIPED,
     r"file t\.vbs 3\n", "", 0),
    ("- reads the script from stdin, the words after it are arguments", ["-", "a", "b"], PIPED,
     r"stdin 2 \|\n", "", 0),
    ("-- makes the next word the script", ["--", "-odd.vbs", "x"], PIPED, r"file -odd\.vbs 1\n", "", 0),
    ("no script reads stdin", [], PIPED, r"stdin 0 \|\n", "", 0),
    ("a missing script is named, then stdin runs", ["missing.vbs", "a"], PIPED, r"stdin 1 \|\n",
     r"!Cannot read 'missing\.vbs': No such file or directory\.\n", 0),
    ("a folder is named and nothing runs", ["sub", "a"], PIPED, "",
     r"!Cannot read 'sub': Is a directory\.\n", 255),
]


def run(wisp, cwd, args, stdin):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    env.pop("REGISTRY", None)
    return subprocess.run([wisp] + args, cwd=cwd, env=env, input=stdin.encode(),
                          capture_output=True, timeout=30)


def check(name, p, out, err, status):
    problems = []
    got_out, got_err = p.stdout.decode(), p.stderr.decode()
    if not re.fullmatch(out, got_out, re.S):
        problems.append("stdout %r does not match %r" % (got_out[:300], out))
    if not re.fullmatch(err, got_err, re.S):
        problems.append("stderr %r does not match %r" % (got_err[:300], err))
    if p.returncode != status:
        problems.append("status %d, expected %d" % (p.returncode, status))
    if problems:
        print("FAIL %s\n  %s" % (name, "\n  ".join(problems)))
    return not problems


def terminal_case(wisp, cwd):
    """A missing script with a terminal as stdin stops instead of waiting."""
    primary, secondary = pty.openpty()
    try:
        env = dict(os.environ, LC_ALL="C.UTF-8")
        p = subprocess.run([wisp, "missing.vbs"], cwd=cwd, env=env, stdin=secondary,
                           capture_output=True, timeout=30)
    finally:
        os.close(primary)
        os.close(secondary)
    return check("a missing script with a terminal as stdin stops", p, "",
                 r"!Cannot read 'missing\.vbs': No such file or directory\.\n", 255)


def unreadable_case(wisp, cwd):
    """A script without read permission (not checkable as root, who reads anything)."""
    if os.geteuid() == 0:
        return True
    path = os.path.join(cwd, "locked.vbs")
    with open(path, "w") as f:
        f.write(SCRIPT)
    os.chmod(path, 0)
    return check("a script that may not be read is named, then stdin runs",
                 run(wisp, cwd, ["locked.vbs"], PIPED), r"stdin 0 \|\n",
                 r"!Cannot read 'locked\.vbs': Permission denied\.\n", 0)


def main():
    wisp = os.path.abspath(sys.argv[1])
    passed = failed = 0
    with tempfile.TemporaryDirectory() as cwd:
        for name in ("t.vbs", "-odd.vbs"):
            with open(os.path.join(cwd, name), "w") as f:
                f.write(SCRIPT)
        os.mkdir(os.path.join(cwd, "sub"))
        results = [check(name, run(wisp, cwd, args, stdin), out, err, status)
                   for name, args, stdin, out, err, status in CASES]
        results += [terminal_case(wisp, cwd), unreadable_case(wisp, cwd)]
    passed, failed = results.count(True), results.count(False)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
