local i, j, k, s
local a, b = {}, {}
s = 0
k = 0
while k < 360 do
  i = 0 while i < 30000 do a[i] = i + k i = i + 1 end
  i = 0 while i < 30000 do s = s + a[i] i = i + 1 end
  i = 0 while i < 100 do
    b[i] = b[i] or {}
    j = 0 while j < 300 do b[i][j] = i * j j = j + 1 end
    i = i + 1
  end
  i = 0 while i < 100 do
    j = 0 while j < 300 do s = s + b[i][j] j = j + 1 end
    i = i + 1
  end
  k = k + 1
end
print(s)
