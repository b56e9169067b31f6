' A call of a name that is no procedure, function, array or object is an
' error naming it, in a statement or inside an expression; arrays, objects
' and ReDim lists keep working.
On Error Resume Next
Foo 1
WScript.Echo Err.Number, Err.Description
Err.Clear
x = Foo(3)
WScript.Echo Err.Number, Err.Description
Err.Clear
WScript.Echo Foo(3)
WScript.Echo Err.Number, Err.Description
Err.Clear
Frobnicate the widget now
WScript.Echo Err.Number, Err.Description
On Error GoTo 0
a = Array(1, 2)
ReDim b(2), c(3)
WScript.Echo a(1), UBound(b), UBound(c)
Bar "unhandled"
WScript.Echo "not reached"
' expect: 516 Undefined procedure 'Foo'
' expect: 516 Undefined procedure 'Foo'
' expect: 516 Undefined procedure 'Foo'
' expect: 516 Undefined procedure 'Frobnicate'
' expect: 2 2 3
' expect error: ![0x80004005]Undefined procedure 'Bar' in line:20
