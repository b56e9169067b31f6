' The first "=" of a statement assigns; every later one, and any "=" after
' a call that already has arguments, compares.
s = "ab"
x = Len(s) = 2
Dim a(2)
a(1) = 2
If a(1) = 2 Then WScript.Echo "element compared", x
WScript.Echo a(1) = 2, s = "ab"
y = 3 : z = 3
x = y = z
WScript.Echo x
x = y := 4
WScript.Echo x, y
Set o = {"n": 5}
o.n = 6
r = o.n = 6
WScript.Echo r, o.n
' expect: element compared -1
' expect: -1 -1
' expect: -1
' expect: 4 4
' expect: -1 6
