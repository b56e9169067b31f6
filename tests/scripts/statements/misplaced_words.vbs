' A statement whose block is not open: the script is refused before it runs.
For Each v In [1]
Next
WScript.Echo "ok"
Next
' expect error: ![0x80004005]'Next' without 'For' in line:5
' expect status: 255
