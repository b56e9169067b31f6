' Regression: For Each over a JSON array or object never released the
' enumerator the collection handed out (found as a leak by the address
' sanitizer's leak check). Every way out of the loop is taken here.
a = [1, 2, 3]
o = {"x": 1, "y": 2}
For Each v In a
    WScript.Echo v
Next
' expect: 1
' expect: 2
' expect: 3
For Each k In o
    WScript.Echo k
Next
' expect: x
' expect: y
For Each v In a
    If v = 2 Then Exit For
Next
WScript.Echo v
' expect: 2
Sub FirstKey()
    For Each k In o
        WScript.Echo k
        Exit Sub
    Next
End Sub
FirstKey
' expect: x
On Error Resume Next
For Each v In a
    x = 1 / 0
Next
WScript.Echo Err.Number
' expect: 11
