' Wisp.Dictionary: which values are the same key, insertion order, the
' default member, For Each over the keys, CompareMode, and the errors.
Set d = CreateObject("Wisp.Dictionary")

' Keys of different kinds: numbers by value, every other kind its own key.
d.Add 1, "number"
d.Add "1", "text"
d.Add True, "truth"
d.Add Empty, "empty"
d.Add Null, "null"
d.Add "A", "upper"
d.Add "a", "lower"
d.Add DateSerial(2020, 1, 2), "date"
Set o1 = CreateObject("Wisp.Dictionary")
Set o2 = CreateObject("Wisp.Dictionary")
d.Add o1, "first object"
probes = Array(1, 1.0, CByte(1), CDbl(1), "1", " 1", True, -1, Empty, "", Null, "A", "a", _
               DateSerial(2020, 1, 2), o1, o2, 2)
For Each p In probes
  If d.Exists(p) Then WScript.Echo TypeName(p), d.Item(p) Else WScript.Echo TypeName(p), "-"
Next
WScript.Echo d.Count
' expect: Longlong number
' expect: Double number
' expect: Byte number
' expect: Double number
' expect: String text
' expect: String -
' expect: Boolean truth
' expect: Longlong -
' expect: Empty empty
' expect: String -
' expect: Null null
' expect: String upper
' expect: String lower
' expect: Date date
' expect: Object first object
' expect: Object -
' expect: Longlong -
' expect: 9

' Order of adding is kept through removal, rewriting and renaming.
Set d = CreateObject("Wisp.Dictionary")
For Each k In Array("c", "a", "b", "d")
  d.Add k, UCase(k)
Next
d.Remove "a"
d("c") = "C2"
d.Key("b") = "bb"
d.Add "a", "A again"
WScript.Echo Join(d.Keys, " "), "|", Join(d.Items, " ")
For Each k In d
  WScript.Echo k & "=" & d(k)
Next
' expect: c bb d a | C2 B D A again
' expect: c=C2
' expect: bb=B
' expect: d=D
' expect: a=A again

' Reading a missing key adds it, holding Empty; writing adds or replaces.
x = d("new")
WScript.Echo d.Count, d.Exists("new"), IsEmpty(d("new"))
d.Item("new") = 5
Set d("obj") = o2
WScript.Echo d("new"), d("obj") Is o2, d.Count
' expect: 5 -1 -1
' expect: 5 -1 6

' CompareMode 1: texts without regard to case; set only while empty.
Set t = CreateObject("Wisp.Dictionary")
WScript.Echo t.CompareMode
t.CompareMode = 1
t.Add "Key", 1
WScript.Echo t.CompareMode, t.Exists("KEY"), t("kEy"), t.Count
t("KEY") = 2
WScript.Echo Join(t.Keys, ","), t("key")
' expect: 0
' expect: 1 -1 1 1
' expect: Key 2

' RemoveAll empties; the keys and items of an empty dictionary are empty arrays.
d.RemoveAll
WScript.Echo d.Count, UBound(d.Keys), UBound(d.Items)
' expect: 0 -1 -1

' Errors, each with its number and text.
On Error Resume Next
t.Add "KEY", 3
WScript.Echo "Add taken:", Err.Number, Err.Description
Err.Clear
t.Remove "nothing"
WScript.Echo "Remove missing:", Err.Number, Err.Description
Err.Clear
t.Key("nothing") = "x"
WScript.Echo "Key missing:", Err.Number, Err.Description
Err.Clear
t.Add "other", 4
t.Key("other") = "key"
WScript.Echo "Key taken:", Err.Number, Err.Description
Err.Clear
t.CompareMode = 0
WScript.Echo "CompareMode not empty:", Err.Number, Err.Description
Err.Clear
t.Add Array(1), 1
WScript.Echo "Array key:", Err.Number, Err.Description
Err.Clear
t.Add "only one"
WScript.Echo "Add one argument:", Err.Number, Err.Description
Err.Clear
t.Nope
WScript.Echo "Unknown member:", Err.Number
Err.Clear
' expect: Add taken: 457 This key is already associated with an element of this collection
' expect: Remove missing: 32811 Element not found
' expect: Key missing: 32811 Element not found
' expect: Key taken: 457 This key is already associated with an element of this collection
' expect: CompareMode not empty: 5 Invalid procedure call or argument
' expect: Array key: 13 Type mismatch
' expect: Add one argument: 450 Bad param count
' expect notice: GetIDsOfNames: Implement here 'dictionary.cpp' line 1. (Nope)
' expect: Unknown member: 438
On Error GoTo 0
t.Remove "gone"
' expect error: ![0x800a802b]Element not found in line:124
