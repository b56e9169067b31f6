' Elements of a multi-dimensional array are stored row-major over the
' declared bounds; ReDim Preserve keeps every element whose indexes still
' exist. Non-integer indexes convert as CLngLng does.
Dim m(1, 2)
For i = 0 To 1
  For j = 0 To 2
    m(i, j) = i * 10 + j
  Next
Next
WScript.Echo m(0, 2), m(1, 0), m(1, 2), UBound(m, 1), UBound(m, 2)
ReDim Preserve m(2, 1)
WScript.Echo m(0, 1), m(1, 0), m(1, 1), IsEmpty(m(2, 0))
a = Array("x", "y", "z")
WScript.Echo a(1.9), a("2"), a(0.2)
ReDim Preserve n(2)
n(2) = "new"
WScript.Echo UBound(n), n(2)
ReDim e(-1)
WScript.Echo UBound(e)
' expect: 2 10 12 1 2
' expect: 1 10 11 -1
' expect: y z x
' expect: 2 new
' expect: -1
