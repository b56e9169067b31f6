' 1,023 procedure frames fit above the program level, in a procedure of the
' program and in a method of an instance alike.
Function Depth(n)
  If n = 0 Then Depth = 0 Else Depth = Depth(n - 1) + 1
End Function
Class Walker
  Public Function Depth(n)
    If n = 0 Then Depth = 0 Else Depth = Depth(n - 1) + 1
  End Function
End Class
WScript.Echo Depth(1022)
Set w = New Walker
WScript.Echo w.Depth(1021)
' expect: 1022
' expect: 1021
