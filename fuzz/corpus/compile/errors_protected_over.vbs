' Once a protected block is over, its handler is gone: a later error is
' reported where it happens, not sent to the handler block.
On Error GoTo Catch
WScript.Echo "protected"
On Error Catch
WScript.Echo "handler not run"
On Error GoTo 0
WScript.Echo "after"
x = 1 / 0
WScript.Echo "not reached"
' expect: protected
' expect: after
' expect error: ![0x80004005]Div by 0 in line:9
