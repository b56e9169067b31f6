' The 256th nested call has no frame left.
Function Depth(n)
  If n = 0 Then Depth = 0 Else Depth = Depth(n - 1) + 1
End Function
WScript.Echo Depth(255)
' expect error: ![0x80004005]Memory over in line:3
