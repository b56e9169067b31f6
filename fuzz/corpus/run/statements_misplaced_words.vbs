' A statement whose block is not open ends the run in order.
For Each v In [1]
Next
WScript.Echo "ok"
Next
' expect: ok
' expect error: ![0x80004005]Runtime error in line:5
