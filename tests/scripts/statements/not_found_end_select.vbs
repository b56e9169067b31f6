' A Select whose cases have no End Select after them is refused.
Select Case 1
  Case 1
    WScript.Echo "one"
  Case 2
' expect error: ![0x80004005]'Select Case' without 'End Select' in line:2
' expect status: 255
