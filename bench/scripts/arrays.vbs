' Fills a large array and sums it.
size = 1000000
If WScript.Arguments.Count > 0 Then size = CLngLng(WScript.Arguments(0))
ReDim a(size - 1)
For i = 0 To size - 1
  a(i) = (i * 3) Mod 11
Next
s = 0
For i = 0 To size - 1
  s = s + a(i)
Next
WScript.Echo s
