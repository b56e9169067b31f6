' An object with a default value stands for that value wherever a plain
' value is wanted: operators, comparisons, conversions and library
' arguments. One without it keeps the object (the notice, then Empty).
Class Box
    Private m
    Public Default Property Get Value
        Value = m
    End Property
    Public Sub Hold(v)
        m = v
    End Sub
End Class

Set n = New Box : n.Hold 41
Set t = New Box : t.Hold "  Ada "
Set inner = New Box : inner.Hold 7
Set outer = New Box : outer.Hold inner

WScript.Echo n + 1, n - 1, n * 2, n / 2, n \ 2, n Mod 5, n ^ 1, -n
' expect: 42 40 82 20.5 20 1 41 -41
WScript.Echo n = 41, n < 50, n >= 41, n <> 41, Not n
' expect: -1 -1 -1 0 -42
WScript.Echo CLng(n) + 1, CDbl(n), CInt(n), CBool(n), CByte(n)
' expect: 42 41 41 -1 41
WScript.Echo "[" & Trim(t) & "]", Len(t), UCase(t), Left(n, 1)
' expect: [Ada] 6   ADA  4
WScript.Echo outer + 1, CStr(outer)
' expect: 8 7

Set d = CreateObject("Wisp.Dictionary")
WScript.Echo d + 1
' expect notice: VarAdd: Implement here 'variant_arith.cpp' line 56. (vt:9->20)
' expect:
WScript.Echo "done"
' expect: done
