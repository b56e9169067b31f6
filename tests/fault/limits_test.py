"""Script-side limits: scripts that recurse without end, nest parentheses
deeply, write very long expressions or allocate without bound end with the
engine's own error, never with a crash of the process.

    python3 limits_test.py WISP

Allocations are made to fail: a plain build runs with its address space
capped; sanitizer builds (which reserve more address space than they use)
have their allocator refuse large blocks instead.
"""
import os
import re
import resource
import subprocess
import sys
import tempfile
import unittest

WISP = None
MEMORY = 1 << 30        # address space of a plain build's run
LARGEST_MB = 256        # largest block a sanitizer build's allocator hands out


def sanitized(wisp):
    with open(wisp, "rb") as f:
        data = f.read()
    return b"__asan_init" in data or b"__tsan_init" in data


def run(source):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    env.pop("REGISTRY", None)
    refuse = "allocator_may_return_null=1:max_allocation_size_mb=%d" % LARGEST_MB
    for k in ("ASAN_OPTIONS", "TSAN_OPTIONS"):
        env[k] = (env[k] + ":" if env.get(k) else "") + refuse
    limit = None
    if not sanitized(WISP):
        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (MEMORY, MEMORY))
    with tempfile.TemporaryDirectory() as cwd:
        path = os.path.join(cwd, "t.vbs")
        with open(path, "w") as f:
            f.write(source)
        p = subprocess.run([WISP, path], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=600, preexec_fn=limit)
    err = p.stderr.decode("utf-8", "replace")
    # A sanitizer's allocator notes each block it refused on standard error.
    err = "".join(l for l in err.splitlines(True) if not re.match(r"==\d+==WARNING: \w+Sanitizer failed to allocate", l))
    return p.returncode, p.stdout.decode("utf-8", "replace"), err


# (name, source, expected standard error) -- each ends in exit status 1.
CASES = [
    # Each call takes a scope of the fixed-size processor stacks.
    ("recursion", "Function f(n)\n  f = f(n + 1)\nEnd Function\nf 1\n",
     "![0x80004005]Memory over in line:2\n"),
    ("recursion_in_class", "Class C\n  Function f(n)\n    f = f(n + 1)\n  End Function\nEnd Class\n"
     "Set o = New C\no.f 1\n", "![0x80004005]Memory over in line:7\n"),
    # Operands and operators wait on the value stack, whose size is fixed.
    ("nested_parentheses", "x = " + "(" * 16000 + "1" + ")" * 16000 + "\n",
     "![0x80004005]Stack over flow in line:1\n"),
    ("nested_signs", "x = " + "-" * 30000 + "1\n", "![0x80004005]Stack over flow in line:1\n"),
    ("nested_not", "x = " + "Not " * 7000 + "1\n", "![0x80004005]Stack over flow in line:1\n"),
    # A long expression within the stacks evaluates; the error after it shows it ran.
    ("long_chain_of_powers", "x = 1" + " ^ 1" * 7000 + "\nx = 1 / 0\n",
     "![0x80004005]Div by 0 in line:2\n"),
    # Memory that cannot be had ends the run with an error. Regressions: the
    # string runtime wrote through the null of a failed allocation (the
    # process died of a segmentation fault), and so did creating and copying
    # arrays.
    ("growing_string", 's = "x"\nDo While True\n  s = s & s\nLoop\n',
     "![0x80004005]Out of memory in line:3\n"),
    ("huge_array", "ReDim a(150000000)\n", "![0x80004005]Out of memory in line:1\n"),
    # Library functions know the size of their result before making it: past
    # the cap on one block (256 Mi characters, 64 Mi elements) they fail at
    # once with the same error. Regression: they ended in "Object error",
    # after first filling memory and swap.
    ("huge_space", "x = Space(1000000000)\n", "![0x80004005]Out of memory in line:1\n"),
    ("huge_string_of", 'x = String(300000000, "x")\n', "![0x80004005]Out of memory in line:1\n"),
    ("runaway_replace", 's = "x"\nDo While True\n  s = Replace(s, "x", "xx")\nLoop\n',
     "![0x80004005]Out of memory in line:3\n"),
    ("huge_split", "s = Space(100000000)\na = Split(s)\n", "![0x80004005]Out of memory in line:2\n"),
    # Larger than an array can describe at all: a bad bound.
    ("oversized_array", "ReDim a(70000, 70000)\n", "![0x80004005]Invalid array index in line:1\n"),
    ("huge_array_copy", "ReDim a(10000000)\nb = a\nc = b\nd = c\ne = d\nf = e\ng = f\n",
     None),
]


class ScriptLimits(unittest.TestCase):
    def test_limits_end_in_engine_errors(self):
        for name, source, err in CASES:
            with self.subTest(name):
                status, out, got = run(source)
                if err is None:  # either finishes or runs out of memory, but never crashes
                    self.assertIn(status, (0, 1), got[-500:])
                    self.assertTrue(status == 0 or "Out of memory" in got, got[-500:])
                    continue
                self.assertEqual(err, got[-2000:])
                self.assertEqual(1, status)


if __name__ == "__main__":
    WISP = sys.argv.pop(1)
    unittest.main(verbosity=2)
