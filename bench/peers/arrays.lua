local a = {}
for i = 0, 999999 do
  a[i] = (i * 3) % 11
end
local s = 0
for i = 0, 999999 do
  s = s + a[i]
end
print(s)
