local s, t, i
s = ""
t = ""
i = 0
while i < 50000 do
  s = s .. "ab"
  if i % 1000 == 0 then t = t .. "x" end
  i = i + 1
end
print(s ~= t and 1 or 0)
