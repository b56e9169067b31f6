' Grouping parentheses nested inside each other, beside argument and index
' lists, around a whole condition and around an argument passed to a Sub.
a = Array(10, 20, 30)
Function Twice(x)
    Twice = x * 2
End Function
Sub Bump(x)
    x = x + 1
End Sub
WScript.Echo 0 + ((((1)))) + ((2) * (3)), -((-(4))), (((2 + 3) * (4 - 1)) - 5) \ 2
WScript.Echo a((0)), a(((1) + (1))), Twice((a(1))), Twice(((1) + (2)) * (3)), (Twice(1)) + (Twice((2)))
WScript.Echo "" & ("a" & ("b" & ("c"))), ((1 < 2) And (2 < 3)), Not ((1 = 2))
If ((a(0) = 10) And ((a(1)) = 20)) Then WScript.Echo "both"
n = 5
Bump n
Bump (n)
Call Bump((n))
WScript.Echo n
x = ((((((((((((((((((((7))))))))))))))))))))
WScript.Echo x, ((x)), (x) + (((x)))
' expect: 7 4 5
' expect: 10 30 40 18 6
' expect: abc -1 -1
' expect: both
' expect: 8
' expect: 7 7 14
