a = "abcdefghijklmnopqrstuvwxyz"
s = ""
for i in range(50000):
    s = s + a[i % 26]
n = len(s)
for i in range(20000):
    p = a[i % 24:i % 24 + 3]
    n = n + s.find(p, (i * 7) % 40000) + 1
print(n)
