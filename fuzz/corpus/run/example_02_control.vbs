' Control flow: If, Select Case, loops, labels.
For i = 1 To 15
    If i Mod 15 = 0 Then
        s = "FizzBuzz"
    ElseIf i Mod 3 = 0 Then
        s = "Fizz"
    ElseIf i Mod 5 = 0 Then
        s = "Buzz"
    Else
        s = i
    End If
    If i >= 12 Then WScript.Echo s
Next

Select Case "b"
    Case "a" : WScript.Echo "first"
    Case "b", "c" : WScript.Echo "second or third"
    Case Else : WScript.Echo "other"
End Select

n = 1
Do While n < 100
    n = n * 2
Loop
WScript.Echo n

tries = 0
@retry
tries = tries + 1
If tries < 3 Then GoTo @retry
WScript.Echo "tries", tries

' expect: Fizz
' expect: 13
' expect: 14
' expect: FizzBuzz
' expect: second or third
' expect: 128
' expect: tries 3
