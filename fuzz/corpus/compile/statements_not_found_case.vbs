' No case matched and no End Select follows.
Select Case 3
  Case 1
    WScript.Echo "one"
' expect error: ![0x80004005]Not found 'case' in line:6
