' Builds a 50,000-character string piece by piece, then searches it.
a = "abcdefghijklmnopqrstuvwxyz"
s = ""
For i = 0 To 49999
  s = s & Mid(a, (i Mod 26) + 1, 1)
Next
n = Len(s)
For i = 0 To 19999
  p = Mid(a, (i Mod 24) + 1, 3)
  n = n + InStr((i * 7) Mod 40000 + 1, s, p)
Next
WScript.Echo n
