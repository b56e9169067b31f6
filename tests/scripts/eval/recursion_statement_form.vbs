' Inside a procedure, a statement that starts with the procedure's own name
' and has arguments calls it; the name alone, or before "=", is the result.
Sub Hanoi(n, from, via, dest)
  If n = 0 Then Exit Sub
  Hanoi n - 1, from, dest, via
  moves = moves & from & dest & " "
  Hanoi n - 1, via, from, dest
End Sub
moves = ""
Hanoi 3, "A", "B", "C"
WScript.Echo Trim(moves)
Sub R(n)
  If n > 0 Then R n - 1
  WScript.Echo "R", n
End Sub
R 2
Function Fact(n)
  Fact = 1
  If n > 1 Then Fact = n * Fact(n - 1)
End Function
WScript.Echo Fact(5)
Function Count(n)
  If n > 0 Then Count n - 1 Else Count = "unused"
  Count = n
End Function
WScript.Echo Count(3)
' expect: AC AB CB AC BA BC AC
' expect: R 0
' expect: R 1
' expect: R 2
' expect: 120
' expect: 3
