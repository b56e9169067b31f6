Function Twice(n)
  Twice = n * 2
End Function
Function Apply(fn, v)
  Apply = fn(v)
End Function
Set f = GetRef("twice")
WScript.Echo f(21), Apply(GetRef("Twice"), 5)
Set g = GetRef("Missing")
' expect: 42 10
' expect error: ![0x80004005]Function not found in line:9
