Function Add(a, b)
  Add = a + b
End Function
WScript.Echo Add(1, 2)
WScript.Echo Add(1, 2, 3)
' expect: 3
' expect error: ![0x80004005]Too many args in line:5
