' Integer arithmetic and comparisons at the edges of each integer type: the
' type and value of each result, and the failures (E and the error number).
' Integers of every width, Booleans and Empty compute on 64 bits and wrap;
' a Double or text beside them takes the general rules.
Dim e
Function Apply(op, l, r)
    On Error Resume Next
    Dim x
    Select Case op
        Case "+": x = l + r
        Case "-": x = l - r
        Case "*": x = l * r
        Case "\": x = l \ r
        Case "Mod": x = l Mod r
        Case "=": x = l = r
        Case "<>": x = l <> r
        Case "<": x = l < r
        Case ">": x = l > r
        Case "<=": x = l <= r
        Case ">=": x = l >= r
    End Select
    If Err.Number <> 0 Then Apply = "E" & Err.Number Else Apply = TypeName(x) & ":" & x
End Function
Sub Row(l, r)
    Dim line, op
    line = TypeName(l) & ":" & l & " " & TypeName(r) & ":" & r & " |"
    For Each op In Array("+", "-", "*", "\", "Mod", "=", "<>", "<", ">", "<=", ">=")
        line = line & " " & Apply(op, l, r)
    Next
    WScript.Echo line
End Sub
big = 9223372036854775807
small = -9223372036854775807 - 1
Row CInt(32767), CInt(1)
Row CInt(-32768), CInt(-1)
Row CInt(-32768), CInt(1)
Row CLng(2147483647), CLng(1)
Row CLng(-2147483648), CLng(-1)
Row CLng(65536), CLng(65536)
Row CByte(255), CByte(1)
Row CByte(0), CByte(255)
Row CByte(200), CInt(-3)
Row big, 1
Row small, -1
Row big, big - 1
Row small, 0
Row 3037000500, 3037000500
Row -7, 2
Row 7, -2
Row 17, CByte(5)
Row True, True
Row False, True
Row True, CInt(2)
Row e, e
Row e, 5
Row CInt(-4), e
Row 5, 0.5
Row 5, "3"
Row "3", CInt(4)
Row 5, Null
For Each v In Array(CByte(255), CInt(-32768), CLng(-2147483648), small, big, True, False, e, 0)
    WScript.Echo TypeName(v), TypeName(-v), -v
Next
WScript.Echo 32767 + 1, 2147483647 + 1, -32768 \ -1, 7 Mod -3, -7 Mod 3, 1 - -1, 5 * -5 = -25, 2 < 10
' expect: Integer:32767 Integer:1 | Longlong:32768 Longlong:32766 Longlong:32767 Longlong:32767 Longlong:0 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1
' expect: Integer:-32768 Integer:-1 | Longlong:-32769 Longlong:-32767 Longlong:32768 Longlong:32768 Longlong:0 Boolean:0 Boolean:-1 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0
' expect: Integer:-32768 Integer:1 | Longlong:-32767 Longlong:-32769 Longlong:-32768 Longlong:-32768 Longlong:0 Boolean:0 Boolean:-1 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0
' expect: Long:2147483647 Long:1 | Longlong:2147483648 Longlong:2147483646 Longlong:2147483647 Longlong:2147483647 Longlong:0 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1
' expect: Long:-2147483648 Long:-1 | Longlong:-2147483649 Longlong:-2147483647 Longlong:2147483648 Longlong:2147483648 Longlong:0 Boolean:0 Boolean:-1 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0
' expect: Long:65536 Long:65536 | Longlong:131072 Longlong:0 Longlong:4294967296 Longlong:1 Longlong:0 Boolean:-1 Boolean:0 Boolean:0 Boolean:0 Boolean:-1 Boolean:-1
' expect: Byte:255 Byte:1 | Longlong:256 Longlong:254 Longlong:255 Longlong:255 Longlong:0 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1
' expect: Byte:0 Byte:255 | Longlong:255 Longlong:-255 Longlong:0 Longlong:0 Longlong:0 Boolean:0 Boolean:-1 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0
' expect: Byte:200 Integer:-3 | Longlong:197 Longlong:203 Longlong:-600 Longlong:-66 Longlong:2 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1
' expect: Longlong:9223372036854775807 Longlong:1 | Longlong:-9223372036854775808 Longlong:9223372036854775806 Longlong:9223372036854775807 Longlong:9223372036854775807 Longlong:0 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1
' expect: Longlong:-9223372036854775808 Longlong:-1 | Longlong:9223372036854775807 Longlong:-9223372036854775807 Longlong:-9223372036854775808 Longlong:-9223372036854775808 Longlong:0 Boolean:0 Boolean:-1 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0
' expect: Longlong:9223372036854775807 Longlong:9223372036854775806 | Longlong:-3 Longlong:1 Longlong:-9223372036854775806 Longlong:1 Longlong:1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1
' expect: Longlong:-9223372036854775808 Longlong:0 | Longlong:-9223372036854775808 Longlong:-9223372036854775808 Longlong:0 E11 E11 Boolean:0 Boolean:-1 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0
' expect: Longlong:3037000500 Longlong:3037000500 | Longlong:6074001000 Longlong:0 Longlong:-9223372036709301616 Longlong:1 Longlong:0 Boolean:-1 Boolean:0 Boolean:0 Boolean:0 Boolean:-1 Boolean:-1
' expect: Longlong:-7 Longlong:2 | Longlong:-5 Longlong:-9 Longlong:-14 Longlong:-3 Longlong:-1 Boolean:0 Boolean:-1 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0
' expect: Longlong:7 Longlong:-2 | Longlong:5 Longlong:9 Longlong:-14 Longlong:-3 Longlong:1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1
' expect: Longlong:17 Byte:5 | Longlong:22 Longlong:12 Longlong:85 Longlong:3 Longlong:2 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1
' expect: Boolean:-1 Boolean:-1 | Longlong:-2 Longlong:0 Longlong:1 Longlong:1 Longlong:0 Boolean:-1 Boolean:0 Boolean:0 Boolean:0 Boolean:-1 Boolean:-1
' expect: Boolean:0 Boolean:-1 | Longlong:-1 Longlong:1 Longlong:0 Longlong:0 Longlong:0 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1
' expect: Boolean:-1 Integer:2 | Longlong:1 Longlong:-3 Longlong:-2 Longlong:0 Longlong:-1 Boolean:0 Boolean:-1 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0
' expect: Empty: Empty: | Longlong:0 Longlong:0 Longlong:0 E11 E11 Boolean:-1 Boolean:0 Boolean:0 Boolean:0 Boolean:-1 Boolean:-1
' expect: Empty: Longlong:5 | Longlong:5 Longlong:-5 Longlong:0 Longlong:0 Longlong:0 Boolean:0 Boolean:-1 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0
' expect: Integer:-4 Empty: | Longlong:-4 Longlong:-4 Longlong:0 E11 E11 Boolean:0 Boolean:-1 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0
' expect: Longlong:5 Double:0.5 | Double:5.5 Double:4.5 Double:2.5 E11 E11 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1
' expect: Longlong:5 String:3 | Double:8 Double:2 Double:15 Longlong:1 Longlong:2 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0 Boolean:-1
' expect: String:3 Integer:4 | Double:7 Double:-1 Double:12 Longlong:0 Longlong:3 Boolean:0 Boolean:-1 Boolean:-1 Boolean:0 Boolean:-1 Boolean:0
' expect: Longlong:5 Null: | Null: Null: Null: Null: Null: Null: Null: Null: Null: Null: Null:
' expect: Byte Longlong -255
' expect: Integer Longlong 32768
' expect: Long Longlong 2147483648
' expect: Longlong Longlong -9223372036854775808
' expect: Longlong Longlong -9223372036854775807
' expect: Boolean Longlong 1
' expect: Boolean Longlong 0
' expect: Empty Longlong 0
' expect: Longlong Longlong 0
' expect: 32768 2147483648 32768 1 -1 2 -1 -1
