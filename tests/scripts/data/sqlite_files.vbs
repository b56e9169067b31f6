' SQLite: a relative path is taken from the current folder and the file is
' made when missing; the database's own messages; a database in memory
' belongs to one connection.
Set fso = Nothing
Set conn = CreateObject("Ledger.Connection")
conn.Open "Database=made.db"
WScript.Echo conn.Execute("PRAGMA journal_mode")(0)
' expect: wal
conn.Execute "CREATE TABLE t (n INTEGER)"
On Error Resume Next
conn.Execute "SELECT * FROM nope"
WScript.Echo Err.Description
Err.Clear
conn.Execute "CREATE TABLE t (n INTEGER)"
WScript.Echo Err.Description
Err.Clear
conn.Execute "INSERT INTO t VALUES (1, 2)"
WScript.Echo Err.Description
Err.Clear
conn.Open "Driver=SQLite;Database=no/such/folder/x.db"
WScript.Echo Err.Number, Err.Description
Err.Clear
On Error GoTo 0
' expect: no such table: nope
' expect: table t already exists
' expect: table t has 1 columns but 2 values were supplied
' expect: 3000 unable to open database file

Set a = CreateObject("Ledger.Connection")
a.Open "Driver=SQLite;Database=:memory:"
a.Execute "CREATE TABLE m (n INTEGER)"
a.Execute "INSERT INTO m VALUES (?)", 7
Set b = CreateObject("Ledger.Connection")
b.Open "Driver=SQLite;Database=:memory:"
WScript.Echo a.Execute("SELECT n FROM m")(0), b.Execute("SELECT COUNT(*) FROM sqlite_master")(0)
' expect: 7 0

' Integers stay 64-bit; a Boolean column reads as Boolean, a date column as a date.
conn.Open "Database=made.db"
conn.Execute "CREATE TABLE k (big INTEGER, flag BOOL, day DATE, stamp DATETIME, word TEXT)"
conn.Execute "INSERT INTO k VALUES (?, ?, ?, ?, ?)", 9007199254740993, False, #2024-02-29#, Now, #2024-02-29#
Set rs = conn.Execute("SELECT big, flag, day, typeof(day), word FROM k")
WScript.Echo rs(0), rs(1), rs(2), rs(3), rs(4), TypeName(rs(4))
' expect: 9007199254740993 0 2024/02/29 text 2024-02-29 00:00:00 String
