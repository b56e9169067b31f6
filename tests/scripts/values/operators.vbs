' The everyday idioms of arithmetic on mixed values: an undeclared total
' starts Empty, text beside a number reads as a number, Booleans count -1,
' Null spreads and counts as False in a condition, \ and Mod round first.
Dim total
For i = 1 To 3
    total = total + i
Next
WScript.Echo total, "Total: " + "5", 1 + "2", "1" + "2", True + 1, Empty + 1
WScript.Echo 2.0 ^ 2, "3" ^ 2, 4 ^ 0.5, 2 ^ 10, 7 \ 2, -7 \ 2, 7.5 Mod 2, 2 + 3 \ 2 Mod 5
WScript.Echo 10 And 6, 10 Or 6, 10 Xor 6, Not 10, True And 6, True And False, Not True
WScript.Echo 2147483647 + 1, 9223372036854775807 + 1, 1 / 3, 0.1 + 0.2, 123456789.123
n = 100 : steps = 0
Do While n Mod 2 = 0
    n = n / 2 : steps = steps + 1
Loop
WScript.Echo n, steps
WScript.Echo Empty = 0, Empty = "", Empty = Empty, 10 < "9", True = -1, False < 0.5
WScript.Echo IsNull(Null + 1), IsNull(Null = Null), IsNull(Null And True), Null And False, True Or Null
If Null Then WScript.Echo "no" Else WScript.Echo "Null is not True"
Do Until Null
    WScript.Echo "Until Null runs" : Exit Do
Loop
d = #2020-01-02#
WScript.Echo d - #2020-01-01#, d + 1, 1 + d, d - 0.5, d > #2020-01-01#, d > 43831, TypeName(d + 1)
On Error Resume Next
x = "abc" + 1
WScript.Echo Err.Number, Err.Description : Err.Clear
x = 5 \ 0
WScript.Echo Err.Number, Err.Description : Err.Clear
x = 2.5 ^ 100 Mod 2
WScript.Echo Err.Number, Err.Description : Err.Clear
x = -"x"
WScript.Echo Err.Number, Err.Description : Err.Clear
' expect: 6 Total: 5 3 12 0 1
' expect: 4 9 2 1024 3 -3 0 3
' expect: 2 14 12 -11 6 0 0
' expect: 2147483648 -9223372036854775808 0.333333333333333 0.3 123456789.123
' expect: 25 2
' expect: -1 -1 -1 -1 -1 -1
' expect: -1 -1 -1 0 -1
' expect: Null is not True
' expect: Until Null runs
' expect: 1 2020/01/03 2020/01/03 2020/01/01 12:00:00 -1 -1 Date
' expect: 13 Type mismatch
' expect: 11 Div by 0
' expect: 6 Overflow
' expect: 13 Type mismatch
