' Releasing the head of a long chain of linked instances releases every
' link, each running its Class_Terminate, without nesting one destruction
' inside the other for the whole length of the chain.
Class Link
    Public nxt
    Public Sub Class_Terminate
        gone = gone + 1
    End Sub
End Class
Dim gone
gone = 0
Set head = Nothing
For i = 1 To 200000
    Set l = New Link
    Set l.nxt = head
    Set head = l
Next
Set l = Nothing
Set head = Nothing
WScript.Echo gone
Set head = Nothing
For i = 1 To 100000
    Set l = New Link
    Set l.nxt = head
    Set head = l
Next
Set l = Nothing
' expect: 200000
