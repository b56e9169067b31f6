' A member WScript does not have prints the notice once when the script is
' bound and once when the call runs, then fails with "No member".
WScript.Echo "start"
WScript.Launch 1
' expect notice: GetIDsOfNames: Implement here 'wscript.cpp' line 1. (Launch)
' expect: start
' expect notice: GetIDsOfNames: Implement here 'wscript.cpp' line 1. (Launch)
' expect error: ![0x80004005]No member in line:4
