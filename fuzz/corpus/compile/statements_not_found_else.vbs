' A false If whose Else / End If is missing: the skip stops at the end word
' of the body, here the End Sub line.
Sub Check(v)
  If v Then
    WScript.Echo "true branch"
End Sub
Check False
' expect error: ![0x80004005]Not found 'else' in line:6
