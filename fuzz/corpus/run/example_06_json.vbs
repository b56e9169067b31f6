' JSON values: literals, members, keys, arrays, text in and out.
Set order = {"id": 7, "items": [{"name": "tea", "qty": 2}, {"name": "cake", "qty": 1}]}
WScript.Echo order.id, order.items.length, order.items(0).name
order.paid = true
order("note") = "no sugar"
total = 0
For Each item In order.items
    total = total + item.qty
Next
WScript.Echo "items:", total
For Each key In order
    WScript.Echo "key", key
Next
WScript.Echo order

Set copy = {}
copy() = order()
WScript.Echo copy.items(1).name

' expect: 7 2 tea
' expect: items: 3
' expect: key id
' expect: key items
' expect: key note
' expect: key paid
' expect: {"id":7,"items":[{"name":"tea","qty":2},{"name":"cake","qty":1}],"note":"no sugar","paid":true}
' expect: cake
