' An error under On Error GoTo Catch with no On Error Catch after it.
On Error GoTo Catch
WScript.Echo "before"
x = 1 / 0
WScript.Echo "skipped"
' expect: before
' expect error: ![0x80004005]Not found 'on error catch' in line:8
