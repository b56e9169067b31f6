' Values and operators. Run: build/bin/wisp examples/01_values.vbs
WScript.Echo 42, &HFF, &B101, 1.5, "text", True, #2020/01/31#
WScript.Echo TypeName(42), TypeName(1.5), TypeName("s"), TypeName(Null)
WScript.Echo 2 + 3 * 4, (2 + 3) * 4, 7 / 2, 7 Mod 3, 2 ^ 10
WScript.Echo "a" & 1 & "b", 1.5 + "2", 1 + CLnglng("2")
WScript.Echo 1 = 1, 1 === "1", "a" = "A", Not True
i = 1
j = i++
WScript.Echo i, j
Dim nothingYet
WScript.Echo nothingYet ?? "default"

' expect: 42 255 5 1.5 text -1 2020/01/31
' expect: Longlong Double String Null
' expect: 14 20 3.5 1 1024
' expect: a1b 3.5 3
' expect: -1 0 0 0
' expect: 2 1
' expect: default
