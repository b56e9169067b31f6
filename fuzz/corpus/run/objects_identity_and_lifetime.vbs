' Me is the running instance; private Class_Initialize and Class_Terminate
' run; members looked up one after another on one object each keep their
' own identity; the last reference released runs Class_Terminate.
Class Counter
    Public n
    Private Sub Class_Initialize
        n = 10
        WScript.Echo "init"
    End Sub
    Private Sub Class_Terminate
        WScript.Echo "terminate", n
    End Sub
    Public Function Self()
        Set Self = Me
    End Function
    Public Function Twice(v)
        Twice = v * 2
    End Function
    Public Function Add(v)
        n = n + Me.Twice(v)
        Add = n
    End Function
End Class
Set c = New Counter
WScript.Echo c.Self() Is c, c Is New Counter
WScript.Echo c.Add(1)
c.n = c.Twice(c.n) + 1
WScript.Echo c.n
Set d = c
Set c = Nothing
WScript.Echo "still"
Set d = Nothing
WScript.Echo "after"
' expect: init
' expect: init
' expect: terminate 10
' expect: -1 0
' expect: 12
' expect: 25
' expect: still
' expect: terminate 25
' expect: after
