' 255 procedure frames fit above the program level.
Function Depth(n)
  If n = 0 Then Depth = 0 Else Depth = Depth(n - 1) + 1
End Function
WScript.Echo Depth(254)
' expect: 254
