' Wisp.RegExp from a script: New RegExp and CreateObject make the same
' object; Execute's collections walked with For Each and read by index;
' Replace with $ forms and with a function; errors caught with On Error.
Set re = New RegExp
Set other = CreateObject("Wisp.RegExp")
WScript.Echo TypeName(re) = TypeName(other), re.Pattern = "", re.Global, re.IgnoreCase, re.Multiline
' expect: -1 -1 0 0 0

re.Pattern = "(\w+)@(\w+)\.(com|org)"
re.Global = True
Set found = re.Execute("mail ann@ex.com, bob@corp.org or nobody")
WScript.Echo found.Count
For Each m In found
    line = m.FirstIndex & " " & m.Length & " " & m.Value & ":"
    For Each s In m.SubMatches
        line = line & " " & s
    Next
    WScript.Echo line, m.SubMatches.Count, m.SubMatches(2)
Next
WScript.Echo found(1), found.Item(0).SubMatches(0), re.Execute("x ann@ex.org")(0).FirstIndex
' expect: 2
' expect: 5 10 ann@ex.com: ann ex com 3 com
' expect: 17 12 bob@corp.org: bob corp org 3 org
' expect: bob@corp.org ann 2

' Calls and results, one case a line: pattern | flags | text | what Execute
' finds (value@position, groups in braces, ~ for a group that took no part)
' | what Replace gives with the replacement "<$&>".
Function Show(ms)
    Dim out, m, k
    out = ""
    For Each m In ms
        out = out & " [" & m.Value & "]@" & m.FirstIndex
        If m.SubMatches.Count > 0 Then
            out = out & "{"
            For k = 0 To m.SubMatches.Count - 1
                If IsEmpty(m.SubMatches(k)) Then out = out & "~" Else out = out & m.SubMatches(k)
                If k < m.SubMatches.Count - 1 Then out = out & ","
            Next
            out = out & "}"
        End If
    Next
    Show = Mid(out, 2)
End Function
cases = Array( _
    Array("a*", "g", "baaa"), _
    Array("\d+", "", "a12b345"), _
    Array("\d+", "g", "a12b345"), _
    Array("^\w", "gm", "ab" & vbLf & "cd"), _
    Array("\w$", "g", "ab" & vbLf & "cd" & vbLf), _
    Array("HELLO", "i", "say hello"), _
    Array("(a)|(b)", "g", "ba"), _
    Array("(\w)\1", "g", "aabbcd"), _
    Array("\bis\b", "g", "this is it"), _
    Array("x(?=y)", "g", "xy xz xy"), _
    Array("[^a-c\s]+", "g", "abc def"), _
    Array("é+", "gi", "ÉÉé!"), _
    Array("b", "g", "😀b😀b"))
For Each c In cases
    re.Pattern = c(0)
    re.Global = InStr(c(1), "g") > 0
    re.IgnoreCase = InStr(c(1), "i") > 0
    re.Multiline = InStr(c(1), "m") > 0
    WScript.Echo c(0), "|", Show(re.Execute(c(2))), "|", Replace(re.Replace(c(2), "<$&>"), vbLf, "/")
Next
' expect: a* | []@0 [aaa]@1 []@4 | <>b<aaa><>
' expect: \d+ | [12]@1 | a<12>b345
' expect: \d+ | [12]@1 [345]@4 | a<12>b<345>
' expect: ^\w | [a]@0 [c]@3 | <a>b/<c>d
' expect: \w$ |  | ab/cd/
' expect: HELLO | [hello]@4 | say <hello>
' expect: (a)|(b) | [b]@0{~,b} [a]@1{a,~} | <b><a>
' expect: (\w)\1 | [aa]@0{a} [bb]@2{b} | <aa><bb>cd
' expect: \bis\b | [is]@5 | this <is> it
' expect: x(?=y) | [x]@0 [x]@6 | <x>y xz <x>y
' expect: [^a-c\s]+ | [def]@4 | abc <def>
' expect: é+ | [ÉÉé]@0 | <ÉÉé>!
' expect: b | [b]@1 [b]@3 | 😀<b>😀<b>

' Replacement forms.
re.Global = False
re.IgnoreCase = False
re.Multiline = False
re.Pattern = "(\w+) (\w+)"
For Each r In Array("$2 $1", "[$`|$&|$']", "$$1", "$3$0", "$", "$10")
    WScript.Echo r, "=>", re.Replace("say hello world!", r)
Next
' expect: $2 $1 => hello say world!
' expect: [$`|$&|$'] => [|say hello| world!] world!
' expect: $$1 => $1 world!
' expect: $3$0 => $3$0 world!
' expect: $ => $ world!
' expect: $10 => say0 world!

' A function as the replacement: the match, its groups, its position and
' the text; its result takes the match's place.
Function Twice(match, digits, position, source)
    Twice = CStr(digits * 2) & "@" & position
End Function
re.Pattern = "(\d+)"
re.Global = True
WScript.Echo re.Replace("a1 b21", GetRef("Twice"))
' expect: a2@1 b42@4

' Errors: a bad pattern fails where it is used; a runaway match stops.
On Error Resume Next
For Each p In Array("(ab", "[ab", "+a", "[b-a]", "a)")
    re.Pattern = p
    ok = re.Test("ab")
    WScript.Echo p, Err.Number, Err.Description, Err.Source
    Err.Clear
Next
re.Pattern = "^(\w+\s?)*$"
ok = re.Test(String(3000, "a") & "!")
WScript.Echo Err.Number, Err.Description
Err.Clear
WScript.Echo re.Test("still works")
n = found(5)
WScript.Echo Err.Number, Err.Description
Err.Clear
re.Global = Null
WScript.Echo Err.Number, Err.Description
' expect: (ab 5020 Expected ')' in regular expression RegExp
' expect: [ab 5019 Expected ']' in regular expression RegExp
' expect: +a 5018 Unexpected quantifier RegExp
' expect: [b-a] 5021 Invalid range in character set RegExp
' expect: a) 5017 Syntax error in regular expression RegExp
' expect: 5022 Regular expression too complex to match
' expect: -1
' expect: 5 Invalid procedure call or argument
' expect: 94 Invalid use of Null
