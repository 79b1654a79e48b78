// Arrow keys move the paddle; moving the mouse puts it under the mouse.
if (keyboard_check(vk_left)) x -= 7;
if (keyboard_check(vk_right)) x += 7;
if (mouse_x != last_mouse_x) {
  x = mouse_x;
  last_mouse_x = mouse_x;
}
x = min(max(x, 16 + 32), room_width - 16 - 32);
