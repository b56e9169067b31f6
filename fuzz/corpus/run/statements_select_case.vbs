' Select Case: the first matching case runs, and only it; Case Else when
' none matches; nested Selects and skipped bodies are passed whole.
Function Name(v)
  Select Case v
    Case 1, 2
      Name = "small"
      Select Case v
        Case 2
          Name = Name & " two"
      End Select
    Case "x", 3
      Name = "mixed"
    Case Else
      Name = "other"
  End Select
End Function
WScript.Echo Name(1), Name(2), Name(3), Name("x"), Name(7)
k = 1
Select Case k
  Case 2
    WScript.Echo "no"
  Case 1
    k = 2
    WScript.Echo "one"
  Case 2
    WScript.Echo "a second match does not run"
End Select
Select Case 9
  Case 1 : WScript.Echo "no"
End Select
For i = 1 To 2
  Select Case i
    Case 1
      WScript.Echo "case in loop", i
  End Select
Next
' expect: small small two mixed mixed other
' expect: one
' expect: case in loop 1
