' The Err object: the number and message of every handled engine error, a
' failing call whose callee names no error (numbered after its failure
' code), Raise keeping the whole number and filling only what it is given,
' puts of non-text values, and Clear.
Option Explicit
Dim x, a
On Error Resume Next
x = 1 / 0
WScript.Echo Err.Number, Err.Source, Err.Description
y = 1
WScript.Echo Err.Number, Err.Source, Err.Description
x.Prop = 1
WScript.Echo Err.Number, Err.Source, Err.Description
x = Err.Line
WScript.Echo Err.Number, Err.Source, Err.Description
Err.Clear
x = UBound(5)
WScript.Echo Err.Number, Err.Source, Err.Description
Set a = [1, 2]
Err.Clear
x = a(7)
WScript.Echo Err.Number, Err.Source, Err.Description
Err.Raise 70000, "mine", "seventy thousand"
WScript.Echo Err.Number, Err.Source, Err.Description
Err.Raise 9, , "only the text"
WScript.Echo Err.Number, Err.Source, Err.Description
Err.Source = 12
Err.Description = 2.5
Err.Number = "17"
WScript.Echo Err.Number, Err.Source, Err.Description
Err.Clear
WScript.Echo Err.Number, "[" & Err.Source & Err.Description & "]"
' expect: 11 Vellum Div by 0
' expect: 500 Vellum Unknown name
' expect: 424 Vellum No object
' expect: 438 Vellum No member
' expect: 5 Vellum Invalid argument
' expect: 5 Vellum Invalid argument
' expect: 70000 mine seventy thousand
' expect: 9 mine only the text
' expect: 17 12 2.5
' expect: 0 []
