' A CR LF line end of standard input reads like LF (the stdin lines of this
' file end in CR LF).
' stdin: one
' stdin: two
Set i = WScript.StdIn
Do Until i.AtEndOfStream
  WScript.Echo "[" & i.ReadLine & "]", i.Line
Loop
' expect: [one] 2
' expect: [two] 3
