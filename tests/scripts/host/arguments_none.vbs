' Without arguments every view is empty and For Each runs no round.
Set args = WScript.Arguments
WScript.Echo args.Count, args.Named.Count, args.Unnamed.Count, args.Named.Exists("x")
For Each a In args
  WScript.Echo "never", a
Next
For Each n In args.Named
  WScript.Echo "never", n
Next
WScript.Echo "done"
' expect: 0 0 0 0
' expect: done
