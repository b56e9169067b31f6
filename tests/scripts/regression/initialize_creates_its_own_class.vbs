' Regression: a Class_Initialize that creates an instance of its own class
' nested runs on the C++ stack until it overflowed (the process died of a
' segmentation fault; found by the run fuzz target). The nesting now ends in
' an error of the script, at the New inside Class_Initialize.
Class C
    Private Sub Class_Initialize
        Set x = New C
    End Sub
End Class
Set c = New C
' expect error: ![0x80004005]Out of stack space in line:7
