' Err.Raise keeps the number as given, in 32 bits signed or unsigned, and
' an unhandled raise of a number that reads as a failure code ends the run
' with that code. A number that is no whole 32-bit number is refused.
On Error Resume Next
Err.Raise vbObjectError + 1, "mine", "first"
WScript.Echo Err.Number, Err.Number = vbObjectError + 1, Err.Number - vbObjectError
Err.Raise 65541
WScript.Echo Err.Number, Err.Source, Err.Description
Err.Raise -2147024809
WScript.Echo Err.Number
Err.Number = 4294967295
WScript.Echo Err.Number
Err.Clear
Err.Raise 4294967296
WScript.Echo Err.Number, Err.Description
Err.Clear
Err.Raise "many"
WScript.Echo Err.Number, Err.Description
Err.Clear
Err.Raise 0
WScript.Echo Err.Number, Err.Description
On Error GoTo 0
Err.Raise vbObjectError + 77, "Check", "too big"
' expect: 2147745793 -1 1
' expect: 65541 mine first
' expect: -2147024809
' expect: 4294967295
' expect: 6 Overflow
' expect: 13 Type mismatch
' expect: 5 Invalid argument
' expect error: ![0x8004004d]too big in line:23
