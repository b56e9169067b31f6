local Counter = {}
Counter.__index = Counter

function Counter.new()
  return setmetatable({ total = 0 }, Counter)
end

function Counter:add(n)
  self.total = self.total + n
end

local size = tonumber(arg[1]) or 1000000
local c = Counter.new()
for i = 1, size do
  c:add(2)
end
print(c.total)
