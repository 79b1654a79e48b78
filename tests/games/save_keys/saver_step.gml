// Data structures are not part of saved games: the list counts every step,
// loaded or not.
ds_list_add(steps, 0);
n = ds_list_size(steps);
// F5 in one step saves at the start of the next; F6 loads the same way.
if (n == 1) keyboard_lastkey = 116;
if (n == 2) { x = 99; hp = 4; keyboard_lastkey = 117; }
if (n == 3 && x == 10 && hp == 3) show_debug_message('restored');
if (n == 4) keyboard_lastkey = 27;
