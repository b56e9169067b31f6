' Skips taken again and again from the same words land where the first one
' did, from every kind of block: one-line Ifs nested with their Elses,
' ElseIf chains, Selects with Case Else, Exit For and Exit Do from inside
' other blocks, and errors on either side of a skip.
Function Kind(n)
  If n Mod 2 = 0 Then If n Mod 4 = 0 Then Kind = "four" Else Kind = "two" Else Kind = "odd"
  If n > 6 Then
    Kind = Kind & "+"
  ElseIf n > 3 Then
    If n = 5 Then
      Kind = Kind & "5"
    End If
    Kind = Kind & "~"
  ElseIf n = 1 Then
    Kind = Kind & "!"
  Else
    Kind = Kind & "."
  End If
  Select Case n Mod 3
    Case 0
      Kind = Kind & "a"
    Case 1
      Select Case n
        Case 1 : Kind = Kind & "b1"
        Case Else : Kind = Kind & "b"
      End Select
    Case Else
      Kind = Kind & "c"
  End Select
End Function
s = ""
For i = 1 To 8
  s = s & " " & Kind(i)
Next
WScript.Echo Mid(s, 2)

s = ""
For i = 1 To 3
  j = 0
  Do
    j = j + 1
    For k = 1 To 5
      If k = i Then
        Select Case j
          Case 1
            Exit For
          Case Else
            If True Then Exit Do
        End Select
      End If
      s = s & k
    Next
    s = s & "|"
  Loop
  s = s & "/"
Next
WScript.Echo s

On Error Resume Next
s = ""
For i = 1 To 4
  If i Mod 2 = 0 Then
    x = 1 / (i - 2)
    s = s & "e" & Err.Number
    Err.Clear
  Else
    s = s & i
    x = 1 / (i - 3)
    If Err.Number <> 0 Then s = s & "z" : Err.Clear Else s = s & "n"
  End If
  s = s & ","
Next
WScript.Echo s
' expect: odd!b1 two.c odd.a four~b odd5~c two~a odd+b four+c
' expect: |/1|1/12|12/
' expect: 1n,e11,3z,e0,
