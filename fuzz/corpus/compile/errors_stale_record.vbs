' A stop reports its own error, never one handled earlier under Resume Next,
' and a failing call names its own failure.
Function Two(a, b)
    Two = a + b
End Function
On Error Resume Next
x = 1 / 0
WScript.Echo Err.Number, Err.Description
Err.Clear
x = 1 / 0
WScript.Echo Err.Number
WScript.Echo "between"
WScript.Echo Err.Number
On Error GoTo 0
y = Two(1, 2, 3)
' expect: 11 Div by 0
' expect: 11
' expect: between
' expect: 11
' expect error: ![0x80004005]Too many args in line:15
