' A branch that ran into Else with no End If after it.
If True Then
  WScript.Echo "then"
Else
  WScript.Echo "else"
' expect: then
' expect error: ![0x80004005]Not found 'end if' in line:8
