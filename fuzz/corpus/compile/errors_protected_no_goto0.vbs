' A handler block without On Error GoTo 0 ends at the body's end word, which
' does its usual work: the procedure returns to its caller.
Function Try(d)
  On Error GoTo Catch
  Try = 10 / d
  On Error Catch
  Try = "failed"
End Function
WScript.Echo Try(2), Try(0)
WScript.Echo "caller goes on"
x = 1 / 0
' expect: 5 failed
' expect: caller goes on
' expect error: ![0x80004005]Div by 0 in line:11
