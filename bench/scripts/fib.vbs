' Recursive calls: one procedure call per step.
Function fib(n)
  If n < 2 Then
    fib = n
  Else
    fib = fib(n - 1) + fib(n - 2)
  End If
End Function
size = 27
If WScript.Arguments.Count > 0 Then size = CLngLng(WScript.Arguments(0))
WScript.Echo fib(size)
