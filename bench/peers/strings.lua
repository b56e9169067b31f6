local a = "abcdefghijklmnopqrstuvwxyz"
local s = ""
for i = 0, 49999 do
  local k = i % 26 + 1
  s = s .. a:sub(k, k)
end
local n = #s
for i = 0, 19999 do
  local k = i % 24 + 1
  local p = a:sub(k, k + 2)
  n = n + s:find(p, (i * 7) % 40000 + 1, true)
end
print(n)
