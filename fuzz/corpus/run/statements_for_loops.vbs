' For with and without Step, the variable after the loop, Next with a name,
' Exit For leaving only the innermost loop, and bounds read once.
s = ""
For i = 1 To 3 : s = s & i : Next
WScript.Echo s, i
s = ""
For i = 10 To 1 Step -4
  s = s & i & " "
Next i
WScript.Echo s & "/" & i
For i = 1 To 0
  For j = 1 To 2
    WScript.Echo "never"
  Next
Next
WScript.Echo "empty", i
For i = 1 To 3
  For j = 1 To 3
    If j = 2 Then Exit For
    WScript.Echo i, j
  Next
Next
last = 3
stp = 1
For i = 1 To last Step stp
  last = 10
  stp = 5
  WScript.Echo "bounds kept", i
Next
For d = 0.5 To 2
  WScript.Echo "double", d
Next
' expect: 123 4
' expect: 10 6 2 /-2
' expect: empty 1
' expect: 1 1
' expect: 2 1
' expect: 3 1
' expect: bounds kept 1
' expect: bounds kept 2
' expect: bounds kept 3
' expect: double 0.5
' expect: double 1.5
