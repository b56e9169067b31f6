' One member word run on objects of many classes: each class answers with
' its own member wherever its tables put it (a field at another slot, a
' method, a Property Get, a Property Let only), a class without the member
' or with it Private fails at that word however often the word ran before,
' and the objects' answers stay right past the first classes a word met.
Class K1 : Public v, a : End Class
Class K2 : Public a, v : End Class
Class K3 : Public a, b, v : End Class
Class K4 : Public a, b, c, v : End Class
Class K5 : Public a, b, c, d, v : End Class
Class K6 : Public a, b, c, d, e, v : End Class
Class K7 : Public a, b, c, d, e, f, v : End Class
Class K8 : Public a, b, c, d, e, f, g, v : End Class
Class K9 : Public a, b, c, d, e, f, g, h, v : End Class
Class K10 : Public a, b, c, d, e, f, g, h, j, v : End Class
Dim objs(9)
Set objs(0) = New K1 : Set objs(1) = New K2 : Set objs(2) = New K3 : Set objs(3) = New K4
Set objs(4) = New K5 : Set objs(5) = New K6 : Set objs(6) = New K7 : Set objs(7) = New K8
Set objs(8) = New K9 : Set objs(9) = New K10
For r = 1 To 2
    For i = 0 To 9
        objs(i).v = i * r
        objs(i).a = "a"
    Next
    s = ""
    For Each o In objs
        s = s & o.v & " "
    Next
    WScript.Echo s
Next
WScript.Echo objs(0).v, objs(9).a, objs(9).v

Class Dog
    Public name
    Public Function Speak(n) : Speak = name & " woofs " & n : End Function
End Class
Class Cat
    Private lives
    Public name
    Public Property Get Speak(n) : Speak = name & " mews " & n : End Property
End Class
Class Fox
    Public name
    Private Function Speak(n) : Speak = "never" : End Function
End Class
Class Stone
End Class
Set rex = New Dog : rex.name = "Rex"
Set tom = New Cat : tom.name = "Tom"
Set red = New Fox : red.name = "Red"
Set rock = New Stone
On Error Resume Next
For Each o In Array(rex, tom, red, rock, rex, tom, red)
    Err.Clear
    WScript.Echo o.Speak(1)
    If Err.Number <> 0 Then WScript.Echo "err", Err.Number, Err.Description
Next
On Error GoTo 0

Class Temp
    Private c
    Public Property Get Deg
        Deg = c
    End Property
    Public Property Let Deg(x)
        c = x * 10
    End Property
End Class
Class Plain
    Public Deg
End Class
Class WriteOnly
    Public seen
    Public Property Let Deg(x)
        seen = "let " & x
    End Property
End Class
Set t = New Temp : Set p = New Plain : Set w = New WriteOnly
k = 0
For Each o In Array(t, p, w, t, p, w)
    k = k + 1
    o.Deg = k
Next
WScript.Echo t.Deg, p.Deg, w.seen
On Error Resume Next
For Each o In Array(t, w, p)
    Err.Clear
    WScript.Echo o.Deg
    If Err.Number <> 0 Then WScript.Echo "err", Err.Number
Next
On Error GoTo 0

' A failure inside a method, met on the third run of the same word, is
' reported at its line inside the method.
Class Half
    Public Function Of(n)
        Of = 1 / (n - 3)
    End Function
End Class
Set halver = New Half
For i = 1 To 4
    WScript.Echo halver.Of(i)
Next
' expect: 0 1 2 3 4 5 6 7 8 9 
' expect: 0 2 4 6 8 10 12 14 16 18 
' expect: 0 a 18
' expect: Rex woofs 1
' expect: Tom mews 1
' expect: err 438 No member
' expect: err 438 No member
' expect: Rex woofs 1
' expect: Tom mews 1
' expect: err 438 No member
' expect: 40 5 let 6
' expect: 40
' expect: err 438
' expect: 5
' expect: -0.5
' expect: -1
' expect error: ![0x80004005]Div by 0 in line:97
