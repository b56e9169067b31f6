' StdIn reads UTF-8 text by lines, by characters or whole; Line and Column
' say where the next character is; reading past the end fails.
' stdin: héllo wörld
' stdin: second line
' stdin:
' stdin: fourth
' stdin: last€
Set i = WScript.StdIn
WScript.Echo i.Line, i.Column, i.AtEndOfStream, i.AtEndOfLine
WScript.Echo "[" & i.ReadLine & "]", i.Line, i.Column
WScript.Echo "[" & i.Read(3) & "]", i.Line, i.Column
i.Skip 4
WScript.Echo "[" & i.Read(1) & "]", i.AtEndOfLine
WScript.Echo "[" & i.Read(3) & "]", i.AtEndOfLine, i.Line, i.Column
i.SkipLine
WScript.Echo i.AtEndOfLine, "[" & i.ReadLine & "]", i.Line
WScript.Echo "[" & Replace(i.ReadAll, vbLf, "/") & "]", i.AtEndOfStream, i.AtEndOfLine, i.Line, i.Column
WScript.Echo "[" & i.ReadAll & "]", "[" & i.Read(0) & "]"
On Error Resume Next
x = i.ReadLine
WScript.Echo Err.Number, Err.Description
Err.Clear
i.SkipLine
WScript.Echo Err.Number
Err.Clear
x = i.Read(1)
WScript.Echo Err.Number
Err.Clear
i.Write "no"
WScript.Echo Err.Number, Err.Description
' expect: 1 1 0 0
' expect: [héllo wörld] 2 1
' expect: [sec] 2 4
' expect: [l] 0
' expect: [ine] -1 2 12
' expect: -1 [] 4
' expect: [fourth/last€/] -1 -1 6 1
' expect: [] []
' expect: 62 Input past end of file
' expect: 62
' expect: 62
' expect: 54 Bad file mode
