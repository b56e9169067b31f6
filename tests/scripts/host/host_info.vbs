' What the script learns about itself and its host, Sleep, and creating an
' object through WScript as through CreateObject.
WScript.Echo WScript.ScriptName, WScript.Name, WScript.Version
full = WScript.ScriptFullName
WScript.Echo Left(full, 1), Right(full, Len("/tests/scripts/host/host_info.vbs"))
WScript.Echo WScript.Path & "/wisp" = WScript.FullName, Left(WScript.Path, 1)
WScript.Sleep 20
WScript.Sleep 0
Set c = WScript.CreateObject("Ledger.Connection")
WScript.Echo TypeName(c), c.Execute("x").EOF
On Error Resume Next
Set o = WScript.CreateObject("No.Such.Thing")
WScript.Echo Err.Number, Err.Description, IsEmpty(o)
Err.Clear
WScript.Sleep "soon"
WScript.Echo Err.Number
' expect: host_info.vbs wisp 1.0
' expect: / /tests/scripts/host/host_info.vbs
' expect: -1 /
' expect: Object -1
' expect: 429 Bad class name -1
' expect: 13
