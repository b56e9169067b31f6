' GoTo backward and forward, to named and numeric labels, out of nested
' loops, a Select Case and a With block; the frames it leaves are gone, so
' later loops and a Return from the procedure work as usual.
n = 0
@again
n = n + 1
If n < 3 Then GoTo @again
WScript.Echo "n=" & n
Set box = {"at": 0}
Function Find(target)
  For i = 1 To 5
    Do While True
      Select Case i
        Case target
          With box
            .at = i
            Find = .at
            GoTo @found
          End With
      End Select
      Exit Do
    Loop
  Next
  Find = "none"
  Return Find
@found
  Return Find, "found"
End Function
a, b = Find(4)
WScript.Echo a, b
WScript.Echo Find(9)
GoTo 20
WScript.Echo "skipped"
20 WScript.Echo "numeric label"
For i = 1 To 2
  For Each v In [1, 2]
    If i = 2 Then GoTo @back
  Next
Next
@back
For k = 1 To 2
  s = s & k
Next
WScript.Echo s, i, v
' expect: n=3
' expect: 4 found
' expect: none
' expect: numeric label
' expect: 12 2 1
