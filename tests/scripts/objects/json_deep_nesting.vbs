' JSON values nest at most 1,000 levels. Reading a text that nests deeper
' fails with an error the script can catch, however deep it goes; a value
' built deeper by hand has no text, and asking for it fails.
On Error Resume Next
Set o = {}
o() = "{""k"": " & String(20000, "[") & String(20000, "]") & "}"
WScript.Echo Err.Number, Err.Description
Err.Clear
o() = "{""k"": " & String(999, "[") & String(999, "]") & "}"
WScript.Echo Err.Number, Len(o())
Set a = [0]
For i = 1 To 1000
    Set b = [0]
    b(0) = a
    Set a = b
Next
s = a()
WScript.Echo Err.Number, Err.Description, IsEmpty(s)
On Error GoTo 0
s = a()
' expect: 5 Invalid argument
' expect: 0 2004
' expect: 16389 Object error -1
' expect error: ![0x80004005]Object error in line:20
