' The data-access objects: a connection and a record set with no data behind them.
Set conn = CreateObject("Ledger.Connection")
conn.Open "Driver=none"
Set rs = conn.Execute("SELECT name FROM customers")
rows = 0
Do Until rs.EOF
    rows = rows + 1
Loop
WScript.Echo "rows:", rows, "EOF:", rs.EOF

On Error Resume Next
conn.Close
WScript.Echo "Close:", Err.Number, Err.Description

' expect: rows: 0 EOF: -1
' expect notice: GetIDsOfNames: Implement here 'objects.cpp' line 1. (Close)
' expect: Close: 438 No member
