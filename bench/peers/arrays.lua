local size = tonumber(arg[1]) or 1000000
local a = {}
for i = 0, size - 1 do
  a[i] = (i * 3) % 11
end
local s = 0
for i = 0, size - 1 do
  s = s + a[i]
end
print(s)
