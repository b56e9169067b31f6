' A "(" after a name opens arguments or indexes; after ",", an operator or
' "=" it groups. Word kinds decide, never their text: the string "," is not
' a comma.
WScript.Echo 1, (2 + 3) * 4
x = (2 + 3) * 4 = 20
WScript.Echo x, 2 * (3 + 4)
a = Array(10, 20)
WScript.Echo a(0) + (a(1) - 5), -(1 + 2), +(4), 1, +2
i = 1
j = i++ + 10
WScript.Echo i, j
k = i-- - 1
WScript.Echo i, k
WScript.Echo "5," - 1
' expect: 1 20
' expect: -1 14
' expect: 25 -3 4 1 2
' expect: 2 11
' expect: 1 1
' expect: 4
