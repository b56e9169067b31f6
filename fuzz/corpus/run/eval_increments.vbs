' Prefix forms give the new value, postfix forms the old; the variable is
' updated in place either way.
i = 1
j = i++
WScript.Echo i, j
j = ++i
WScript.Echo i, j
j = i--
WScript.Echo i, j
j = --i
WScript.Echo i, j
k = 5
k++
x = 10 + ++k
WScript.Echo x, k
' expect: 2 1
' expect: 3 3
' expect: 2 3
' expect: 1 1
' expect: 17 7
