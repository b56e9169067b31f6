' An error raised in Class_Initialize, Class_Terminate, a method, a property
' or a closure reaches the caller with its own number, source and
' description, where On Error Resume Next and On Error GoTo Catch take it.
' Unhandled, it is reported at the line where it happened.
Class Part
  Public fail_init
  Private Sub Class_Initialize
    If fail_on_init Then Err.Raise vbObjectError + 10, "Part.Init", "cannot make"
  End Sub
  Private Sub Class_Terminate
    If fail_on_end Then Err.Raise 1010, "Part.End", "cannot end"
  End Sub
  Public Sub Work()
    Err.Raise 1011, "Part.Work", "cannot work"
  End Sub
  Public Property Get Size()
    Size = 1 / 0
  End Property
  Public Property Let Size(v)
    Err.Raise 1012, "Part.Size", "cannot size " & v
  End Property
End Class
Dim fail_on_init, fail_on_end
On Error Resume Next
fail_on_init = True
Set p = New Part
WScript.Echo "init", Err.Number - vbObjectError, Err.Source, Err.Description, IsEmpty(p)
fail_on_init = False
Err.Clear
Set p = New Part
p.Work
WScript.Echo "method", Err.Number, Err.Source, Err.Description
Err.Clear
x = p.Size
WScript.Echo "get", Err.Number, Err.Description
Err.Clear
p.Size = 3
WScript.Echo "let", Err.Number, Err.Source, Err.Description
Err.Clear
Set f = Function(a) : Err.Raise 1013, "closure", "cannot " & a : End Function
f("close")
WScript.Echo "closure", Err.Number, Err.Source, Err.Description
Err.Clear
fail_on_end = True
Set p = Nothing
WScript.Echo "terminate", Err.Number, Err.Source, Err.Description
fail_on_end = False
On Error GoTo 0
Function Guarded()
  On Error GoTo Catch
  Set q = New Part
  q.Work
  Guarded = "not reached"
  On Error Catch
  Guarded = "caught " & Err.Number & " " & Err.Description
  On Error GoTo 0
End Function
WScript.Echo Guarded()
Set p = New Part
p.Size = 9
' expect: init 10 Part.Init cannot make -1
' expect: method 1011 Part.Work cannot work
' expect: get 11 Div by 0
' expect: let 1012 Part.Size cannot size 3
' expect: closure 1013 closure cannot close
' expect: terminate 1010 Part.End cannot end
' expect: caught 1011 cannot work
' expect error: ![0x80004005]cannot size 9 in line:20
