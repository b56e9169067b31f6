import sys

size = int(sys.argv[1]) if len(sys.argv) > 1 else 50000
a = "abcdefghijklmnopqrstuvwxyz"
s = ""
for i in range(size):
    s = s + a[i % 26]
n = len(s)
starts = size * 4 // 5
for i in range(size * 2 // 5):
    p = a[i % 24:i % 24 + 3]
    n = n + s.find(p, (i * 7) % starts) + 1
print(n)
