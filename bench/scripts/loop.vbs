' An integer For loop with arithmetic in its body.
size = 3000000
If WScript.Arguments.Count > 0 Then size = CLngLng(WScript.Arguments(0))
s = 0
For i = 1 To size
  s = s + (i * 2) Mod 7
Next
WScript.Echo s
