"""Script-side limits: scripts that recurse without end, nest parentheses
deeply, write very long expressions or allocate without bound end with the
engine's own error, never with a crash of the process. Script text that is
not well-formed UTF-8 is refused whole, and every line end counts.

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
        with open(path, "wb") as f:
            f.write(source if isinstance(source, bytes) else source.encode("utf-8"))
        p = subprocess.run([WISP, path], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=600, preexec_fn=limit)
    err = p.stderr.decode("utf-8", "replace")
    # A sanitizer's allocator notes each block it refused on standard error.
    err = "".join(l for l in err.splitlines(True) if not re.match(r"==\d+==WARNING: \w+Sanitizer failed to allocate", l))
    return p.returncode, p.stdout.decode("utf-8", "replace"), err


# (name, source, expected standard error) -- each ends in exit status 1.
CASES = [
    # Each call takes a frame of the fixed-size processor stacks; past the
    # last, the call fails where it is made, inside the method for a class.
    ("recursion", "Function f(n)\n  f = f(n + 1)\nEnd Function\nf 1\n",
     "![0x80004005]Out of stack space in line:2\n"),
    ("recursion_in_class", "Class C\n  Function f(n)\n    f = f(n + 1)\n  End Function\nEnd Class\n"
     "Set o = New C\no.f 1\n", "![0x80004005]Out of stack space in line:3\n"),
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
    # (A sanitizer build refuses the 400 MB string itself, on line 1.)
    ("huge_split", "s = Space(100000000)\na = Split(s)\n", None),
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



REFUSED = "!Need UTF8 format.\n"

# (name, script bytes, expected standard output, standard error, exit status)
TEXT_CASES = [
    # Regression: decoding stopped at a zero byte, so the rest of the script
    # was dropped without a word and the run ended with status 0.
    ("zero_byte", b"WScript.Echo 1\n\x00WScript.Echo 2\n", "", REFUSED, 255),
    ("zero_byte_last", b"WScript.Echo 1\n\x00", "", REFUSED, 255),
    # Regression: surrogates and longer forms than a character needs passed.
    ("surrogate", b'WScript.Echo "\xed\xa0\x80"\n', "", REFUSED, 255),
    ("surrogate_pair_as_two", b'WScript.Echo "\xed\xa0\xbd\xed\xb8\x80"\n', "", REFUSED, 255),
    ("overlong_2", b'WScript.Echo "\xc0\x80"\n', "", REFUSED, 255),
    ("overlong_3", b'WScript.Echo "\xe0\x80\x80"\n', "", REFUSED, 255),
    ("overlong_4", b'WScript.Echo "\xf0\x80\x80\x80"\n', "", REFUSED, 255),
    ("beyond_10ffff", b'WScript.Echo "\xf4\x90\x80\x80"\n', "", REFUSED, 255),
    ("largest_character", b'WScript.Echo Len("\xf4\x8f\xbf\xbf")\n', "1\n", "", 0),
    # Regression: a lone CR was dropped, joining its two lines into one.
    ("lone_cr", b"x = 1\rWScript.Echo x\ry = x / 0\r", "1\n",
     "![0x80004005]Div by 0 in line:3\n", 1),
    ("lone_cr_ends_comment", b"' note\rWScript.Echo 2 _\r  + 1\rRem\rWScript.Echo 4\r", "3\n4\n", "", 0),
    # CR inside a string is dropped as before; line ends may be mixed.
    ("mixed_line_ends", b'WScript.Echo "a\rb"\r\nWScript.Echo 3\rz = 1 / 0\n', "ab\n3\n",
     "![0x80004005]Div by 0 in line:3\n", 1),
]


class ScriptText(unittest.TestCase):
    def test_text_is_utf8_and_every_line_end_counts(self):
        for name, source, out, err, status in TEXT_CASES:
            with self.subTest(name):
                got_status, got_out, got_err = run(source)
                self.assertEqual((out, err, status), (got_out, got_err, got_status))


if __name__ == "__main__":
    WISP = sys.argv.pop(1)
    unittest.main(verbosity=2)
