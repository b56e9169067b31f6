' Fills a large array and sums it.
ReDim a(999999)
For i = 0 To 999999
  a(i) = (i * 3) Mod 11
Next
s = 0
For i = 0 To 999999
  s = s + a(i)
Next
WScript.Echo s
