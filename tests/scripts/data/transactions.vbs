' BeginTrans, CommitTrans and RollbackTrans; work left open when the
' connection closes is undone.
' The database: SQLite in the test's folder, or the one named by /db:.
cs = WScript.Arguments.Named("db")
If IsEmpty(cs) Then cs = "Driver=SQLite;Database=test.db"
Set conn = CreateObject("Ledger.Connection")
conn.Open cs
conn.Execute "CREATE TABLE t (n INTEGER)"

Function Count()
    Set c2 = CreateObject("Ledger.Connection")
    c2.Open cs
    Count = c2.Execute("SELECT COUNT(*) FROM t")(0)
    c2.Close
End Function

WScript.Echo conn.BeginTrans
conn.Execute "INSERT INTO t VALUES (?)", 1
conn.Execute "INSERT INTO t VALUES (?)", 2
WScript.Echo "inside:", conn.Execute("SELECT COUNT(*) FROM t")(0), "outside:", Count()
conn.RollbackTrans
WScript.Echo "rolled back:", Count()
' expect: 1
' expect: inside: 2 outside: 0
' expect: rolled back: 0

conn.BeginTrans
conn.Execute "INSERT INTO t VALUES (?)", 3
conn.CommitTrans
WScript.Echo "committed:", Count()
' expect: committed: 1

On Error Resume Next
conn.CommitTrans
WScript.Echo Err.Number, Err.Description
Err.Clear
conn.RollbackTrans
WScript.Echo Err.Number, Err.Description
Err.Clear
conn.BeginTrans
conn.BeginTrans
WScript.Echo Err.Number, Err.Description
Err.Clear
On Error GoTo 0
' expect: 3219 No transaction is open
' expect: 3219 No transaction is open
' expect: 3219 A transaction is already open

' Closed with the transaction open: its work is undone.
conn.Execute "INSERT INTO t VALUES (?)", 4
conn.Close
WScript.Echo "after close:", Count()
' expect: after close: 1

' Let go of without Close, as a page that ends: the same.
Set c3 = CreateObject("Ledger.Connection")
c3.Open cs
c3.BeginTrans
c3.Execute "INSERT INTO t VALUES (?)", 5
Set c3 = Nothing
WScript.Echo "after release:", Count()
' expect: after release: 1
