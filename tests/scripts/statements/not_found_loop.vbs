' A Do without Loop is refused; a one-line If on the way opens no block.
Do While True
  Exit Do
  If True Then WScript.Echo "x" Else WScript.Echo "y"
' expect error: ![0x80004005]'Do' without 'Loop' in line:2
' expect status: 255
