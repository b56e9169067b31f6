local size = tonumber(arg[1]) or 50000
local a = "abcdefghijklmnopqrstuvwxyz"
local s = ""
for i = 0, size - 1 do
  local k = i % 26 + 1
  s = s .. a:sub(k, k)
end
local n = #s
local starts = size * 4 // 5
for i = 0, size * 2 // 5 - 1 do
  local k = i % 24 + 1
  local p = a:sub(k, k + 2)
  n = n + s:find(p, (i * 7) % starts + 1, true)
end
print(n)
