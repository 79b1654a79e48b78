local i, k
local things = {}
i = 0 while i < 1000 do things[#things + 1] = {x = i, hp = 0, power = 0} i = i + 1 end
local self = {}
self.bonus = 1
self.total = 0
k = 0
while k < 12000 do
  for n = 1, #things do local t = things[n]
    t.hp = t.hp + self.bonus
    t.power = t.hp * 2 + t.x
    self.total = (self.total + t.power) % 1000000007
  end
  self.bonus = self.bonus + 1
  k = k + 1
end
print(self.total)
