' A script's own class named RegExp is the one New makes: the built-in
' class name gives way to it.
Class RegExp
    Public Pattern
    Public Function Test(s)
        Test = "own " & s
    End Function
End Class
Set re = New RegExp
re.Pattern = "x"
WScript.Echo re.Test("y"), re.Pattern
Set std = CreateObject("Wisp.RegExp")
std.Pattern = "y"
WScript.Echo std.Test("y")
' expect: own y x
' expect: -1
