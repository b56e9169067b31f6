' The script behind chat.html: one engine per connection; on_data gets
' every message and answers through Client.
Dim count
count = 0

Sub on_data(message)
    count = count + 1
    Client.Send "echo #" & count & ": " & message
End Sub
