-- Lua has no JSON module of its own: a small writer (keys in order) and reader.
local function write(v)
  local t = type(v)
  if t == "table" then
    if #v > 0 then
      local parts = {}
      for i = 1, #v do parts[i] = write(v[i]) end
      return "[" .. table.concat(parts, ",") .. "]"
    end
    local keys = {}
    for k in pairs(v) do keys[#keys + 1] = k end
    table.sort(keys)
    local parts = {}
    for i, k in ipairs(keys) do parts[i] = '"' .. k .. '":' .. write(v[k]) end
    return "{" .. table.concat(parts, ",") .. "}"
  elseif t == "string" then
    return '"' .. v .. '"'
  elseif t == "boolean" then
    return v and "true" or "false"
  end
  return tostring(v)
end

local function read(s, i)
  i = s:find("%S", i)
  local c = s:sub(i, i)
  if c == "{" then
    local o = {}
    i = i + 1
    while true do
      i = s:find("%S", i)
      if s:sub(i, i) == "}" then return o, i + 1 end
      if s:sub(i, i) == "," then i = i + 1 end
      local k
      k, i = read(s, i)
      i = s:find(":", i, true) + 1
      o[k], i = read(s, i)
    end
  elseif c == "[" then
    local a = {}
    i = i + 1
    while true do
      i = s:find("%S", i)
      if s:sub(i, i) == "]" then return a, i + 1 end
      if s:sub(i, i) == "," then i = i + 1 end
      a[#a + 1], i = read(s, i)
    end
  elseif c == '"' then
    local j = s:find('"', i + 1, true)
    return s:sub(i + 1, j - 1), j + 1
  elseif s:sub(i, i + 3) == "true" then
    return true, i + 4
  elseif s:sub(i, i + 4) == "false" then
    return false, i + 5
  end
  local j = s:find("[^%d%-]", i) or #s + 1
  return math.tointeger(tonumber(s:sub(i, j - 1))), j
end

local size = tonumber(arg[1]) or 20000
local n = 0
for i = 1, size do
  local o = { id = 0, name = "item", ok = true, tags = { 1, 2, 3 } }
  o.id = i
  o.name = "item" .. i
  local t = write(o)
  local p = read(t, 1)
  n = n + p.id + #t
end
print(n)
