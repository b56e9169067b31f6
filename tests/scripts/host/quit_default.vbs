' Quit without a status ends with 0, after a failure handled earlier too;
' nothing after it runs.
On Error Resume Next
x = 1 / 0
WScript.Echo Err.Number
WScript.Quit
WScript.Echo "not reached"
' expect: 11
