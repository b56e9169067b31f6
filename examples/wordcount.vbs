' wordcount: counts the words of standard input and prints the most frequent
' ones as a table.
'
'     wisp examples/wordcount.vbs [/top:n] [/min:n] < text.txt
'
' /top:n shows the n most frequent words (10 by default), /min:n only words
' seen at least n times. Words are letters, digits and apostrophes, counted
' without regard to case. Exit status 0, or 2 for a wrong argument.

Function Setting(name, fallback)
    Setting = fallback
    If Not WScript.Arguments.Named.Exists(name) Then Exit Function
    value = WScript.Arguments.Named(name)
    If IsEmpty(value) Or Not IsNumeric(value) Then
        WScript.StdErr.WriteLine "wordcount: /" & name & " needs a number"
        WScript.Quit 2
    End If
    Setting = CLng(value)
End Function

Function IsWordChar(c)
    IsWordChar = LCase(c) <> UCase(c) Or (c >= "0" And c <= "9") Or c = "'"
End Function

Sub Pad(text, width)
    WScript.StdOut.Write Space(width - Len(text)) & text
End Sub

If WScript.Arguments.Unnamed.Count > 0 Then
    WScript.StdErr.WriteLine "wordcount: reads standard input; unexpected " & WScript.Arguments.Unnamed(0)
    WScript.Quit 2
End If
top = Setting("top", 10)
least = Setting("min", 1)

' Count every word: counts is a JSON object from word to count.
Set counts = {}
total = 0
Do Until WScript.StdIn.AtEndOfStream
    line = LCase(WScript.StdIn.ReadLine) & " "
    word = ""
    For i = 1 To Len(line)
        c = Mid(line, i, 1)
        If IsWordChar(c) Then
            word = word & c
        ElseIf word <> "" Then
            counts(word) = counts(word) + 1
            total = total + 1
            word = ""
        End If
    Next
Loop

' The words seen often enough, most frequent first (then in word order).
Dim words()
ReDim words(-1)
n = 0
For Each w In counts
    If counts(w) >= least Then
        ReDim Preserve words(n)
        j = n
        Do While j > 0
            If counts(words(j - 1)) >= counts(w) Then Exit Do
            words(j) = words(j - 1)
            j = j - 1
        Loop
        words(j) = w
        n = n + 1
    End If
Next

WScript.StdOut.WriteLine "count  word"
WScript.StdOut.WriteLine "-----  ----"
For i = 0 To n - 1
    If i >= top Then Exit For
    Pad counts(words(i)), 5
    WScript.StdOut.WriteLine "  " & words(i)
Next
WScript.StdOut.WriteBlankLines 1
WScript.StdOut.Write total & " words, " & n & " different"
If least > 1 Then WScript.StdOut.Write " seen at least " & least & " times"
WScript.StdOut.WriteLine

' args: /top:4
' stdin: The cat sat on the mat.
' stdin: The dog sat on the log; the cat's mat is the dog's.
' stdin:
' stdin: On, on!
' expect: count  word
' expect: -----  ----
' expect:     6  the
' expect:     4  on
' expect:     2  mat
' expect:     2  sat
' expect:
' expect: 20 words, 10 different
