' An If whose End If is missing inside a procedure: the End Sub line
' closes the procedure, the If stays open and the script is refused.
Sub Check(v)
  If v Then
    WScript.Echo "true branch"
End Sub
Check False
' expect error: ![0x80004005]'If' without 'End If' in line:4
' expect status: 255
