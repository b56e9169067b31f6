import json
import sys

size = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
n = 0
for i in range(1, size + 1):
    o = {"id": 0, "name": "item", "ok": True, "tags": [1, 2, 3]}
    o["id"] = i
    o["name"] = "item" + str(i)
    t = json.dumps(o, sort_keys=True, separators=(",", ":"))
    p = json.loads(t)
    n = n + p["id"] + len(t)
print(n)
