' Builds a string of size characters piece by piece, then searches it
' size * 2 / 5 times for 3-character pieces.
size = 50000
If WScript.Arguments.Count > 0 Then size = CLngLng(WScript.Arguments(0))
a = "abcdefghijklmnopqrstuvwxyz"
s = ""
For i = 0 To size - 1
  s = s & Mid(a, (i Mod 26) + 1, 1)
Next
n = Len(s)
starts = size * 4 \ 5
For i = 0 To size * 2 \ 5 - 1
  p = Mid(a, (i Mod 24) + 1, 3)
  n = n + InStr((i * 7) Mod starts + 1, s, p)
Next
WScript.Echo n
