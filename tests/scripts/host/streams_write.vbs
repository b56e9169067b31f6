' StdOut and StdErr write text as UTF-8 without or with a line end; what
' they write stays in order with Echo and the notices on the same stream.
Set out = WScript.StdOut
out.Write "a"
out.Write 1
WScript.Echo "b"
out.WriteLine "é€😀"
out.WriteLine
On Error Resume Next
out.Write Array(1)
WScript.Echo Err.Number
On Error GoTo 0
out.WriteLine "z"
WScript.StdErr.Write "to "
WScript.StdErr.WriteLine "standard error"
WScript.Echo out.Line, out.Column
out.WriteBlankLines 2
out.WriteBlankLines 0
out.Write "col"
WScript.Echo "", out.Line, out.Column
On Error Resume Next
x = out.ReadLine
WScript.Echo Err.Number, Err.Description
Err.Clear
out.Write Null
WScript.Echo Err.Number
Err.Clear
WScript.StdErr.Close
WScript.StdErr.WriteLine "closed"
WScript.Echo Err.Number, Err.Description
' expect: a1b
' expect: é€😀
' expect:
' expect notice: VariantChangeType: Implement here 'conversion.cpp' line 1. (vt:8204->8)
' expect: 5
' expect: z
' expect: 4 1
' expect:
' expect:
' expect: col 6 4
' expect: 54 Bad file mode
' expect: 94
' expect: 54 Bad file mode
' expect error: to standard error
' expect status: 0
