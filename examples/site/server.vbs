' Serves wwwroot/ of this folder until ENTER, SIGINT or SIGTERM.
'   wisp server.vbs [/port:N] [/service]
' /port:N listens on port N (0: a free one) instead of 8000; /service
' ignores standard input and runs until a signal.
Set server = CreateObject("Arbor.Server")
Set named = WScript.Arguments.Named
If named.Exists("port") Then server.Port = CLng(named("port"))
If named.Exists("service") Then server.StopOnInput = False
server()
WScript.Echo "bye"
