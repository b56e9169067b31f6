#!/usr/bin/env python3
"""Installs the build into a temporary prefix (as `make install PREFIX=...`
does) and checks the installed layout: wisp, the modules, their class-id
files and the module files named by class id, all in PREFIX/bin. Then runs a
script that creates objects of every module by name with the installed wisp started
every way a user starts it: by its path, by a bare name through PATH, through
a symbolic link in another folder (REGISTRY unset each time), and with
REGISTRY naming the folder without its trailing slash. An identifier that
cannot be activated gets a second line naming the folder searched.

Usage: install_test.py BUILD_DIR
"""
import os
import subprocess
import sys
import tempfile

SCRIPT = """\
Set conn = CreateObject("Ledger.Connection")
conn.Open "nowhere"
Set rs = conn.Execute("select 1")
WScript.Echo "ledger eof:", rs.EOF
Set server = CreateObject("Arbor.Server")
WScript.Echo "arbor:", TypeName(server)
Set bare = LEDGER
WScript.Echo "bare name:", TypeName(bare.Execute("x"))
Set d = CreateObject("Wisp.Dictionary")
d("k") = "v"
Set fs = CreateObject("Wisp.FileSystem")
Set sh = CreateObject("Wisp.Shell")
WScript.Echo "objects:", d("k"), fs.GetFileName("a/b.txt"), sh.ExpandEnvironmentStrings("%NO_SUCH_NAME_X%")
Set re = New RegExp
re.Pattern = "b+"
WScript.Echo "regexp:", re.Replace("abbc", "-"), re.Execute("xb")(0).FirstIndex
"""
EXPECTED = ["ledger eof: -1", "arbor: Object", "bare name: Object", "objects: v b.txt %NO_SUCH_NAME_X%",
            "regexp: a-c 1"]


def main():
    build = sys.argv[1]
    problems = []
    with tempfile.TemporaryDirectory() as prefix:
        p = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                           capture_output=True, text=True)
        if p.returncode != 0:
            print("cmake --install failed:\n" + p.stdout + p.stderr)
            return 1
        bindir = os.path.join(prefix, "bin")
        names = sorted(os.listdir(bindir))
        clsid_files = ["LEDGER.CONNECTION.clsid", "ARBOR.SERVER.clsid", "WISP.DICTIONARY.clsid",
                       "WISP.FILESYSTEM.clsid", "WISP.SHELL.clsid", "WISP.REGEXP.clsid"]
        for want in ["wisp", "LEDGER.so", "ARBOR.so", "WISPOBJECTS.so"] + clsid_files:
            if want not in names:
                problems.append("missing bin/" + want)
        for clsid_file in clsid_files:
            path = os.path.join(bindir, clsid_file)
            if os.path.exists(path):
                clsid = open(path).read().strip()
                if clsid + ".so" not in names:
                    problems.append("missing bin/%s.so (named in %s)" % (clsid, clsid_file))
        env = dict(os.environ, LC_ALL="C.UTF-8")
        env.pop("REGISTRY", None)
        with tempfile.TemporaryDirectory() as cwd:
            script = os.path.join(cwd, "install_check.vbs")
            with open(script, "w") as f:
                f.write(SCRIPT)
            links = os.path.join(cwd, "links")
            os.mkdir(links)
            os.symlink(os.path.join(bindir, "wisp"), os.path.join(links, "wisp-link"))
            ways = [
                ("by its path", [os.path.join(bindir, "wisp")], env),
                ("through PATH", ["wisp"], dict(env, PATH=bindir + os.pathsep + env.get("PATH", ""))),
                ("through a symbolic link", [os.path.join(links, "wisp-link")], env),
                ("with REGISTRY without its slash", ["wisp"],
                 dict(env, PATH=bindir + os.pathsep + env.get("PATH", ""), REGISTRY=bindir)),
            ]
            for way, command, way_env in ways:
                r = subprocess.run(command + [script], cwd=cwd, env=way_env,
                                   stdin=subprocess.DEVNULL, capture_output=True, text=True)
                got = r.stdout.splitlines()
                if got != EXPECTED or r.returncode != 0 or r.stderr:
                    problems.append("installed wisp %s: status %d\n  expected %r\n  got      %r\n"
                                    "  stderr   %r" % (way, r.returncode, EXPECTED, got, r.stderr))
            r = subprocess.run(["wisp", "-"], cwd=cwd, input='Set o = CreateObject("No.Such")\n',
                               env=dict(env, PATH=bindir + os.pathsep + env.get("PATH", "")),
                               capture_output=True, text=True)
            want = ("![0x800401f3]Bad class name in line:1\n"
                    "!Cannot activate 'No.Such': no module for it in %s/ (the registry folder)\n"
                    % os.path.realpath(bindir))
            if r.stderr != want or r.returncode != 1:
                problems.append("failed activation: status %d\n  expected %r\n  got      %r"
                                % (r.returncode, want, r.stderr))
        print("installed:", " ".join(names))
    for p in problems:
        print("FAIL", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
