import sys


class Counter:
    def __init__(self):
        self.total = 0

    def add(self, n):
        self.total = self.total + n


size = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
c = Counter()
for i in range(size):
    c.add(2)
print(c.total)
