global.n += 1;
if (global.n <= 3) {
  if (image_index == 0) show_debug_message('image 0');
  if (image_index == 2) show_debug_message('image 2');
  if (image_index == 1) show_debug_message('image 1');
}
if (global.n == 45) {
  // Fast steps take exactly their time: a whole second holds room_speed steps.
  if (fps == 30) show_debug_message('fps 30');
  if (instance_count == 2 && instance_id[1] > instance_id[0] && instance_id[2] == noone)
    show_debug_message('two instances');
}
