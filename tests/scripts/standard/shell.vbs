' Wisp.Shell: the current folder, environment variables (seen by the
' programs run afterwards), expanding them in a text, and programs run
' through /bin/sh with Run and Exec.
Set sh = CreateObject("Wisp.Shell")
Set fs = CreateObject("Wisp.FileSystem")

' The current folder, read and written; relative paths follow it.
start = sh.CurrentDirectory
WScript.Echo start = fs.GetAbsolutePathName(".")
fs.CreateFolder "sub"
sh.CurrentDirectory = "sub"
WScript.Echo sh.CurrentDirectory = start & "/sub", fs.GetAbsolutePathName("x") = start & "/sub/x"
sh.CurrentDirectory = ".."
WScript.Echo sh.CurrentDirectory = start
' expect: -1
' expect: -1 -1
' expect: -1

' Variables set here are read back, expanded and passed to programs.
sh.Environment("WISP_TEST_A") = "alpha"
WScript.Echo sh.Environment("WISP_TEST_A"), "[" & sh.Environment("WISP_TEST_UNSET") & "]"
For Each t In Array("%WISP_TEST_A%", "$WISP_TEST_A/x", "${WISP_TEST_A}x", "$WISP_TEST_Ax", "%WISP_TEST_UNSET%", _
                    "100%", "a%%b", "$", "$1", "%WISP_TEST_A%%WISP_TEST_A%")
  WScript.Echo "[" & t & "] [" & sh.ExpandEnvironmentStrings(t) & "]"
Next
WScript.Echo sh.Run("test ""$WISP_TEST_A"" = alpha", 0, True)
sh.Environment("WISP_TEST_A") = ""
WScript.Echo sh.Run("test -z ""${WISP_TEST_A+set}""", 0, True), "[" & sh.Environment("WISP_TEST_A") & "]"
' expect: alpha []
' expect: [%WISP_TEST_A%] [alpha]
' expect: [$WISP_TEST_A/x] [alpha/x]
' expect: [${WISP_TEST_A}x] [alphax]
' expect: [$WISP_TEST_Ax] [$WISP_TEST_Ax]
' expect: [%WISP_TEST_UNSET%] [%WISP_TEST_UNSET%]
' expect: [100%] [100%]
' expect: [a%%b] [a%%b]
' expect: [$] [$]
' expect: [$1] [$1]
' expect: [%WISP_TEST_A%%WISP_TEST_A%] [alphaalpha]
' expect: 0
' expect: 0 []

' Run waiting gives the exit status (128 + the signal for a program a
' signal ended; 127 for a command the shell cannot find).
For Each cmd In Array("exit 0", "exit 3", "kill -9 $$", "no-such-command-here 2>/dev/null", "true | false")
  WScript.Echo "[" & cmd & "]", sh.Run(cmd, 1, True)
Next
' expect: [exit 0] 0
' expect: [exit 3] 3
' expect: [kill -9 $$] 137
' expect: [no-such-command-here 2>/dev/null] 127
' expect: [true | false] 1

' Run without waiting answers 0 at once; the program runs on by itself.
WScript.Echo sh.Run("echo later > later.txt")
For i = 1 To 100
  If fs.FileExists("later.txt") Then
    If fs.GetFile("later.txt").Size > 0 Then Exit For
  End If
  WScript.Sleep 50
Next
WScript.Echo fs.OpenTextFile("later.txt").ReadLine
' expect: 0
' expect: later

' Exec: the program's standard streams as text streams, its status and
' exit code once it ends.
Set e = sh.Exec("printf 'one\ntwo\n'; echo problem >&2; exit 5")
WScript.Echo e.StdOut.ReadLine, e.StdOut.ReadLine, e.StdOut.AtEndOfStream, e.StdErr.ReadAll = "problem" & vbLf
Do While e.Status = 0
  WScript.Sleep 10
Loop
WScript.Echo e.Status, e.ExitCode, e.ProcessID > 0
Set e = sh.Exec("tr a-z A-Z")
e.StdIn.WriteLine "shout"
e.StdIn.Close
WScript.Echo e.StdOut.ReadAll
' expect: one two -1 -1
' expect: 1 5 -1
' expect: SHOUT
' expect:

' A program that reads nothing: writing to it fails quietly, and
' Terminate ends one still running.
Set e = sh.Exec("exit 0")
Do While e.Status = 0
  WScript.Sleep 10
Loop
For i = 1 To 2000
  e.StdIn.WriteLine "nobody reads this line"
Next
Set e = sh.Exec("sleep 30")
e.Terminate
Do While e.Status = 0
  WScript.Sleep 10
Loop
WScript.Echo "still here", e.ExitCode
' expect: still here 143

' Errors.
On Error Resume Next
sh.CurrentDirectory = "nowhere"
WScript.Echo Err.Number, Err.Description
Err.Clear
sh.Environment("") = "x"
WScript.Echo Err.Number, Err.Description
Err.Clear
sh.Environment("A=B") = "x"
WScript.Echo Err.Number, "[" & sh.Environment("A=B") & "]"
' expect: 76 Path not found: nowhere
' expect: 5 Invalid procedure call or argument
' expect: 5 []
