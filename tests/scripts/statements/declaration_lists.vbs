' Const and ReDim take a list: every name of the list is defined or
' redimensioned, ReDim Preserve keeping the elements of each.
Const A = 1, B = 2
Const Greeting = "hi", Limit = -5, When = #2020/01/31#
WScript.Echo A, B, Greeting, Limit, When
n = 2 : m = 3
ReDim x(n), y(m), z(n, m)
WScript.Echo UBound(x), UBound(y), UBound(z, 1), UBound(z, 2)
x(2) = "kept" : y(3) = "too"
ReDim Preserve x(n + 1), y(m + 1)
WScript.Echo UBound(x), UBound(y), x(2), y(3)
Dim fixed(B), grid(A, B)
WScript.Echo UBound(fixed), UBound(grid, 1), UBound(grid, 2)
' expect: 1 2 hi -5 2020/01/31
' expect: 2 3 2 3
' expect: 3 4 kept too
' expect: 2 1 2
