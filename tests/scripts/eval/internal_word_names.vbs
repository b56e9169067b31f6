' Names spelled like the engine's internal word kinds are ordinary names
' (this used to crash: the words expected a value the source cannot give).
x = @closure
z = @func
WScript.Echo TypeName(x), TypeName(@dim), TypeName(@gdim), TypeName(@cdim), TypeName(z)
' expect: Empty Empty Empty Empty Empty
