// The score on the right of the top wall, the lives on the left.
var i;
scr_draw_number(score, room_width - 120, 0);
for (i = 0; i < lives; i += 1) draw_sprite(spr_heart, 0, 20 + i * 16, 2);
