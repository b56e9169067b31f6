' A For without Next is refused before anything runs, so the division
' before it never fails either.
On Error Resume Next
x = 1 / 0
For i = 5 To 1
  WScript.Echo i
' expect error: ![0x80004005]'For' without 'Next' in line:5
' expect status: 255
