// Motion planning end to end: a game builds a grid, finds routes through
// it, walks the one it found along a path and draws the grid.
#include "e2e_util.h"
#include "resources/Graphics_Picture.h"

using namespace e2e;

TEST(Planning, AGameFindsARouteThroughAGridAndWalksIt) {
  Scratch s;
  // 5 x 3 cells of 16 with a wall down from the top in the second column;
  // the walker prints where it stands at the end of every step.
  WriteText(s / "maze" / "game.json", R"({
  "game_id": 63,
  "paths": [{"name": "pth_route", "closed": false}],
  "objects": [{"name": "obj_walker", "events": [
    {"type": "create", "actions": [{"code_file": "create.kvs"}]},
    {"type": "step", "number": 2, "actions": [{"code": "show_debug_message(string(x) + ' ' + string(y));"}]},
    {"type": "other", "number": 8, "actions": [{"code": "show_debug_message('arrived');"}]},
    {"type": "draw", "actions": [{"code": "mp_grid_draw(global.grid);"}]}
  ]}],
  "rooms": [{"name": "rm_maze", "width": 80, "height": 48, "instances": [{"x": 0, "y": 0, "object": "obj_walker"}]}],
  "room_order": ["rm_maze"]
})");
  WriteText(s / "maze" / "create.kvs", R"(
global.grid = mp_grid_create(0, 0, 5, 3, 16, 16);
mp_grid_add_rectangle(global.grid, 16, 0, 31, 31);
show_debug_message('diagonal ' + string(mp_grid_path(global.grid, pth_route, 8, 8, 72, 8, true)));
show_debug_message('into the wall ' + string(mp_grid_path(global.grid, pth_route, 8, 8, 24, 8, false)));
show_debug_message('found ' + string(mp_grid_path(global.grid, pth_route, 8, 8, 72, 8, false)));
path_start(pth_route, 16, 0, true);
show_debug_message(string(x) + ' ' + string(y));
)");
  RunResult b = RunProgram(PackPath(), {"maze", "-o", "maze.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  RunResult r = s.RunGame(s / "maze.kvg", {"--steps", "8", "--fast", "--screenshot", "8:shot.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Eight cells of 16 to walk at 16 a step: each step ends on the next
  // point of the route, down, right, up and right again.
  EXPECT_EQ(r.out,
            "diagonal 1\n"
            "into the wall 0\n"
            "found 1\n"
            "8 8\n"
            "8 24\n"
            "8 40\n"
            "24 40\n"
            "40 40\n"
            "40 24\n"
            "40 8\n"
            "56 8\n"
            "arrived\n"
            "72 8\n");

  std::optional<Picture> shot = LoadPicture((s / "shot.png").string());
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->image.Width(), 80);
  // The wall red, the rest green.
  for (int y = 0; y < 48; y += 4)
    for (int x = 0; x < 80; x += 4)
      EXPECT_EQ(shot->image.At(x, y) & 0xFFFFFF, (x >= 16 && x < 32 && y < 32) ? 0xFF0000u : 0x008000u) << x << "," << y;
}
