' A For bound that is no number ends the run in order.
For i = 1 To "many"
Next
' expect error: ![0x80004005]Runtime error in line:2
