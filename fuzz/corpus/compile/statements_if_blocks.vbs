' Block Ifs run exactly one branch; a branch that is not taken is skipped
' whole, nested blocks and one-line Ifs with their Elses included.
Function Grade(n)
  If n >= 90 Then
    Grade = "A"
  ElseIf n >= 50 Then
    If n >= 75 Then
      Grade = "B"
    Else
      Grade = "C"
    End If
  Else
    If n < 0 Then Grade = "bad" Else Grade = "F"
    If n = 0 Then
      Grade = Grade & "0"
    End If
  End If
End Function
WScript.Echo Grade(95), Grade(80), Grade(60), Grade(10), Grade(0), Grade(-1)
x = 0
If x = 1 Then
  If True Then WScript.Echo "skipped one-line" Else WScript.Echo "skipped else"
  WScript.Echo "skipped"
Else
  WScript.Echo "outer else"
End If
' expect: A B C F F0 bad
' expect: outer else
