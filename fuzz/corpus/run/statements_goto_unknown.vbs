' A label that does not exist, by name or by number.
On Error Resume Next
WScript.Echo "start"
GoTo 77
' expect: start
' expect error: ![0x80004005]Can't go to there in line:4
