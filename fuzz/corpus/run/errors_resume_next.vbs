' On Error Resume Next: the failing statement is abandoned and the next one
' runs; an error in a procedure without a handler leaves it and resumes
' after the call in the nearest frame that has one; the setting ends with
' its procedure; a block whose header fails is not entered.
Sub Inner()
  WScript.Echo "inner before"
  x = 1 / 0
  WScript.Echo "inner after"
End Sub
Sub Middle()
  Inner
  WScript.Echo "middle after"
End Sub
Function Lenient()
  On Error Resume Next
  Middle
  Lenient = "lenient " & Err.Number
End Function
WScript.Echo Lenient()
On Error Resume Next
Middle : WScript.Echo "same line after the call"
WScript.Echo "main after", Err.Number
For i = 1 To 1 / 0
  WScript.Echo "for body"
Next
For Each v In Nothing
  WScript.Echo "for each body"
Next
Do While 1 / 0
  WScript.Echo "do body"
Loop
Select Case 1 / 0
  Case Empty
    WScript.Echo "select body"
End Select
Select Case 2
  Case 1 / 0
    WScript.Echo "failed case"
  Case 2
    WScript.Echo "next case"
End Select
WScript.Echo "end", Err.Number
' expect: inner before
' expect: lenient 11
' expect: inner before
' expect: same line after the call
' expect: main after 11
' expect: next case
' expect: end 11
