' A collection written in the language itself: its indexed Property Let is
' reached from inside the class (Item(k) = v, Value = v, Set Item(k) = obj,
' Item(k) := v) and through the default property from outside (o(k) = v),
' as o.Item(k) = v is. Reading stays a call of the Property Get, also in a
' comparison that only looks like an assignment.
Class Table
    Private keys, values, n
    Private Sub Class_Initialize
        n = 0
        ReDim keys(4)
        ReDim values(4)
    End Sub
    Private Function Find(k)
        Find = -1
        For i = 0 To n - 1
            If keys(i) = k Then Find = i
        Next
    End Function
    Public Default Property Get Item(k)
        Dim i : i = Find(k)
        If i >= 0 Then Item = values(i)
    End Property
    Public Property Let Item(k, v)
        Dim i : i = Find(k)
        If i < 0 Then
            i = n
            n = n + 1
            keys(i) = k
        End If
        values(i) = v
    End Property
    Public Property Get Count
        Count = n
    End Property
    Private Property Let Count(v)
        n = v
    End Property
    Public Property Get Last
        Last = Item(keys(n - 1))
    End Property
    Public Sub Fill()
        Item("n") = 8
        Item("n") = Item("n") + 1
        Item(Key(2)) = "two"
        Item("c") := "colon"
    End Sub
    Public Function Key(i)
        Key = "k" & i
    End Function
    Public Function Matches(k, v)
        Matches = False
        If Item(k) = v Then Matches = True
    End Function
    Public Sub Forget()
        Count = 0
    End Sub
End Class

Set t = New Table
t.Item("a") = 1
t("z") = 9
t.Fill
WScript.Echo t.Count, t("a"), t.Item("z"), t("n"), t("k2"), t("c"), t.Last
WScript.Echo t.Matches("n", 9), t.Matches("n", 8), t("n") = 9
x = t("z") = 9
WScript.Echo x
t.Forget
WScript.Echo t.Count, t("a") = ""
' expect: 5 1 9 9 two colon colon
' expect: -1 0 -1
' expect: -1
' expect: 0 -1

' Property Set is the same write as Property Let: Set or not, the value
' (an object here) reaches it, from outside and from inside the class.
Class Holder
    Private held
    Public Property Get Thing()
        Set Thing = held
    End Property
    Public Property Set Thing(o)
        Set held = o
    End Property
    Public Sub Hold(o)
        Set Thing = o
    End Sub
End Class
Class Named
    Public name
End Class
Set h = New Holder
Set a = New Named : a.name = "first"
Set b = New Named : b.name = "second"
Set h.Thing = a
WScript.Echo h.Thing.name
h.Hold b
WScript.Echo h.Thing.name, h.Thing Is b
' expect: first
' expect: second -1

' Writing through the default property needs a public Let: a private one is
' not reached from outside, and an error inside a Let reaches the caller.
Class Strict
    Public Default Property Get Item(k)
        Item = k
    End Property
    Private Property Let Item(k, v)
    End Property
End Class
Class Picky
    Public Default Property Get Item(k)
        Item = k
    End Property
    Public Property Let Item(k, v)
        If v < 0 Then Err.Raise 5, "Picky", "Negative"
    End Property
    Public Sub Put(k, v)
        Item(k) = v
    End Sub
End Class
Set s = New Strict
Set p = New Picky
On Error Resume Next
s("k") = 1
WScript.Echo Err.Number, Err.Description
Err.Clear
p("k") = -1
WScript.Echo Err.Number, Err.Description
Err.Clear
p.Put "k", -2
WScript.Echo Err.Number, Err.Description
' expect: 450 Bad param count
' expect: 5 Negative
' expect: 5 Negative
