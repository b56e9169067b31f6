' An integer For loop with arithmetic in its body.
s = 0
For i = 1 To 3000000
  s = s + (i * 2) Mod 7
Next
WScript.Echo s
