' Err.Raise with no handler in force ends the run with the raised text at
' the line of the Raise, through procedure frames.
Sub Check(v)
  If v > 2 Then Err.Raise 1000, "Check", "too big: " & v
End Sub
Check 1
WScript.Echo "checked 1"
Check 5
' expect: checked 1
' expect error: ![0x80004005]too big: 5 in line:4
