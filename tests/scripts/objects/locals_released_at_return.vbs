' A procedure's slots go when it returns, slot by slot (its result, its
' parameters, then its locals as declared), before the caller goes on; a
' With target left open by Exit Sub goes with them; each call starts from
' fresh locals whatever the last call left in them, at any depth, in a
' method as in a procedure, and when an error leaves the procedure.
Class Tag
    Public name
    Private Sub Class_Terminate
        WScript.Echo "gone " & name
    End Sub
End Class
Function Make(n)
    Set Make = New Tag
    Make.name = n
End Function
Sub Work(p)
    Dim a, b
    Set b = Make("b" & p)
    Set a = Make("a" & p)
    With Make("with" & p)
        WScript.Echo "in " & .name
        If p = 1 Then Exit Sub
    End With
    WScript.Echo "end of work " & p
End Sub
Work 1
WScript.Echo "back"
Work 2
Function Fresh(v)
    Dim k, arr(1)
    k = k + v
    arr(1) = arr(1) & v
    Fresh = k & arr(1)
End Function
WScript.Echo Fresh(1), Fresh(2)
Sub Nest(d)
    Dim t
    Set t = Make("level" & d)
    If d < 2 Then Nest d + 1
    WScript.Echo "leaving " & d
End Sub
Nest 0
Class Holder
    Public Function Hold(n)
        Dim first, second
        Set second = Make("second" & n)
        Set first = Make("first" & n)
        Hold = n
    End Function
End Class
Set h = New Holder
WScript.Echo h.Hold(1) + h.Hold(2)
Sub Fails()
    Dim z
    Set z = Make("z")
    x = 1 / 0
End Sub
On Error Resume Next
Fails
WScript.Echo "after fails", Err.Number
' expect: in with1
' expect: gone a1
' expect: gone b1
' expect: gone with1
' expect: back
' expect: in with2
' expect: gone with2
' expect: end of work 2
' expect: gone a2
' expect: gone b2
' expect: 11 22
' expect: leaving 2
' expect: gone level2
' expect: leaving 1
' expect: gone level1
' expect: leaving 0
' expect: gone level0
' expect: gone first1
' expect: gone second1
' expect: gone first2
' expect: gone second2
' expect: 3
' expect: gone z
' expect: after fails 11
