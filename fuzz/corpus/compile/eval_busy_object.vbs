' A method that calls another method of its own instance in the middle of
' an expression: the inner call runs above the pending evaluation.
Class Calc
  Public base
  Function Twice(v)
    Twice = v * 2
  End Function
  Function Sum(v)
    Sum = base + Me.Twice(v) * 10 + 1
  End Function
End Class
Set c = New Calc
c.base = 100
WScript.Echo c.Sum(2), c.Sum(3) + c.Twice(1)
' expect: 141 163
