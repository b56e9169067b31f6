' Err alone is its Number wherever a value is wanted; it stays the object
' before ".", as the whole value of an assignment, as the With target and as
' a whole argument of a script procedure.
Sub Show(e)
  WScript.Echo "show", e.Number, e.Source
End Sub
On Error Resume Next
WScript.Echo Err, Err = 0, "[" & Err & "]"
If Not Err Then WScript.Echo "nothing yet"
Err.Raise 6, "here", "six"
WScript.Echo Err, Err + 1, Err * 2, Err = 6, Err <> 0, "code " & Err, CStr(Err), TypeName(Err)
If Err Then WScript.Echo "set"
Select Case Err
Case 6: WScript.Echo "case six"
End Select
Show Err
Set e = Err
WScript.Echo e.Description
With Err
  WScript.Echo .Source
End With
Err.Clear
WScript.Echo Err, e.Number
' expect: 0 -1 [0]
' expect: nothing yet
' expect: 6 7 12 -1 -1 code 6 6 Longlong
' expect: set
' expect: case six
' expect: show 6 here
' expect: six
' expect: here
' expect: 0 0
