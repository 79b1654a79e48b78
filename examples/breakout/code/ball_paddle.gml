// Off the paddle upwards, steered by where it hit.
if (vspeed > 0) {
  vspeed = -abs(vspeed);
  hspeed += (x - other.x) / 6;
  speed = min(speed, 10);
  sound_play(snd_paddle);
}
