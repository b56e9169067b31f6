' The 1,024th frame has no room: the call fails with error 28, which the
' caller's On Error takes like any other error; unhandled, the run ends at
' the call that found no room. Method calls that nest through objects end
' the same way before the thread's own stack runs out.
Function Depth(n)
  If n = 0 Then Depth = 0 Else Depth = Depth(n - 1) + 1
End Function
Function Guarded(n)
  On Error Resume Next
  Guarded = Depth(n)
  If Err.Number <> 0 Then Guarded = Err.Number & " " & Err.Description
End Function
WScript.Echo Guarded(1021)
WScript.Echo Guarded(5000)
Class Node
  Public Function Down(n)
    If n = 0 Then Down = 0 Else Set m = New Node : Down = m.Down(n - 1) + 1
  End Function
End Class
On Error Resume Next
Set top = New Node
x = top.Down(1000000)
WScript.Echo Err.Number & " " & Err.Description, IsEmpty(x)
On Error GoTo 0
WScript.Echo Depth(1023)
' expect: 1021
' expect: 28 Out of stack space
' expect: 28 Out of stack space -1
' expect error: ![0x80004005]Out of stack space in line:6
