class Counter:
    def __init__(self):
        self.total = 0

    def add(self, n):
        self.total = self.total + n

c = Counter()
for i in range(1000000):
    c.add(2)
print(c.total)
