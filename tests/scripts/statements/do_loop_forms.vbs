' Do ... Loop, Do ... Loop While and Do ... Loop Until: the body runs before
' the test, Exit Do leaves each of them, and loops skipped whole pass over
' the condition written after their Loop.
i = 0
Do
  i = i + 1
  If i = 4 Then Exit Do
Loop
WScript.Echo "bare", i
i = 0
Do
  i = i + 1
Loop While i < 3
WScript.Echo "while", i
i = 10
Do
  i = i + 1
Loop While i < 3
WScript.Echo "once", i
i = 0
Do
  i = i + 2
Loop Until i >= 5
WScript.Echo "until", i
i = 0
Do
  i = i + 1
  Do
    i = i + 10
    If i > 100 Then Exit Do
  Loop Until False
  If i > 200 Then Exit Do
Loop While True
WScript.Echo "nested", i
x = 0
Do While False
  Do
  Loop Until x = 1
Loop
WScript.Echo "skipped", x
Do While True
  Exit Do
Loop Until x = 1
WScript.Echo "left", x
' expect: bare 4
' expect: while 3
' expect: once 11
' expect: until 6
' expect: nested 211
' expect: skipped 0
' expect: left 0
