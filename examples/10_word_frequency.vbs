' Word frequency over a text file: a Wisp.FileSystem text stream reads the
' file line by line, a regular expression finds the words (letters, digits
' and apostrophes), a Wisp.Dictionary counts them (CompareMode 1: "The" and
' "the" are one word, kept in the form first seen), and the most frequent
' are printed first.
'
'     wisp examples/10_word_frequency.vbs [file]
'
' Without a file it writes a small sample (sample.txt in the current
' folder) and counts that.
Set fs = CreateObject("Wisp.FileSystem")

If WScript.Arguments.Count > 0 Then
    path = WScript.Arguments(0)
Else
    path = "sample.txt"
    Set out = fs.CreateTextFile(path)
    out.WriteLine "The cat sat on the mat."
    out.WriteLine "The dog sat on the log; the cat's mat is the dog's."
    out.WriteLine "On, on!"
    out.Close
End If
If Not fs.FileExists(path) Then
    WScript.StdErr.WriteLine "no such file: " & path
    WScript.Quit 2
End If

Set words = New RegExp
words.Pattern = "[A-Za-z0-9']+"
words.Global = True

Set counts = CreateObject("Wisp.Dictionary")
counts.CompareMode = 1
total = 0
Set text = fs.OpenTextFile(path)
Do Until text.AtEndOfStream
    For Each found In words.Execute(text.ReadLine)
        counts(found.Value) = counts(found.Value) + 1
        total = total + 1
    Next
Loop
text.Close

' The words, most frequent first; equal counts keep the order first seen.
order = counts.Keys
For i = 1 To UBound(order)
    w = order(i)
    j = i
    Do While j > 0
        If counts(order(j - 1)) >= counts(w) Then Exit Do
        order(j) = order(j - 1)
        j = j - 1
    Loop
    order(j) = w
Next

WScript.Echo total & " words, " & counts.Count & " different in " & fs.GetFileName(path)
For i = 0 To UBound(order)
    If i = 5 Then Exit For
    WScript.Echo Right("    " & counts(order(i)), 5) & "  " & order(i)
Next

' expect: 20 words, 10 different in sample.txt
' expect:     6  The
' expect:     4  on
' expect:     2  sat
' expect:     2  mat
' expect:     1  cat
