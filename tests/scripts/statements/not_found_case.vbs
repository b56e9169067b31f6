' A Select with no End Select is refused before it runs.
Select Case 3
  Case 1
    WScript.Echo "one"
' expect error: ![0x80004005]'Select Case' without 'End Select' in line:2
' expect status: 255
