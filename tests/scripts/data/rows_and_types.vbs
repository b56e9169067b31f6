' Rows written with bound parameters come back with the script's kinds of
' values, through EOF/MoveNext, rs("name"), rs(0), Fields and GetRows.
' The database: SQLite in the test's folder, or the one named by /db:.
cs = WScript.Arguments.Named("db")
If IsEmpty(cs) Then cs = "Driver=SQLite;Database=test.db"
blob = "BLOB"
If InStr(cs, "PostgreSQL") > 0 Then blob = "BYTEA"
Set conn = CreateObject("Ledger.Connection")
conn.Open cs
conn.Execute "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT, price DOUBLE PRECISION, " & _
             "sold BOOLEAN, at TIMESTAMP, pic " & blob & ")"
conn.Execute "INSERT INTO item VALUES (?, ?, ?, ?, ?, ?)", 1, "tea", 2.5, True, #2024-03-05 10:20:30#, Array(0, 7, 255)
conn.Execute "INSERT INTO item VALUES (?, ?, ?, ?, ?, ?)", 2, "caf" & ChrW(233) & vbCrLf & "line", -0.125, False, Null, Null
conn.Execute "INSERT INTO item (id) VALUES (?)", 3

Set rs = conn.Execute("SELECT id, name, price, sold, at, pic FROM item ORDER BY id")
WScript.Echo "count:", rs.Fields.Count, rs.RecordCount, "BOF:", rs.BOF, "EOF:", rs.EOF
Do Until rs.EOF
    line = ""
    For Each f In rs.Fields
        line = line & f.Name & "=" & TypeName(f.Value) & " "
    Next
    WScript.Echo line
    rs.MoveNext
Loop
' expect: count: 6 3 BOF: 0 EOF: 0
' expect: id=Longlong name=String price=Double sold=Boolean at=Date pic=Variant() 
' expect: id=Longlong name=String price=Double sold=Boolean at=Null pic=Null 
' expect: id=Longlong name=Null price=Null sold=Null at=Null pic=Null 

rs.MoveFirst
WScript.Echo rs("id"), rs("NAME"), rs(2), rs.Fields(3), rs.Fields("at").Value, rs.Fields.Item(1).Name
pic = rs("pic")
WScript.Echo UBound(pic), pic(0), pic(1), pic(2), TypeName(pic(2))
' expect: 1 tea 2.5 -1 2024/03/05 10:20:30 name
' expect: 2 0 7 255 Byte

rs.MoveNext
WScript.Echo Len(rs("name")), AscW(Mid(rs("name"), 4, 1)), Asc(Mid(rs("name"), 5, 1)), Asc(Mid(rs("name"), 6, 1)), rs("price")
' expect: 10 233 13 10 -0.125

' A field object reads the row that is current when it is read.
Set name = rs.Fields("name")
rs.MoveFirst
WScript.Echo name.Value
' expect: tea

' GetRows: a(field, row) from the current row on; the record set ends up at EOF.
rs.MoveNext
a = rs.GetRows()
WScript.Echo UBound(a, 1), UBound(a, 2), a(0, 0), a(0, 1), IsNull(a(1, 1)), rs.EOF
' expect: 5 1 2 3 -1 -1
rs.MoveFirst
a = rs.GetRows(1)
WScript.Echo UBound(a, 2), a(1, 0), rs("id")
' expect: 0 tea 2

' A statement without rows gives an empty record set.
Set none = conn.Execute("UPDATE item SET price = price * 2 WHERE id < ?", 3)
WScript.Echo none.EOF, none.BOF, none.Fields.Count, none.RecordCount, conn.RecordsAffected, none.RecordsAffected
' expect: -1 -1 0 0 2 2
Set found = conn.Execute("SELECT id FROM item WHERE id > ?", 100)
WScript.Echo found.EOF, found.BOF, found.Fields.Count, found.Fields(0).Name, UBound(found.GetRows(), 2)
' expect: -1 -1 1 id -1

' The record set lives on after its connection has closed.
conn.Close
WScript.Echo rs("id"), rs.RecordCount
' expect: 2 3

' Rows change through statements only.
On Error Resume Next
rs("id") = 5
WScript.Echo Err.Number, Err.Description
rs.Fields("id").Value = 5
WScript.Echo Err.Number, Err.Description
' expect: 3251 A record set is read-only: change rows with an UPDATE statement
' expect: 3251 A record set is read-only: change rows with an UPDATE statement
