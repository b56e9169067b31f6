' A procedure object works on the program's own variables; a closure keeps
' the values it captured when it was made, a by-reference parameter's value
' included; an object a closure captured may go away, and using it then is
' an ordinary script error, reported at the closure's line that used it.
Dim total, i, fs(2), n
total = 5
Function AddTotal(k)
    total = total + k
    AddTotal = total
End Function
Set f = GetRef("AddTotal")
WScript.Echo f(2), total
Function MakeAdder(m)
    Set MakeAdder = Function(x) : Return x + m : End Function
End Function
Set add3 = MakeAdder(3)
WScript.Echo add3(4)
Sub Capture(p)
    Set g = Function() : Return p : End Function
    p = 99
    WScript.Echo g()
End Sub
y = 7
Capture y
WScript.Echo y
For i = 0 To 2
    Set fs(i) = Function() : Return i * 10 : End Function
Next
WScript.Echo fs(0)(), fs(2)()
Class Node
    Public peer
End Class
Set n = New Node
n.peer = "p"
Set k = Function() : Return n.peer : End Function
WScript.Echo k()
Set n = Nothing
x = k()
' expect: 7 7
' expect: 7
' expect: 7
' expect: 99
' expect: 0 20
' expect: p
' expect error: ![0x80004005]No member in line:35
