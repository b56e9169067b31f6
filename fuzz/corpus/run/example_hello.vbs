' The smallest tour: a variable, a loop and a procedure.
' Run it with: build/bin/wisp examples/hello.vbs   (or: make run)
Dim name : name = "world"
WScript.Echo "Hello, " & name & "!"

Function Square(n)
    Square = n * n
End Function

Dim i
For i = 1 To 3
    WScript.Echo i, "squared is", Square(i)
Next

' expect: Hello, world!
' expect: 1 squared is 1
' expect: 2 squared is 4
' expect: 3 squared is 9
