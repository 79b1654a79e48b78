local text, i, n, s, c
text = "The quick brown fox jumps over the lazy dog. "
s = 0
n = 0
while n < 120000 do
  i = 1 while i <= #text do
    c = text:sub(i, i)
    if c == "o" then s = s + 1 end
    s = s + #text:sub(i, i + 4)
    i = i + 1
  end
  n = n + 1
end
print(s)
