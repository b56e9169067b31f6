' Parameters are bound by the database, never spliced into the statement:
' text that looks like SQL is stored as it is, and nothing else runs.
' The database: SQLite in the test's folder, or the one named by /db:.
cs = WScript.Arguments.Named("db")
If IsEmpty(cs) Then cs = "Driver=SQLite;Database=test.db"
Set conn = CreateObject("Ledger.Connection")
conn.Open cs
conn.Execute "CREATE TABLE note (id INTEGER PRIMARY KEY, body TEXT)"
attempts = Array("x'); DROP TABLE note; --", "' OR '1'='1", """; DELETE FROM note; --", _
                 "?", "$1", "\'; SELECT 1; --", "/* ? */ --", "Robert'); DROP TABLE note;--", _
                 "a" & Chr(0) & "b", "")
For i = 0 To UBound(attempts)
    conn.Execute "INSERT INTO note (id, body) VALUES (?, ?)", i, attempts(i)
Next
Set rs = conn.Execute("SELECT id, body FROM note ORDER BY id")
same = 0
Do Until rs.EOF
    If rs("body") = attempts(rs("id")) Then same = same + 1
    rs.MoveNext
Loop
WScript.Echo "stored as text:", same, "of", UBound(attempts) + 1
' expect: stored as text: 10 of 10

' A parameter in a WHERE clause matches text only.
WScript.Echo conn.Execute("SELECT COUNT(*) FROM note WHERE body = ?", "' OR '1'='1")(0)
WScript.Echo conn.Execute("SELECT COUNT(*) FROM note WHERE body = ?", "nothing' OR 'x'='x")(0)
' expect: 1
' expect: 0

' A '?' inside a literal is text, not a placeholder.
WScript.Echo conn.Execute("SELECT '?' || ?", "!")(0)
' expect: ?!

' Values of every kind bind; the count must match the placeholders.
On Error Resume Next
conn.Execute "SELECT ?", 1, 2
WScript.Echo Err.Number, Err.Description
Err.Clear
conn.Execute "SELECT ?, ?", 1
WScript.Echo Err.Number, Err.Description
Err.Clear
conn.Execute "SELECT ?", Array("a")
WScript.Echo Err.Number, Err.Description
Err.Clear
conn.Execute "SELECT ?", WScript
WScript.Echo Err.Number, Err.Description
Err.Clear
' expect: 3001 The statement has 1 placeholder but 2 parameters were given
' expect: 3001 The statement has 2 placeholders but 1 parameter was given
' expect: 3001 Parameter 1 cannot be bound: it is an array that is not bytes (numbers from 0 to 255)
' expect: 3001 Parameter 1 cannot be bound: it is an object without a plain value
On Error GoTo 0

' A field object given as a parameter binds its value.
Set rs = conn.Execute("SELECT body FROM note WHERE id = ?", 1)
WScript.Echo conn.Execute("SELECT id FROM note WHERE body = ?", rs.Fields("body"))("id")
' expect: 1

' Several statements at once only without parameters.
conn.Execute "INSERT INTO note VALUES (100, 'a'); INSERT INTO note VALUES (101, 'b')"
WScript.Echo conn.Execute("SELECT COUNT(*) FROM note WHERE id >= ?", 100)(0)
' expect: 2
