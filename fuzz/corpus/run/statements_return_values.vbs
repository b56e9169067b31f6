' Return delivers its values from anywhere in a procedure body, inside
' loops and Select Case too; Exit Function and Exit Sub leave from blocks.
Function FirstOver(limit)
  For Each v In [4, 8, 15]
    For i = 1 To 2
      If v > limit Then Return v, i
    Next
  Next
  Do While True
    Select Case limit
      Case 100
        Return "none", 0
    End Select
    Exit Do
  Loop
  FirstOver = "fell through"
End Function
x, y = FirstOver(5)
WScript.Echo x, y
x, y = FirstOver(100)
WScript.Echo x, y
WScript.Echo FirstOver(50)
Sub Walk()
  Do While True
    For i = 1 To 3
      If i = 2 Then Exit Sub
      WScript.Echo "walk", i
    Next
  Loop
End Sub
Walk
WScript.Echo "after walk"
If True Then
  Exit Function
End If
WScript.Echo "not reached"
' expect: 8 1
' expect: none 0
' expect: fell through
' expect: walk 1
' expect: after walk
