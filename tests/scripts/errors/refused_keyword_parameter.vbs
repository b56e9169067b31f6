' A word of the language cannot name a parameter: the body could never read
' it. The script is refused before it runs, naming the word.
WScript.Echo "not run"
Function Wrap(value, return)
  Wrap = value & return
End Function
' expect error: ![0x80004005]'return' is a word of the language, not a parameter name in line:4
' expect status: 255
