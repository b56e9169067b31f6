' A connection without a data source is the outline: Execute gives an empty
' record set at its end, and the other members do nothing.
Set conn = CreateObject("Ledger.Connection")
Set rs = conn.Execute("SELECT * FROM anything")
WScript.Echo rs.EOF, rs.BOF, rs.Fields.Count, rs.RecordCount
' expect: -1 -1 0 0
For Each text In Array("", "Provider=none", "any connection text", "Provider=x;;junk")
    conn.Open text
    WScript.Echo "[" & text & "]", conn.Execute("q").EOF
Next
' expect: [] -1
' expect: [Provider=none] -1
' expect: [any connection text] -1
' expect: [Provider=x;;junk] -1
conn.Open
conn.BeginTrans
conn.CommitTrans
conn.RollbackTrans
WScript.Echo conn.Execute().EOF, conn.RecordsAffected, UBound(rs.GetRows(), 1)
' expect: -1 0 -1
conn.Close
WScript.Echo conn.Execute("x").EOF
' expect: -1
On Error Resume Next
x = rs("name")
WScript.Echo Err.Number, Err.Description
rs.MoveNext
WScript.Echo Err.Number, Err.Description
' expect: 3265 No field named 'name'
' expect: 3021 MoveNext past the last row: EOF is True
