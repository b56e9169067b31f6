' Strings and arrays.
s = "The quick brown fox"
WScript.Echo Len(s), UCase(Left(s, 3)), Mid(s, 5, 5), InStr(s, "brown")
WScript.Echo Replace(s, "quick", "slow"), StrReverse("abc")
words = Split(s, " ")
WScript.Echo UBound(words) + 1, "words"
For i = 0 To UBound(words)
    words(i) = Len(words(i))
Next
WScript.Echo Join(words, "-")
names = Array("ann", "bob", "annika")
WScript.Echo Join(Filter(names, "ann"), ", ")
WScript.Echo "[" & Trim("  padded  ") & "]", String(3, "="), ChrW(65) & ChrW(66)

' expect: 19 THE quick 11
' expect: The slow brown fox cba
' expect: 4 words
' expect: 3-5-5-3
' expect: ann, annika
' expect: [padded] === AB
