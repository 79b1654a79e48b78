global.t += 1;
if (global.t == 1) room_goto_next();
if (global.t == 2) {
  // Saved here, then changed: loading must bring these values back.
  hp = 8;
  game_save('s.sav');
  hp = 1;
  global.t = 50;
}
if (global.t == 51) game_load('s.sav');
if (global.t == 3) {
  if (hp == 8 && room == rm_b) show_debug_message('restored');
  room_goto(rm_a);
}
if (global.t == 4) game_end();
