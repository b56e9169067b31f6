' A Class_Terminate run while the script's variables are released may store
' a new instance into a variable already emptied; that instance is released
' too, while the other variables are still in place.
Class T
    Public name
    Public Sub Class_Terminate
        WScript.Echo "bye " & name & " " & TypeName(log)
        If name = "b" Then
            Set c = New T
            c.name = "late"
        End If
    End Sub
End Class
Dim log, a, b, c
log = "kept"
Set a = New T : a.name = "a"
Set b = New T : b.name = "b"
' expect: bye b String
' expect: bye a String
' expect: bye late Empty
