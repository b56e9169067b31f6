' Echo prints its arguments separated by spaces; names ignore case.
WScript.Echo "a", 1, 2.5
WSCRIPT.ECHO True
wscript.echo
WScript.Echo "last"
' expect: a 1 2.5
' expect: -1
' expect: last
