if (stuck) {
  // Waiting on the paddle for space or a click.
  x = obj_paddle.x;
  y = obj_paddle.y - 11;
  if (keyboard_check_pressed(vk_space) || mouse_check_button_pressed(mb_left)) {
    stuck = false;
    motion_set(60 + random(60), 3 + global.level);
  }
  exit;
}
// The walls of the court.
if (x < 21) { x = 21; hspeed = abs(hspeed); sound_play(snd_paddle); }
if (x > room_width - 21) { x = room_width - 21; hspeed = -abs(hspeed); sound_play(snd_paddle); }
if (y < 21) { y = 21; vspeed = abs(vspeed); sound_play(snd_paddle); }
// Lost below the paddle.
if (y > room_height + 10) {
  sound_play(snd_lost);
  stuck = true;
  speed = 0;
  lives -= 1;
}
