' A class with private state, properties, a default member and lifetime events.
Class Stack
    Private items(), count
    Private Sub Class_Initialize()
        ReDim items(4)
        count = 0
    End Sub
    Private Sub Class_Terminate()
        WScript.Echo "stack released"
    End Sub
    Public Sub Push(v)
        If count > UBound(items) Then ReDim Preserve items(count * 2)
        items(count) = v
        count = count + 1
    End Sub
    Public Function Pop()
        count = count - 1
        Pop = items(count)
    End Function
    Public Property Get Size()
        Size = count
    End Property
    Public Default Function Peek()
        Peek = items(count - 1)
    End Function
End Class

Set s = New Stack
For i = 1 To 6
    s.Push i * 10
Next
WScript.Echo s.Size, s(), s.Pop(), s.Pop(), s.Size
Set s = Nothing
WScript.Echo "done"

' expect: 6 60 60 50 4
' expect: stack released
' expect: done
