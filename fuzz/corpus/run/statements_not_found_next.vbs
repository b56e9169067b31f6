' A For that never runs and has no Next. The error that On Error Resume Next
' left in the record does not hide the stop.
On Error Resume Next
x = 1 / 0
For i = 5 To 1
  WScript.Echo i
' expect error: ![0x80004005]Not found 'next' in line:8
