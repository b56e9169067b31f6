' ByVal gives the procedure its own copy of a variable argument; ByRef, like
' a parameter without either word, shares the caller's variable. Arrays are
' copied whole; an object stays the same object.
Sub Swap(ByRef a, ByRef b)
  Dim t : t = a : a = b : b = t
End Sub
x = 1 : y = 2
Swap x, y
WScript.Echo x, y
Sub Bump(ByVal n, m)
  n = n + 1 : m = m + 1
End Sub
p = 10 : q = 20
Bump p, q
WScript.Echo p, q
Function Total(ByVal list)
  list(0) = 100
  Total = list(0) + list(1)
End Function
arr = Array(1, 2)
WScript.Echo Total(arr), arr(0)
Sub Touch(ByVal o)
  o("k") = "changed"
  Set o = Nothing
End Sub
Set obj = {"k": "v"}
Touch obj
WScript.Echo obj("k")
Class Box
  Public v
  Public Sub Store(ByVal n)
    n = n * 2 : v = n
  End Sub
End Class
Set b = New Box
k = 4
b.Store k
WScript.Echo k, b.v
f = Function(ByVal s) : s = s & "!" : Return s : End Function
w = "hi"
WScript.Echo f(w), w
' expect: 2 1
' expect: 10 21
' expect: 102 1
' expect: changed
' expect: 4 8
' expect: hi! hi
