// scr_draw_number(value, x, y): the value in digit sprites, left to right.
var text, i;
text = string(argument0);
for (i = 1; i <= string_length(text); i += 1)
  draw_sprite(spr_digits, real(string_char_at(text, i)), argument1 + (i - 1) * 14, argument2);
