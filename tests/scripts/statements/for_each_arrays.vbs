' For Each over arrays: Array, Split and Dim arrays of every rank, walked in
' storage order; the loop variable holds a copy of each element; the array is
' read once, when the loop starts.
For Each x In Array(1, 2)
  s = s & x
Next
WScript.Echo s
For Each w In Split("a b c")
  t = t & "[" & w & "]"
Next
WScript.Echo t
Dim g(1, 2)
For i = 0 To 1
  For j = 0 To 2
    g(i, j) = i & j
  Next
Next
For Each v In g
  u = u & v & "|"
Next
WScript.Echo u
a = Array(1, 2, 3)
For Each v In a
  v = v * 10
Next
WScript.Echo Join(a, ",")
n = 0
For Each v In a
  a(2) = 99
  ReDim Preserve a(5)
  n = n + 1
  r = r & v
Next
WScript.Echo n, r, UBound(a)
Dim e()
For Each v In e
  WScript.Echo "never"
Next
For Each v In Array("x", "y", "z")
  If v = "y" Then Exit For
Next
WScript.Echo v
For Each v In Array([1, 2], [3])
  For Each k In v
    z = z & k
  Next
Next
WScript.Echo z
' expect: 12
' expect: [a][b][c]
' expect: 00|01|02|10|11|12|
' expect: 1,2,3
' expect: 3 123 5
' expect: y
' expect: 123
