' An index list must name every dimension.
Dim m(2, 2)
m(1, 1) = "ok"
WScript.Echo m(1, 1)
WScript.Echo m(1)
' expect: ok
' expect error: ![0x80004005]Invalid array index in line:5
