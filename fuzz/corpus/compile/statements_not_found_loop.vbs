' Exit Do from a loop without Loop. A one-line If on the way is passed whole.
Do While True
  Exit Do
  If True Then WScript.Echo "x" Else WScript.Echo "y"
' expect error: ![0x80004005]Not found 'loop' in line:6
