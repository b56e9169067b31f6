' The chat behind chat.html: one engine per connection (per browser tab).
' The first message of a connection is its writer's name; every later one
' goes to every open connection of this script, its own tab included.
Dim nick
nick = ""

Sub on_data(message)
    If nick = "" Then
        nick = Left(Trim(message), 40)
        If nick = "" Then nick = "guest"
        Client.Broadcast "* " & nick & " joined"
    ElseIf Trim(message) <> "" Then
        Client.Broadcast nick & ": " & Left(message, 500)
    End If
End Sub

' The connection ends (the tab closed): the others hear of it.
Class Leaving
    Sub Class_Terminate()
        If nick <> "" Then Client.Broadcast "* " & nick & " left"
    End Sub
End Class
Dim farewell
Set farewell = New Leaving
