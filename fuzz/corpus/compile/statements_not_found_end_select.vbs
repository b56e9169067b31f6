' A case ran; its Select has no End Select.
Select Case 1
  Case 1
    WScript.Echo "one"
  Case 2
' expect: one
' expect error: ![0x80004005]Not found 'end select' in line:8
