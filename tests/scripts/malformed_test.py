"""Malformed programs and the exact failure line each ends with: mistakes
the check before running refuses (status 255, nothing runs) and malformed
statements that stop the run where they are met (status 1, the statements
before them ran). Each line names what is wrong or what was expected.

    python3 malformed_test.py WISP
"""
import os
import subprocess
import sys
import tempfile
import unittest

WISP = None

# (name, script, standard output, standard error, status)
CASES = [
    # Refused before running: blocks, bodies, strings, parentheses.
    ("stray_end_if", 'WScript.Echo "a"\nEnd If\n', "", "![0x80004005]'End If' without 'If' in line:2\n", 255),
    ("stray_next", 'WScript.Echo "a"\nNext\n', "", "![0x80004005]'Next' without 'For' in line:2\n", 255),
    ("if_without_end_if", 'If x Then\n  y = 1\nWScript.Echo "a"\n', "",
     "![0x80004005]'If' without 'End If' in line:1\n", 255),
    ("sub_without_end", 'WScript.Echo "a"\nSub Foo(\nWScript.Echo "b"\n', "",
     "![0x80004005]'Sub' without 'End Sub' in line:2\n", 255),
    ("class_without_end", 'Class C\nWScript.Echo "b"\n', "", "![0x80004005]'Class' without 'End Class' in line:1\n", 255),
    ("unclosed_string", 'WScript.Echo "a"\nx = "open\n', "", "![0x80004005]unclosed string in line:2\n", 255),
    ("closing_parenthesis_alone", 'WScript.Echo "a"\nx = 1 )\n', "", "![0x80004005]Unexpected ')' in line:2\n", 255),
    # Met while running: what the statement lacked, under its error number.
    ("operator_without_right_side", 'WScript.Echo "a"\nx = 1 +\n', "a\n",
     "![0x80004005]Expected expression in line:2\n", 1),
    ("two_operators", 'x = 1 + +\n', "", "![0x80004005]Expected expression in line:1\n", 1),
    ("word_operator_without_operand", 'WScript.Echo "a"\nx = 5 Mod\n', "a\n",
     "![0x80004005]Expected expression in line:2\n", 1),
    ("not_without_operand", 'x = Not\n', "", "![0x80004005]Expected expression in line:1\n", 1),
    ("argument_cut_short", 'WScript.Echo 1 +\n', "", "![0x80004005]Expected expression in line:1\n", 1),
    ("for_without_limit", 'WScript.Echo "a"\nFor i = 1 To : Next\n', "a\n",
     "![0x80004005]Expected 'To' and a limit in For statement in line:2\n", 1),
    ("to_outside_for", 'x = 1 To 5\n', "", "![0x80004005]'To' or 'Step' outside a For statement in line:1\n", 1),
    ("for_each_without_variable", 'For Each In Array(1) : Next\n', "",
     "![0x80004005]Expected a variable after 'For Each' in line:1\n", 1),
    ("exit_for_outside", 'WScript.Echo "a"\nExit For\n', "a\n",
     "![0x80004005]'Exit For' outside a For loop in line:2\n", 1),
    ("exit_do_outside", 'Exit Do\n', "", "![0x80004005]'Exit Do' outside a Do loop in line:1\n", 1),
    ("if_without_condition", 'If Then x = 1\n', "", "![0x80004005]Expected a condition after 'If' in line:1\n", 1),
    ("do_while_without_condition", 'Do While : Loop\n', "",
     "![0x80004005]Expected a condition after 'While' or 'Until' in line:1\n", 1),
    ("select_without_value", 'Select Case : End Select\n', "",
     "![0x80004005]Expected one value after 'Select Case' in line:1\n", 1),
    ("with_without_object", 'With : End With\n', "", "![0x80004005]Expected an object after 'With' in line:1\n", 1),
    ("undefined_procedure", 'WScript.Echo "a"\nFoo 1\n', "a\n",
     "![0x80004005]Undefined procedure 'Foo' in line:2\n", 1),
    ("undefined_function", 'x = Foo(3)\n', "", "![0x80004005]Undefined procedure 'Foo' in line:1\n", 1),
]


def run(source):
    with tempfile.TemporaryDirectory() as cwd:
        path = os.path.join(cwd, "t.vbs")
        with open(path, "w", encoding="utf-8") as f:
            f.write(source)
        p = subprocess.run([WISP, path], cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


class Malformed(unittest.TestCase):
    def test_each_ends_with_its_failure_line(self):
        for name, source, out, err, status in CASES:
            with self.subTest(name):
                got_status, got_out, got_err = run(source)
                self.assertEqual(got_err, err)
                self.assertEqual(got_out, out)
                self.assertEqual(got_status, status)


if __name__ == "__main__":
    WISP = os.path.abspath(sys.argv.pop(1))
    unittest.main()
