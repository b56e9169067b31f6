' Exit For looks for its loop no further than the running procedure.
Sub Leave()
  Exit For
End Sub
For i = 1 To 2
  Leave
Next
' expect error: ![0x80004005]'Exit For' outside a For loop in line:3
