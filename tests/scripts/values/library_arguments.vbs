' Library functions take the kinds of argument scripts pass: numbers where
' text is wanted, doubles and numeric text where a count is wanted, Null
' text gives Null; and the character, escape and name functions.
WScript.Echo Len(123), Left(12345, 2), Replace(123, 2, 9), Left("abcdef", 2.0), Mid("abcdef", "2", 1)
WScript.Echo InStr(1, "ABC", "b", vbTextCompare), StrComp("a", "A", 1), Replace("aAa", "a", "x", 1, -1, 1)
WScript.Echo IsNull(Len(Null)), IsNull(UCase(Null)), CInt("4") + CInt(5), CLng(2.7), CByte("5"), CCur(5), CInt(2.5), CInt(3.5)
WScript.Echo Chr(72) & Chr(105), Asc("A"), Escape("a b&c"), Unescape("a%20b%26c"), MonthName(1), MonthName(1, True), WeekdayName(7), WeekdayName(1, True, vbMonday)
WScript.Echo Int("3.7"), Round("2.5"), Abs(-True), TypeName(CInt(1)), TypeName(CLng(1)), TypeName(CByte(1)), CStr(1/3)
On Error Resume Next
x = CInt(40000)
WScript.Echo Err.Number, Err.Description : Err.Clear
x = CLng("abc")
WScript.Echo Err.Number, Err.Description : Err.Clear
x = CStr(Null)
WScript.Echo Err.Number, Err.Description : Err.Clear
' expect: 3 12 193 ab b
' expect: 2 0 xxx
' expect: -1 -1 9 3 5 5 2 4
' expect: Hi 65 a%20b%26c a b&c January Jan Saturday Mon
' expect: 3 3 1 Integer Long Byte 0.333333333333333
' expect: 6 Overflow
' expect: 13 Type mismatch
' expect: 94 Invalid use of Null
