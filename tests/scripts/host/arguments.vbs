' Every word after the script is an argument, in order; /name:value and
' /name are also named arguments (names without regard to case), the others
' unnamed ones.
' args: first "two words" /Name:Ann /flag /n:a:b é€ /NAME:Bob
Set args = WScript.Arguments
WScript.Echo args.Count, args.Length, WScript.Arguments.Count
WScript.Echo args(0), "|" & args.Item(1) & "|", WScript.Arguments(5), args(args.Count - 1)
s = ""
For Each a In args
  s = s & "[" & a & "]"
Next
WScript.Echo s
Set named = args.Named
WScript.Echo named.Count, named.Length, named("name"), named.Item("N"), args.Named("NAME")
WScript.Echo named.Exists("FLAG"), IsEmpty(named("flag")), named.Exists("missing"), IsEmpty(named("missing"))
For Each n In named
  WScript.Echo "named:", n
Next
Set plain = args.Unnamed
WScript.Echo plain.Count, plain.Length, plain(0), plain.Item(1), plain(2), args.Unnamed(0)
For Each u In plain
  WScript.Echo "unnamed:", u
Next
On Error Resume Next
x = args(7)
WScript.Echo Err.Number, Err.Description
Err.Clear
x = plain(-1)
WScript.Echo Err.Number, Err.Description
' expect: 7 7 7
' expect: first |two words| é€ /NAME:Bob
' expect: [first][two words][/Name:Ann][/flag][/n:a:b][é€][/NAME:Bob]
' expect: 3 3 Bob a:b Bob
' expect: -1 -1 0 -1
' expect: named: Name
' expect: named: flag
' expect: named: n
' expect: 3 3 first two words é€ first
' expect: unnamed: first
' expect: unnamed: two words
' expect: unnamed: é€
' expect: 9 Subscript out of range
' expect: 9 Subscript out of range
