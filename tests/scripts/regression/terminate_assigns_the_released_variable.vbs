' Regression: releasing an object through a variable ran its Class_Terminate
' while the variable still held the object; a Class_Terminate that assigned
' that variable released the object a second time (double free, the process
' aborted). The variable reads as Empty while the object goes away.
Dim a, seen
Class T
    Public Sub Class_Terminate
        seen = TypeName(a)
        Set a = Nothing
    End Sub
End Class
Set a = New T
Set a = Nothing
WScript.Echo seen
' expect: Empty
Set a = New T
a = 5
WScript.Echo seen & " " & TypeName(a)
' expect: Empty Longlong
