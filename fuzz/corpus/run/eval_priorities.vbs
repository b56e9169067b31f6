' Operator priorities: unary signs bind tightest, equal priorities associate
' to the left, comparisons sit below arithmetic and above Not/And/Or/Xor.
WScript.Echo 2 + 3 * 4, (2 + 3) * 4, 2 ^ 3 ^ 2, -2 ^ 2, 10 - 2 - 3, 7 Mod 4 * 2
WScript.Echo 2 - -3, 5 -2, 1 + 2 & 3, "a" & 1 + 2
x = True Or False And False
y = Not True And False
z = 1 < 2 And Not 1 = 2
WScript.Echo x, y, z, True Xor True Or True
' expect: 14 20 64 4 5 7
' expect: 5 3 33 a3
' expect: -1 0 -1 0
