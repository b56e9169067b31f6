' For Each needs an object; anything else is "No object", which a handler
' can take.
On Error Resume Next
For Each c In "abc"
  WScript.Echo "never"
Next
WScript.Echo Err.Number, Err.Description
On Error GoTo 0
For Each c In 5
Next
' expect: 424 No object
' expect error: ![0x80004005]No object in line:9
