local list, map, i, k, s
list = {}
map = {}
s = 0
i = 0 while i < 5000 do map[i] = 0 i = i + 1 end
k = 0
while k < 600 do
  list = {}
  i = 0 while i < 10000 do list[#list + 1] = i * k i = i + 1 end
  i = 0 while i < #list do s = s + list[i + 1] i = i + 1 end
  i = 0 while i < 5000 do map[i] = i + k i = i + 1 end
  i = 0 while i < 5000 do s = s + map[i] i = i + 1 end
  k = k + 1
end
print(s)
