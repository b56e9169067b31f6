' A method call on an object that updates its field.
Class Counter
  Public total
  Public Sub Add(n)
    total = total + n
  End Sub
End Class
Set c = New Counter
c.total = 0
For i = 1 To 1000000
  c.Add 2
Next
WScript.Echo c.total
