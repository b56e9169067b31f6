' The data-access objects: a table in a SQLite database held in memory,
' rows written with bound parameters and read back.
Set conn = CreateObject("Ledger.Connection")
conn.Open "Driver=SQLite;Database=:memory:"
conn.Execute "CREATE TABLE customer (id INTEGER PRIMARY KEY, name TEXT, since DATE)"
conn.Execute "INSERT INTO customer (name, since) VALUES (?, ?)", "Ada", #2021-06-01#
conn.Execute "INSERT INTO customer (name, since) VALUES (?, ?)", "O'Brien", #2023-11-20#
Set rs = conn.Execute("SELECT id, name, since FROM customer WHERE since > ? ORDER BY id", #2020-01-01#)
Do Until rs.EOF
    WScript.Echo rs("id"), rs("name"), Year(rs("since"))
    rs.MoveNext
Loop
conn.Close

' Without a data source the connection is an outline: no rows at all.
Set outline = CreateObject("Ledger.Connection")
outline.Open "Driver=none"
WScript.Echo "outline EOF:", outline.Execute("SELECT name FROM customers").EOF

' expect: 1 Ada 2021
' expect: 2 O'Brien 2023
' expect: outline EOF: -1
