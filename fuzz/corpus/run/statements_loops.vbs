' Do While / Do Until / While, Exit Do from nested blocks, and loops that
' never run skipping their nested loops whole.
i = 0
Do While i < 3
  i = i + 1
Loop
Do Until i = 0
  i = i - 1
Loop
s = ""
While Len(s) < 3
  s = s & "x"
Wend
WScript.Echo i, s
n = 0
Do While True
  n = n + 1
  For j = 1 To 2
    If n = 3 Then
      Do Until False
        Exit Do
      Loop
      Exit Do
    End If
  Next
Loop
WScript.Echo "left at", n, j
Do While False
  Do While True
    WScript.Echo "never"
  Loop
  While True
  Wend
Loop
WScript.Echo "done"
' expect: 0 xxx
' expect: left at 3 1
' expect: done
