' Instances still held when the script ends are terminated in the reverse
' order of their variables, while the other variables are still there.
Dim log, a, b
log = "start"
Class T
    Public name
    Public Sub Class_Terminate
        log = log & "+" & name
        WScript.Echo log
    End Sub
End Class
Set a = New T : a.name = "a"
Set b = New T : b.name = "b"
' expect: start+b
' expect: start+b+a
