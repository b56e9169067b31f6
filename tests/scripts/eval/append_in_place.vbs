' "s = s & text" grows the variable's own string; the result must be what
' concatenating and copying gives, where a copy ends at the first zero
' character, and every other shape of the statement keeps its usual meaning.
s = "ab"
s = s & "cd"
WScript.Echo s, Len(s)
s = s & ChrW(0) & "x"
WScript.Echo Len(s)
s = "ab"
s = s & ChrW(0)
s = s & "zz"
WScript.Echo s, Len(s)
t = "q" & ChrW(0) & "r"
s = t
s = s & "z"
WScript.Echo s, Len(t)
u = "a"
u = u & u
u = u & 5
u = u & Empty
WScript.Echo u
Sub Shout(x)
  x = x & "!"
End Sub
Shout u
WScript.Echo u
For i = 1 To 100000
  w = w & "xy"
Next
w = w & "z"
WScript.Echo Len(w), Right(w, 3)
n = Null
n = n & "a"
WScript.Echo n
a = Array("p")
a(0) = a(0) & "q"
WScript.Echo a(0)
Function Peek()
  Peek = v
End Function
v = "v"
v = v & Peek()
WScript.Echo v
' expect: abcd 4
' expect: 4
' expect: abzz 4
' expect: qz 1
' expect: aa5
' expect: aa5!
' expect: 200001 xyz
' expect: a
' expect: pq
' expect: vv
