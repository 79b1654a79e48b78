global.t += 1;
if (global.t == 1) room_goto_next();
if (global.t == 3) {
  // No longer persistent: restarting builds the room anew.
  room_persistent = false;
  room_restart();
}
if (global.t == 4) game_end();
