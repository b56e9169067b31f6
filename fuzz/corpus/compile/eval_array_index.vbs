Dim a(2)
a(2) = 1
WScript.Echo a(2)
WScript.Echo a(-1)
' expect: 1
' expect error: ![0x80004005]Invalid array index in line:4
