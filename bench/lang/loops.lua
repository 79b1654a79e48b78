local i, j, s
s = 0
i = 0
while i < 18000 do
  j = 0
  while j < 2000 do
    s = s + i * j % 7
    j = j + 1
  end
  i = i + 1
end
print(s)
