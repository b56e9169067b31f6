import sys

size = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
a = [None] * size
for i in range(size):
    a[i] = (i * 3) % 11
s = 0
for i in range(size):
    s = s + a[i]
print(s)
