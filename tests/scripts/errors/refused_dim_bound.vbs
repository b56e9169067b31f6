' A Dim bound must be a number or a constant: a variable is refused before
' the script runs, naming the bound (ReDim takes any expression).
Const Size = 2
Dim ok(Size)
WScript.Echo "not run"
n = 3
Dim a(n)
' expect error: ![0x80004005]Dim bound 'n' is not a constant (use ReDim) in line:7
' expect status: 255
