' A failing division met while an operator reduces, or while a call
' collects its arguments, raises its error on that statement's line; Mod by
' zero is the same error.
On Error Resume Next
x = 1 / 0 + 1
WScript.Echo Err.Number, Err.Description, IsEmpty(x)
Err.Clear
y = 7 Mod 0
WScript.Echo Err.Number, IsEmpty(y)
On Error GoTo 0
WScript.Echo 5 Mod 3, 1 / 0, "never"
' expect: 11 Div by 0 -1
' expect: 11 -1
' expect error: ![0x80004005]Div by 0 in line:11
