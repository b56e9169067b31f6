' Builds a JSON object, writes it as text and reads the text back.
size = 20000
If WScript.Arguments.Count > 0 Then size = CLngLng(WScript.Arguments(0))
n = 0
For i = 1 To size
  Set o = {"id": 0, "name": "item", "ok": true, "tags": [1, 2, 3]}
  o.id = i
  o.name = "item" & i
  t = o()
  Set p = {}
  p() = t
  n = n + p.id + Len(t)
Next
WScript.Echo n
