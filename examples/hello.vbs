' The smallest tour: values, a loop, a procedure and a JSON value.
Dim name : name = "world"
WScript.Echo "Hello, " & name & "!"

Function Square(n)
    Square = n * n
End Function

Dim i
For i = 1 To 3
    WScript.Echo i, "squared is", Square(i)
Next
