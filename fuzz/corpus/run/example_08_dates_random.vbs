' Dates and random numbers.
d = #2024/01/31 09:15:00#
WScript.Echo d, Year(d), Month(d), Day(d), Hour(d), Minute(d), Weekday(d)
WScript.Echo DateAdd("d", 1, d)
WScript.Echo DateAdd("m", 1, d)
WScript.Echo DateAdd("n", -30, d)
WScript.Echo Year(CDate("2000-06-15"))
WScript.Echo TypeName(Now()), TypeName(Timer())

' The same seed gives the same numbers.
a = Rnd(-1)
b = Rnd()
c = Rnd(-1)
WScript.Echo a = c, a = b
Randomize 7
dice = Int(Rnd() * 6) + 1
WScript.Echo dice >= 1 And dice <= 6

' expect: 2024/01/31 09:15:00 2024 1 31 9 15 4
' expect: 2024/02/01 09:15:00
' expect: 2024/03/02 09:15:00
' expect: 2024/01/31 08:45:00
' expect: 2000
' expect: Date Double
' expect: -1 0
' expect: -1
