' One-line Ifs: the word after Then decides the form; a one-line If ends
' with its line, ":" included, and owns the Else on it.
For n = 1 To 3
  If n = 2 Then WScript.Echo "two" : WScript.Echo "still two" Else WScript.Echo "not two", n
Next
If False Then WScript.Echo "no"
WScript.Echo "after false one-line"
If True Then If False Then WScript.Echo "inner" Else WScript.Echo "inner else"
If False Then If True Then WScript.Echo "a" Else WScript.Echo "b"
WScript.Echo "nested else belongs to the inner If"
' A block If written on one line, as script pages produce it.
If 1 > 2 Then : WScript.Echo "page then" : Else : WScript.Echo "page else" : End If
If 2 > 1 Then : WScript.Echo "page then" : Else : WScript.Echo "page else" : End If
Function Sign(v)
  If v < 0 Then Return -1 Else If v > 0 Then Return 1
  Sign = 0
End Function
WScript.Echo Sign(-5), Sign(5), Sign(0)
' expect: not two 1
' expect: two
' expect: still two
' expect: not two 3
' expect: after false one-line
' expect: inner else
' expect: nested else belongs to the inner If
' expect: page else
' expect: page then
' expect: -1 1 0
