' A Class_Terminate that stores a new instance of its own class in a field of
' the dying instance would start a chain of releases without end; after a
' bounded number of instances made while releasing, Class_Terminate no
' longer runs and the chain ends.
Class T
  Public f
  Sub Class_Terminate
    made = made + 1
    Set f = New T
  End Sub
End Class
Dim made
made = 0
Set a = New T
Set a = Nothing
If made > 1000 And made <= 100001 Then WScript.Echo "bounded"
' expect: bounded
' The same with the new instance in a local variable of Class_Terminate,
' released when Class_Terminate returns.
Class U
  Sub Class_Terminate
    made = made + 1
    Dim x
    Set x = New U
  End Sub
End Class
made = 0
Set u1 = New U
Set u1 = Nothing
If made > 1000 And made <= 100001 Then WScript.Echo "bounded"
' expect: bounded
