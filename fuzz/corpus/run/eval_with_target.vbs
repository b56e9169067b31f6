' Inside With, a "." that starts an operand takes the With target, also as
' the argument of a call still collecting its arguments.
Set o = {"name": "Ann", "age": 30}
With o
  WScript.Echo .name, .age + 1
  .age = 31
  n = .name & "!"
End With
WScript.Echo n, o.age
' expect: Ann 31
' expect: Ann! 31
