' A library function or a procedure named without "(" inside an expression
' is called with no arguments and leaves the "," or ")" after it to the
' expression around it; at the start of a statement its arguments follow.
WScript.Echo Year(Now) = Year(Date), Month(Now) = Month(Date)
WScript.Echo TypeName(Timer), Len("ab")
Function Seven()
  Seven = 7
End Function
Sub Show(a, b)
  WScript.Echo a & "/" & b
End Sub
WScript.Echo Seven, Seven + 1, Abs(Seven), Seven * Seven
Show Seven, Seven - 1
x = Seven : WScript.Echo x
If Seven = 7 Then WScript.Echo "seven"
For i = 6 To Seven : n = n + 1 : Next
WScript.Echo n
' expect: -1 -1
' expect: Double 2
' expect: 7 8 7 49
' expect: 7/6
' expect: 7
' expect: seven
' expect: 2
