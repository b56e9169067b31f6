' More values than targets: the extra value has no variable to go to.
WScript.Echo "before"
x = 1, 2
WScript.Echo "after"
' expect: before
' expect error: ![0x80004005]Invalid copy in line:3
