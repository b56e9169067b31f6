' With: leading-dot members use the innermost target; a procedure called
' inside a With block starts without one.
Set o = {"name": "Ann"}
Set p = {"name": "Bob"}
Sub Outside()
  On Error Resume Next
  x = .name
  WScript.Echo "no target in a procedure", Err.Number
End Sub
With o
  .age = 31
  With p
    n = .name
  End With
  Outside
  m = .name
  a = .age
End With
WScript.Echo m, n, a
' expect: no target in a procedure 424
' expect: Ann Bob 31
