' Date arithmetic and formatting: the placeholders of old now compute.
d = DateSerial(2020, 13, 1)
WScript.Echo d, DateSerial(2020, 3, 0), TimeSerial(0, 90, 0), DateValue("2020/02/29 13:05"), TimeValue("13:05:30")
WScript.Echo DateDiff("d", #2020-01-01#, #2020-03-01#), DateDiff("m", #2020-01-31#, #2020-02-01#), DatePart("q", d), DatePart("w", #2020-02-29#)
WScript.Echo FormatNumber(1234.5), FormatNumber(0.5, 0), FormatCurrency(-3), FormatPercent(0.25, 0), FormatDateTime(#2020-02-29 13:05#, vbShortTime)
WScript.Echo Now() > #2020-01-01#, Year("2021/05/06"), IsNull(Month(Null))
' expect: 2021/01/01 2020/02/29 01:30:00 2020/02/29 13:05:30
' expect: 60 1 1 7
' expect: 1,234.50 1 -$3.00 25% 13:05
' expect: -1 2021 -1
