' Quit ends the run at once with its status, even inside a procedure of a
' class under On Error Resume Next; the objects still alive are released as
' at the end of a script (their Class_Terminate runs).
Class Tracked
  Public name
  Sub Class_Terminate
    WScript.Echo "terminate", name
  End Sub
  Sub Finish(status)
    On Error Resume Next
    WScript.Quit status
    WScript.Echo "not reached in the method"
  End Sub
End Class
Set a = New Tracked
a.name = "a"
Sub Work
  Set local = New Tracked
  local.name = "local"
  a.Finish 300 + 7
  WScript.Echo "not reached in the procedure"
End Sub
On Error Resume Next
Work
WScript.Echo "not reached"
' expect: terminate local
' expect: terminate a
' expect status: 51
