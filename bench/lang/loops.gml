var i, j, s;
s = 0;
i = 0;
while (i < 2000) {
  j = 0;
  while (j < 2000) {
    s += i * j mod 7;
    j += 1;
  }
  i += 1;
}
return s;
