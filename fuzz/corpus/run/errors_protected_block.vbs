' On Error GoTo Catch ... On Error Catch ... On Error GoTo 0: the handler
' block runs only after an error, which may come from a call two frames
' down or from inside loops; the blocks the error leaves are closed, so
' the code after the protected block runs normally.
Function SafeDiv(a, b)
  On Error GoTo Catch
  SafeDiv = a / b
  On Error Catch
  SafeDiv = "n/a " & Err.Number
  On Error GoTo 0
End Function
WScript.Echo SafeDiv(6, 3), SafeDiv(1, 0)
Sub Deep()
  z = 1 / 0
End Sub
Sub Outer()
  Deep
  WScript.Echo "not reached"
End Sub
On Error GoTo Catch
For i = 1 To 3
  For Each v In [10, 20]
    Do While True
      Select Case v
        Case 20
          With {"k": 1}
            If i = 2 Then Outer
          End With
      End Select
      Exit Do
    Loop
  Next
Next
WScript.Echo "not reached"
On Error Catch
WScript.Echo "caught", Err.Number, Err.Description, i, v
On Error GoTo 0
WScript.Echo "cleared", Err.Number
For k = 1 To 2
  WScript.Echo "loop after", k
Next
' expect: 2 n/a 11
' expect: caught 11 Div by 0 2 20
' expect: cleared 0
' expect: loop after 1
' expect: loop after 2
