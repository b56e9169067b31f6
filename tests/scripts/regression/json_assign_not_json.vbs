' Giving a JSON value a text that is not JSON fails with "Invalid argument",
' which the script can catch; the value keeps what it held. Well-formed text,
' whole or as members or elements to merge, is still read.
Set o = {"a": 1}
Set a = [1]
On Error Resume Next
For Each bad In Array("{not json", "not json", "{""k"" 1}", "{""k"": 1,}", "{""k"": tru}", "{""k"": 01}")
  Err.Clear
  o() = bad
  r = r & Err.Number & " "
Next
WScript.Echo Trim(r), o
r = ""
For Each bad In Array("[1, ", "[1, }", "[1 2]", "[""x]", "1,, 2")
  Err.Clear
  a() = bad
  r = r & Err.Number & " "
Next
WScript.Echo Trim(r), a, Err.Description
Err.Clear
o() = "{""b"": [true, null, -1.5e2, ""\u00e9""], ""c"": {}}"
a() = "2, ""ten"""
WScript.Echo Err.Number, o, a
On Error GoTo 0
o() = "{"
' expect: 5 5 5 5 5 5 {"a":1}
' expect: 5 5 5 5 5 [1] Invalid argument
' expect: 0 {"b":[true,null,-150,"é"],"c":{}} [1,2,"ten"]
' expect error: ![0x80070057]Invalid argument in line:25
