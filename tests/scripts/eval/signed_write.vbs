' A sign right after "=" or ":=" starts the value written, also when the
' target is an element, a member or an indexed property whose last index
' is still on the stack: a(1) = -1 writes -1, it does not subtract.
Class Cell
    Public v
    Public Default Property Get Item(k)
        Item = v
    End Property
    Public Property Let Item(k, x)
        v = k & ":" & x
    End Property
End Class
Dim a(2)
Set c = New Cell
a(1) = -1
a(2) := +2
WScript.Echo a(1), a(2)
c.v = -3
WScript.Echo c.v
c.Item("k") = -4
WScript.Echo c.v
c("j") = - 5 * 2
WScript.Echo c.v
c.v := -6
WScript.Echo c.v
x = 7 - -1
WScript.Echo x, a(1) - 1, a(1) = -1
' expect: -1 2
' expect: -3
' expect: k:-4
' expect: j:-10
' expect: -6
' expect: 8 -2 -1
