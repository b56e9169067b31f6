' Procedures, defaults, by-reference arguments, several return values, closures.
Function Greet(name, greeting = "Hello")
    Greet = greeting & ", " & name & "!"
End Function
WScript.Echo Greet("Ann"), Greet("Bob", "Hi")

Sub AddOne(v)
    v = v + 1
End Sub
n = 1
AddOne n
WScript.Echo n

Function DivMod(a, b)
    Return a / b, a Mod b
End Function
q, r = DivMod(7, 2)
WScript.Echo q, r

Function Multiplier(factor)
    Multiplier = Function(x)
        Return x * factor
    End Function
End Function
Set triple = Multiplier(3)
WScript.Echo triple(5), triple(10)

' expect: Hello, Ann! Hi, Bob!
' expect: 2
' expect: 3.5 1
' expect: 15 30
