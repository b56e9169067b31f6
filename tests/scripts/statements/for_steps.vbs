' Counted loops with steps of every kind: the variable's values, its type
' after the loop, a step that carries it past the largest integer (the sum
' wraps around), and a variable the body changes.
Sub Run(first, last, stp)
  Dim i, s, n
  s = ""
  n = 0
  For i = first To last Step stp
    s = s & i & " "
    n = n + 1
    If n = 4 Then Exit For
  Next
  WScript.Echo s & "| " & TypeName(i) & " " & i
End Sub
Run 1, 3, 1
Run 3, 1, -1
Run 1, 0, 1
Run 0, 0, -1
Run 1, 2, 0.5
Run 2, 1, -0.75
Run 1.5, 3, 1
Run CInt(1), 3, CInt(1)
Run CByte(250), 255, CByte(2)
Run 1, 2.5, 1
Run 1, CLng(3), 1
Run 9223372036854775806, 9223372036854775807, 1
Run -9223372036854775807, -9223372036854775807 - 1, -1
Run 5, 1, 0
For i = 1 To 10
  If i = 2 Then i = 7.5
  s = s & i & " "
Next
WScript.Echo s & "| " & TypeName(i) & " " & i
s = ""
For i = 1 To 6
  If i = 2 Then i = "4"
  s = s & i & " "
Next
WScript.Echo s & "| " & TypeName(i) & " " & i
' expect: 1 2 3 | Longlong 4
' expect: 3 2 1 | Longlong 0
' expect: | Longlong 1
' expect: 0 | Longlong -1
' expect: 1 1.5 2 | Double 2.5
' expect: 2 1.25 | Double 0.5
' expect: 1.5 2.5 | Double 3.5
' expect: 1 2 3 | Longlong 4
' expect: 250 252 254 | Longlong 256
' expect: 1 2 | Longlong 3
' expect: 1 2 3 | Longlong 4
' expect: 9223372036854775806 9223372036854775807 -9223372036854775808 -9223372036854775807 | Longlong -9223372036854775807
' expect: -9223372036854775807 -9223372036854775808 9223372036854775807 9223372036854775806 | Longlong 9223372036854775806
' expect: 5 5 5 5 | Longlong 5
' expect: 1 7.5 8.5 9.5 | Double 10.5
' expect: 1 4 5 6 | Double 7
