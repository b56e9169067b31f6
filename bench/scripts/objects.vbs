' A method call on an object that updates its field.
Class Counter
  Public total
  Public Sub Add(n)
    total = total + n
  End Sub
End Class
size = 1000000
If WScript.Arguments.Count > 0 Then size = CLngLng(WScript.Arguments(0))
Set c = New Counter
c.total = 0
For i = 1 To size
  c.Add 2
Next
WScript.Echo c.total
