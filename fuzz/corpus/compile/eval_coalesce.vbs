' "??" keeps its left value unless it is Empty or Nothing; "?." reads Empty
' through a missing object and leaves the variable as it was.
Dim a
WScript.Echo a ?? "default", 0 ?? "default"
b = 10
WScript.Echo 1 + b ?? 100, (Empty ?? 2) + 3
Set o = Nothing
x = o?.name?.first
WScript.Echo IsEmpty(x), o Is Nothing, IsEmpty(a?.Compute(1, 2)), IsEmpty(a)
' expect: default 0
' expect: 11 5
' expect: -1 -1 -1 -1
