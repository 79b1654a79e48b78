// Bounce off the side of the brick that was hit, then break it.
var dx, dy;
dx = x - (other.x + 20);
dy = y - (other.y + 8);
if (abs(dx) / 20 > abs(dy) / 8) hspeed = -hspeed else vspeed = -vspeed;
score += 10;
sound_play(snd_brick);
with (other) instance_destroy();
