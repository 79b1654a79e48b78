// The display, window and mouse functions called from a game's code, played
// headless: the offscreen display of 1024 x 768, a room shown through a
// view at twice its size, the mouse placed by the game and by the replay.
#include "e2e_util.h"

using namespace e2e;

namespace {

constexpr const char* kStepCode = R"(global.n += 1;
if (global.n == 1) {
  show_debug_message('display ' + string(display_get_width()) + 'x' + string(display_get_height())
                     + ' depth ' + string(display_get_colordepth()));
  show_debug_message('modes ' + string(display_test_all(display_get_width(), display_get_height(), 0, 0))
                     + ' ' + string(display_set_size(display_get_width() + 1, 100)));
  show_debug_message('region ' + string(window_get_region_width()) + 'x' + string(window_get_region_height())
                     + ' window ' + string(window_get_width()) + 'x' + string(window_get_height())
                     + ' at ' + string(window_get_x()) + ',' + string(window_get_y()));
  window_set_position(40, 30);
  window_mouse_set(100, 60);
  show_debug_message('mouse ' + string(window_mouse_get_x()) + ',' + string(window_mouse_get_y())
                     + ' screen ' + string(display_mouse_get_x()) + ',' + string(display_mouse_get_y())
                     + ' view ' + string(window_view_mouse_get_x(0)) + ',' + string(window_view_mouse_get_y(0))
                     + ' room ' + string(mouse_x) + ',' + string(mouse_y));
  window_view_mouse_set(0, 20, 10);
  show_debug_message('placed ' + string(window_mouse_get_x()) + ',' + string(window_mouse_get_y()));
  display_mouse_set(50, 40);
  show_debug_message('screen placed ' + string(window_mouse_get_x()) + ',' + string(window_mouse_get_y()));
  window_set_region_scale(2, true);
  show_debug_message('scaled ' + string(window_get_width()) + 'x' + string(window_get_height())
                     + ' mouse ' + string(window_mouse_get_x())
                     + ' views ' + string(window_views_mouse_get_x()) + ',' + string(window_views_mouse_get_y()));
  window_set_cursor(cr_none);
  window_set_caption('Window test');
  show_debug_message('cursor ' + string(window_get_cursor()) + ' caption ' + window_get_caption());
  set_synchronization(true);
  screen_redraw();
  screen_refresh();
  screen_wait_vsync();
  set_automatic_draw(false);
}
if (global.n == 2) {
  show_debug_message('replayed ' + string(window_mouse_get_x()) + ',' + string(window_mouse_get_y())
                     + ' room ' + string(window_views_mouse_get_x()) + ',' + string(window_views_mouse_get_y()));
  window_set_fullscreen(true);
  show_debug_message('full screen ' + string(window_get_fullscreen()) + ' ' + string(window_get_width()) + 'x'
                     + string(window_get_height()));
}
)";

void WriteProject(const fs::path& dir) {
  WriteText(dir / "game.json", R"({
  "game_id": 75,
  "objects": [
    {"name": "obj_probe", "events": [
      {"type": "create", "actions": [{"code": "global.n = 0;"}]},
      {"type": "step", "actions": [{"code_file": "step.kvs"}]}
    ]}
  ],
  "rooms": [
    {"name": "rm_window", "width": 400, "height": 300, "views_enabled": true,
     "views": [{"view": [0, 0, 200, 150], "port": [0, 0, 400, 300]}],
     "instances": [{"x": 0, "y": 0, "object": "obj_probe"}]}
  ],
  "room_order": ["rm_window"]
})");
  WriteText(dir / "step.kvs", kStepCode);
}

}  // namespace

TEST(Window, GameCodeDrivesTheDisplayTheWindowAndTheMouse) {
  Scratch s;
  WriteProject(s / "window");
  RunResult b = RunProgram(PackPath(), {"window", "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  WriteText(s / "input.txt", "2 mouse 30 40\n");
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "2", "--fast", "--input", (s / "input.txt").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "display 1024x768 depth 32\n"
            // The mode in force is accepted; one the display lacks is not.
            "modes 1 0\n"
            // The region holds the port; the window is centred on the screen.
            "region 400x300 window 400x300 at 312,234\n"
            // The view shows the room at twice its size.
            "mouse 100,60 screen 140,90 view 50,30 room 50,30\n"
            "placed 40,20\n"
            "screen placed 10,10\n"
            // Scale 2: the window doubles, the window mouse stays, the room
            // position halves again (2.5 rounds to even).
            "scaled 800x600 mouse 10 views 2,2\n"
            "cursor -1 caption Window test\n"
            // The replayed move: window (30, 40) is region (15, 20), room
            // (7.5, 10).
            "replayed 30,40 room 8,10\n"
            "full screen 1 1024x768\n");
}
