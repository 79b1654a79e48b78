var s, t, i;
s = "";
t = "";
for (i = 0; i < 50000; i += 1) {
  s = s + "ab";
  if (i mod 1000 == 0) t += "x";
}
return (s != t);
