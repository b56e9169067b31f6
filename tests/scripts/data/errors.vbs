' Errors of the data-access objects are script errors a script can catch,
' each with its number; a database's refusal is 3000 with its own message.
' The database: SQLite in the test's folder, or the one named by /db:.
cs = WScript.Arguments.Named("db")
If IsEmpty(cs) Then cs = "Driver=SQLite;Database=test.db"
Set conn = CreateObject("Ledger.Connection")
conn.Open cs
conn.Execute "CREATE TABLE t (n INTEGER)"
conn.Execute "INSERT INTO t VALUES (1)"

Sub Try(what)
    WScript.Echo what & ":", Err.Number, Err.Source, Err.Description <> ""
    Err.Clear
End Sub

On Error Resume Next
conn.Execute "SELECT * FROM no_such_table"
Try "database"
conn.Execute "SELEKT 1"
Try "syntax"
Set rs = conn.Execute("SELECT n FROM t")
x = rs("m")
WScript.Echo Err.Number, Err.Description
Err.Clear
x = rs(1)
WScript.Echo Err.Number, Err.Description
Err.Clear
rs.MoveNext
x = rs("n")
WScript.Echo Err.Number, Err.Description
Err.Clear
rs.MoveNext
WScript.Echo Err.Number, Err.Description
Err.Clear
rs.Close
x = rs.EOF
WScript.Echo Err.Number, Err.Description
Err.Clear
conn.Close
conn.Execute "SELECT 1"
WScript.Echo Err.Number, Err.Description
Err.Clear
conn.Open "Driver=Nonesuch;Database=x"
WScript.Echo Err.Number, Err.Description
Err.Clear
' expect: database: 3000 Ledger -1
' expect: syntax: 3000 Ledger -1
' expect: 3265 No field named 'm'
' expect: 3265 No field at position 1
' expect: 3021 There is no current row: EOF is True
' expect: 3021 MoveNext past the last row: EOF is True
' expect: 3704 The record set is closed
' expect: 3704 The connection is closed
' expect: 3706 Unknown driver 'Nonesuch'

' The protected block catches them too.
On Error GoTo 0
conn.Open cs
On Error GoTo Catch
conn.Execute "SELECT * FROM no_such_table"
WScript.Echo "not reached"
On Error Catch
WScript.Echo "caught", Err.Number
' expect: caught 3000
On Error GoTo 0

' Uncaught, it ends the script with its line.
conn.Execute "INSERT INTO t VALUES (?)", 1, 2
' expect error: ![0x800a0bb9]The statement has 1 placeholder but 2 parameters were given in line:68
