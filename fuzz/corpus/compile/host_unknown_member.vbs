' A member WScript does not have prints the notice once when the script is
' bound and once when the call runs, then fails with "No member".
WScript.Echo "start"
WScript.Quit 1
' expect notice: GetIDsOfNames: Implement here 'wscript.cpp' line 1. (Quit)
' expect: start
' expect notice: GetIDsOfNames: Implement here 'wscript.cpp' line 1. (Quit)
' expect error: ![0x80004005]No member in line:4
