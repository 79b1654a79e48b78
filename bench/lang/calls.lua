function add3(a, b, c) return a + b * c end
local i, s
s = 0
i = 0
while i < 18000000 do s = add3(s, i, 2) i = i + 1 end
print(s)
