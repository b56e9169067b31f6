local size = tonumber(arg[1]) or 3000000
local s = 0
for i = 1, size do
  s = s + (i * 2) % 7
end
print(s)
