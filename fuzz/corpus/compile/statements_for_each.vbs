' For Each over JSON values, Exit For inside it, a collection that is no
' variable staying alive for the whole loop, and nested For Each.
total = 0
For Each v In [3, 4, 5]
  total = total + v
Next
WScript.Echo total
Function Make()
  Make = ["a", "b", "c"]
End Function
For Each v In Make()
  If v = "c" Then Exit For
  For Each w In [1, 2]
    s = s & v & w
  Next
Next
WScript.Echo s
For Each v In []
  WScript.Echo "never"
Next
' expect: 12
' expect: a1a2b1b2
