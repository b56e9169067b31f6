' Serves wwwroot/ of this folder on port 8000 until ENTER is pressed.
Set server = CreateObject("Arbor.Server")
server()
WScript.Echo "bye"
