' JSON literals: nested arrays, members by reference, doubles written in
' their shortest exact form.
a = [[1, 2], 3]
WScript.Echo a.length, a(0).length
o = {"d": 1000.0, "e": 0.1, "f": 1.23456789, "s": "x\"y"}
WScript.Echo o
o.d = o.d + 1
WScript.Echo o.d, o("e")
' expect: 2 2
' expect: {"d":1000,"e":0.1,"f":1.23456789,"s":"x\"y"}
' expect: 1001 0.1
