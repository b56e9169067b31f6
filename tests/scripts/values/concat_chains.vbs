' A chain of "&" builds one new string; no operand is changed by it, Null
' counts as the empty text unless every operand is Null, numbers and
' Booleans take their text, and a zero character stays inside the result.
s = "ab"
t = s & "c" & s & 1 & True & Empty & 2.5
WScript.Echo s, t
u = s & ""
u2 = u & "!" & "?"
WScript.Echo s, u, u2
n = Null
WScript.Echo TypeName(n & n), TypeName(n & n & n), TypeName(n & n & ""), "[" & n & n & "x" & n & "]"
WScript.Echo 1 & 2 & 3, -1 & -2, 1 + 2 & 3 + 4, "a" & 1 + 1 & "b"
z = "a" & ChrW(0) & "b"
WScript.Echo Len(z), Len("a" & ChrW(0) & "b" & ChrW(0) & "c"), AscW(Mid("a" & ChrW(0) & "b" & "q", 3, 1))
a = Array("p", "q")
b = a(0) & a(1) & a(0)
WScript.Echo a(0), a(1), b
Function F(x)
    F = x & "-"
End Function
WScript.Echo F("a") & F("b") & F("c"), F(F("x") & "y") & "z"
r = ""
For i = 1 To 3
    r = "<" & i & ">" & r & "."
Next
WScript.Echo r
s = s & "x" & "y"
WScript.Echo s
WScript.Echo Len("a" & ChrW(0) & "b" & n), Len("a" & ChrW(0) & "b" & n & "c"), Len(n & "a" & ChrW(0) & "b"), Len("a" & ChrW(0) & 12 & ChrW(0) & 3.5 & True)
' expect: ab abcab1-12.5
' expect: ab ab ab!?
' expect: Null Null String [x]
' expect: 123 -1-2 37 a2b
' expect: 1 5 98
' expect: p q pqp
' expect: a-b-c- x-y-z
' expect: <3><2><1>...
' expect: abxy
' expect: 1 2 3 10
