' A variable argument is passed by reference, anything computed by value;
' omitted and missing arguments keep the parameter's default.
Sub Bump(v)
  v = v + 1
End Sub
a = 1
Bump a
Bump a + 10
Bump (a + 0)
WScript.Echo a
Function Describe(p, q = 10, r = "z")
  Describe = p & "/" & q & "/" & r
End Function
WScript.Echo Describe(1), Describe(1, , "y"), Describe(1, 2, )
Function Kind(v)
  Kind = TypeName(v)
End Function
WScript.Echo Kind(), Kind(1)
' expect: 2
' expect: 1/10/z 1/10/y 1/2/z
' expect: Error Longlong
