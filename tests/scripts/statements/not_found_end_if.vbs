' An If with an Else and no End If after it is refused before it runs.
If True Then
  WScript.Echo "then"
Else
  WScript.Echo "else"
' expect error: ![0x80004005]'If' without 'End If' in line:2
' expect status: 255
