' An error inside a method reaches the caller with its number and text, and
' the object stays usable; more arguments than parameters are refused. Not
' handled, it is reported at the line inside the method where it happened.
Class Box
    Public Function Fail()
        Fail = 1 / 0
    End Function
    Public Function Ok(a)
        Ok = "ok " & a
    End Function
End Class
Set b = New Box
On Error Resume Next
x = b.Fail()
WScript.Echo Err.Number, Err.Description
Err.Clear
y = b.Ok(1, 2)
WScript.Echo Err.Number, Err.Description
On Error GoTo 0
WScript.Echo b.Ok(3)
z = b.Fail()
' expect: 11 Div by 0
' expect: 450 Bad param count
' expect: ok 3
' expect error: ![0x80004005]Div by 0 in line:6
