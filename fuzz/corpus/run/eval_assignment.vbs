' Multiple assignment reads every value before writing a target; fewer
' values leave the leftmost targets alone; a function may return several.
a = 1 : b = 2
a, b = b, a
WScript.Echo a, b
c = "keep"
c, d, e = 7
WScript.Echo c, IsEmpty(d), e
Function MinMax(p, q)
  If p < q Then Return p, q
  Return q, p
End Function
lo, hi = MinMax(9, 4)
WScript.Echo lo, hi
Function Bare()
  Bare = "assigned"
  Return
End Function
WScript.Echo Bare()
' expect: 2 1
' expect: keep -1 7
' expect: 4 9
' expect: assigned
