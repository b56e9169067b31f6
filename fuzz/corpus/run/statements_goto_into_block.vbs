' A label inside a block that the jump would enter is refused.
WScript.Echo "start"
GoTo @inside
Do While False
@inside
  WScript.Echo "inside"
Loop
' expect: start
' expect error: ![0x80004005]Can't go to there in line:3
