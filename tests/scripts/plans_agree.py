"""Statements run from their plans give exactly what the word path gives:
each script runs twice, with plans and with VELLUM_NO_PLANS set (the word
path alone), and both runs must print the same output and the same failure
line and end with the same status. Each case also states its output, so that
both runs being wrong the same way fails too.

    python3 plans_agree.py WISP
"""
import os
import subprocess
import sys
import tempfile
import unittest

WISP = None

BOX = (
    "Class Box\n"
    "  Public m\n"
    "  Public Default Property Get Value()\n"
    "    Value = m\n"
    "  End Property\n"
    "End Class\n"
)

# (name, script, standard output, end of standard error: "" when it succeeds)
CASES = [
    ("priorities", "x = 1 + 2 * 3 - 4 / 2 ^ 2 Mod 3\nWScript.Echo x, 2 - 3 - 4, -2 ^ 2, 7 \\ 2 * 3\n",
     "6 -5 4 1\n", ""),
    ("unary_signs", "a = -3 : b = - -a : c = 2 * -a + +1\nWScript.Echo a, b, c, 5 - -1\n",
     "-3 -3 7 6\n", ""),
    ("grouping", "x = ((1 + 2) * (3 + (4 - 1))) / ((2))\ny = -(x - 10) Mod (4)\nWScript.Echo x, y\n",
     "9 1\n", ""),
    ("equals_rule", "a = 1 = 1 : b = (2 = 3) = False\nc = a = b\nWScript.Echo a, b, c\n",
     "-1 -1 -1\n", ""),
    ("comparisons_and_logic",
     "x = 3\nWScript.Echo x < 4 And x >= 3, x <> 3 Or Not x = 2, x === 3, x !== \"3\", 1 Xor 3, IsNull(Null = 1)\n",
     "-1 -1 -1 -1 2 -1\n", ""),
    ("strings_and_append",
     "s = \"a\"\nFor i = 1 To 3\n  s = s & i\nNext\nt = s & \"-\" & s\nu = \"x\" : u = u & u\n"
     "WScript.Echo s, t, u, \"n\" & Null & 1\n",
     "a123 a123-a123 xx n1\n", ""),
    ("declared_slots",
     "Dim g\ng = 2\nFunction F(p)\n  Dim q\n  q = p * g\n  g = g + 1\n  F = q + p\nEnd Function\n"
     "WScript.Echo F(3), F(3), g\n",
     "9 12 4\n", ""),
    ("arrays_read_and_write",
     "ReDim a(4)\nFor i = 0 To 4\n  a(i) = (i * 3) Mod 4\nNext\ns = 0\nFor i = 0 To 4\n  s = s + a(i) * a(4 - i)\nNext\n"
     "Dim m(1, 2)\nm(1, 2) = 5 : m(0, 1) = m(1, 2) + 1\nWScript.Echo s, m(0, 1), a(a(1))\n",
     "10 6 1\n", ""),
    ("array_index_out_of_range", "ReDim a(2)\nx = 1\nx = a(3) + 1\n", "",
     "Invalid array index in line:3\n"),
    ("array_write_out_of_range", "ReDim a(2)\nWScript.Echo \"before\"\na(1 + 2) = 7\n", "before\n",
     "Invalid array index in line:3\n"),
    ("not_an_array_before_parenthesis", "x = 5\ny = x(1) + 2\n", "",
     "in line:2\n"),
    ("object_default_value", BOX + "Set n = New Box\nn.m = 4\nx = n + 1\ny = (n * n) - n\nWScript.Echo x, y, n = 4\n",
     "5 12 -1\n", ""),
    ("object_default_call", BOX + "Set n = New Box\nn.m = 6\nx = n() + 1\nWScript.Echo x\n", "7\n", ""),
    ("undeclared_names", "x = y + 1\ny = x * 2\nz = z & \"\"\nWScript.Echo x, y, \"[\" & z & \"]\"\n",
     "1 2 []\n", ""),
    ("undefined_procedure_in_expression", "x = 1\nx = Foo(2) + x\n", "",
     "Undefined procedure 'Foo' in line:2\n"),
    ("option_explicit", "Option Explicit\nDim a\na = 1\nb = a + 1\n", "", "in line:4\n"),
    ("division_errors_are_handled",
     "On Error Resume Next\nx = 1 / 0\nWScript.Echo Err.Number, x\nErr.Clear\ny = 2 + (3 \\ (1 - 1)) * 2\n"
     "WScript.Echo Err.Number, y\nz = \"a\" * 2\nWScript.Echo Err.Number\n",
     "11 \n11 \n13\n", ""),
    ("division_error_line", "x = 1\ny = 2\nz = (x + y) / (x - 1)\n", "", "Div by 0 in line:3\n"),
    ("type_mismatch_line", "a = \"q\"\nb = (a * 2) + 1\n", "", "Type mismatch in line:2\n"),
    ("if_forms",
     "x = 3\nIf x > 2 Then y = 1 Else y = 2\nIf x < 2 Then\n  z = 1\nElseIf x = 3 Then\n  z = 2\nElse\n  z = 3\nEnd If\n"
     "If x - 3 Then w = 1 Else w = 0 : v = 9\nWScript.Echo y, z, w, v\n",
     "1 2 0 9\n", ""),
    ("elseif_chain",
     "For i = 1 To 4\n  If i = 1 Then\n    r = r & \"a\"\n  ElseIf i * 2 = 4 Then\n    r = r & \"b\"\n"
     "  ElseIf (i + 1) Mod 4 = 0 Then\n    r = r & \"c\"\n  Else\n    r = r & \"d\"\n  End If\nNext\nWScript.Echo r\n",
     "abcd\n", ""),
    ("loops",
     "i = 0\nDo While i < 3\n  i = i + 1\nLoop\nDo Until i = 0\n  i = i - 1\nLoop\nDo\n  i = i + 2\nLoop While i < 7\n"
     "Do\n  i = i - 3\nLoop Until i < 0\nWhile i < 5 : i = i + 4 : Wend\nWScript.Echo i\n",
     "7\n", ""),
    ("for_bounds", "n = 2\nFor i = n * 2 To n - 1 Step -(n - 1)\n  s = s & i\nNext\n"
     "For j = 1 To 2 Step 0.5 : t = t + j : Next\nWScript.Echo s, t, i, j\n",
     "4321 4.5 0 2.5\n", ""),
    ("calls_and_results",
     "Function Fib(n)\n  If n < 2 Then\n    Fib = n\n  Else\n    Fib = Fib(n - 1) + Fib(n - 2)\n  End If\nEnd Function\n"
     "Function Two()\n  Return 2\nEnd Function\nFunction Pair(a, b)\n  Return a * 10 + b\nEnd Function\n"
     "Sub Bump(ByRef x)\n  x = x + 1\nEnd Sub\n"
     "k = 1\nBump k\nBump(k)\nx = Fib(10) + Two * Pair(1, 2) + Two\ny = Pair(Two, Pair(0, 3)) - k\n"
     "WScript.Echo x, y, k, Len(\"abc\") + 1\n",
     "81 20 3 4\n", ""),
    ("omitted_arguments", "Function F(a, b)\n  F = TypeName(a) & TypeName(b)\nEnd Function\nx = F(, 1)\nWScript.Echo x\n",
     "ErrorLonglong\n", ""),
    ("error_in_called_function_line",
     "Function F(n)\n  F = 10 / n\nEnd Function\nx = F(2) + 1\nWScript.Echo x\ny = F(0) + 1\n",
     "6\n", "Div by 0 in line:2\n"),
    ("terminate_on_assignment",
     "Class T\n  Private Sub Class_Terminate()\n    WScript.Echo \"gone\"\n  End Sub\nEnd Class\n"
     "Set o = New T\nx = 1 + 2\nSet o = Nothing\nWScript.Echo x\n",
     "gone\n3\n", ""),
    ("procedure_objects",
     "Function Twice(n)\n  Twice = n * 2\nEnd Function\nSub Hello()\n  WScript.Echo \"hello\"\nEnd Sub\n"
     "Set f = GetRef(\"Twice\")\nSet h = GetRef(\"Hello\")\nx = f(4) + 1\nh\nh()\nWScript.Echo x\n",
     "hello\n9\n", ""),
    ("invalid_copy", "x = 1\n1 = x\n", "", "Invalid copy in line:2\n"),
]


def run(source, plans):
    env = dict(os.environ)
    if plans:
        env.pop("VELLUM_NO_PLANS", None)
    else:
        env["VELLUM_NO_PLANS"] = "1"
    with tempfile.TemporaryDirectory() as cwd:
        path = os.path.join(cwd, "t.vbs")
        with open(path, "w", encoding="utf-8") as f:
            f.write(source)
        p = subprocess.run([WISP, path], cwd=cwd, env=env, capture_output=True, timeout=60)
    return p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace"), p.returncode


class PlansAgree(unittest.TestCase):
    pass


def make_test(name, source, out, err_end):
    def test(self):
        with_plans = run(source, True)
        word_path = run(source, False)
        self.assertEqual(with_plans, word_path)
        self.assertEqual(with_plans[0].replace("\r\n", "\n"), out)
        if err_end:
            self.assertTrue(with_plans[1].rstrip("\n").endswith(err_end.rstrip("\n")), with_plans[1])
        elif out:
            self.assertEqual(with_plans[1], "")
    return test


for case in CASES:
    setattr(PlansAgree, "test_" + case[0], make_test(*case))


if __name__ == "__main__":
    WISP = sys.argv.pop(1)
    result = unittest.main(exit=False, verbosity=1).result
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(1 if failed else 0)
