// Resources made, changed and deleted by the game's own code while it
// runs: event code added to objects, a room built and then entered, and
// a path, a time line and an object deleted while an instance uses them.
#include "e2e_util.h"

using namespace e2e;

namespace {

// Writes `files` (game.json and code files) into a project folder, builds
// it and runs it for `steps` steps; returns what the run printed, after
// checking that it ended normally without a message.
std::string Printed(const Scratch& s, const std::map<std::string, std::string>& files, int steps) {
  for (const auto& [name, text] : files) WriteText(s / "project" / name, text);
  RunResult b = RunProgram(PackPath(), {"project", "-o", "game.kvg"}, s.Path());
  EXPECT_EQ(b.status, 0) << b.err;
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", std::to_string(steps), "--fast", "--seed", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return r.out;
}

}  // namespace

TEST(ResourceFunctions, EventCodeAddedRunsFromTheNextStepAndABuiltRoomIsEntered) {
  Scratch s;
  const std::string out = Printed(s, {
      {"game.json", R"({
  "game_id": 77,
  "objects": [
    {"name": "obj_maker", "events": [
      {"type": "create", "actions": [{"code_file": "maker_create.kvs"}]},
      {"type": "step", "actions": [{"code_file": "maker_step.kvs"}]}
    ]}
  ],
  "rooms": [{"name": "rm_first", "instances": [{"x": 0, "y": 0, "object": "obj_maker"}]}],
  "room_order": ["rm_first"]
})"},
      {"maker_create.kvs", R"(global.steps = 0;
global.guest = object_add();
object_set_depth(global.guest, -3);
object_event_add(global.guest, ev_create, 0,
  'show_debug_message("guest " + string(id == global.placed) + " in " + room_get_name(room) + " at " + string(x) + "," + string(y) + " depth " + string(depth));');
object_event_add(global.guest, ev_step, ev_step_normal, 'show_debug_message("guest step in " + room_caption);');
object_event_add(object_index, ev_step, ev_step_end, 'show_debug_message("maker end step");');
global.hall = room_add();
room_set_caption(global.hall, "Hall");
room_set_code(global.hall, 'show_debug_message("hall code");');
global.placed = room_instance_add(global.hall, 16, 24, global.guest);
show_debug_message("made");
)"},
      {"maker_step.kvs", R"(global.steps += 1;
show_debug_message("maker step " + string(global.steps));
if (global.steps == 1) object_event_add(object_index, ev_step, ev_step_begin, 'show_debug_message("maker begin step");');
if (global.steps == 2) object_event_clear(object_index, ev_step, ev_step_end);
if (global.steps == 3) room_goto(global.hall);
)"},
  }, 4);
  EXPECT_EQ(out,
            "made\n"
            // Step 1: the end-step code added at the start runs.
            "maker step 1\n"
            "maker end step\n"
            // Step 2: the begin-step code added in step 1 runs; the end
            // step cleared in this step's step event no longer does.
            "maker begin step\n"
            "maker step 2\n"
            "maker begin step\n"
            "maker step 3\n"
            // The room built at run time: its placed instance is created
            // with the object's properties, then the room's code runs.
            "guest 1 in __newroom1 at 16,24 depth -3\n"
            "hall code\n"
            "guest step in Hall\n");
}

TEST(ResourceFunctions, DeletingWhatAnInstanceUsesLeavesTheGameRunning) {
  Scratch s;
  const std::string out = Printed(s, {
      {"game.json", R"({
  "game_id": 78,
  "objects": [
    {"name": "obj_walker", "events": [
      {"type": "create", "actions": [{"code_file": "walker_create.kvs"}]},
      {"type": "step", "actions": [{"code_file": "walker_step.kvs"}]}
    ]},
    {"name": "obj_watch", "events": [
      {"type": "step", "number": 2, "actions": [
        {"code": "show_debug_message('watch ' + string(instance_number(obj_walker)) + ' ' + string(obj_walker.x));"}
      ]}
    ]}
  ],
  "rooms": [{"name": "rm_main", "instances": [
    {"x": 0, "y": 0, "object": "obj_walker"},
    {"x": 0, "y": 0, "object": "obj_watch"}
  ]}],
  "room_order": ["rm_main"]
})"},
      {"walker_create.kvs", R"(global.steps = 0;
global.path = path_add();
path_add_point(global.path, 0, 0, 100);
path_add_point(global.path, 1000, 0, 100);
path_set_closed(global.path, false);
path_start(global.path, 10, 0, true);
global.line = timeline_add();
for (i = 0; i < 10; i += 1) timeline_moment_add(global.line, i, 'show_debug_message("moment " + string(event_number));');
timeline_index = global.line;
)"},
      {"walker_step.kvs", R"(global.steps += 1;
show_debug_message("step " + string(global.steps) + " x " + string(x));
if (global.steps == 2) {
  path_delete(global.path);
  timeline_delete(global.line);
  object_delete(object_index);
  show_debug_message("deleted " + string(path_exists(global.path) + timeline_exists(global.line) + object_exists(object_index)));
}
)"},
  }, 4);
  EXPECT_EQ(out,
            "moment 0\n"
            "step 1 x 0\n"
            "watch 1 10\n"
            "moment 1\n"
            "step 2 x 10\n"
            "deleted 0\n"
            // The instance stays, without events, no longer moved along
            // the path or through the time line.
            "watch 1 10\n"
            "watch 1 10\n"
            "watch 1 10\n");
}

TEST(ResourceFunctions, AbsurdRoomSizesAndMissingFilesDoNotStopTheGame) {
  Scratch s;
  const std::string out = Printed(s, {
      {"game.json", R"({
  "game_id": 79,
  "objects": [{"name": "obj_maker", "events": [{"type": "create", "actions": [{"code_file": "make.kvs"}]}]}],
  "rooms": [{"name": "rm_first", "instances": [{"x": 0, "y": 0, "object": "obj_maker"}]}],
  "room_order": ["rm_first"]
})"},
      {"make.kvs", R"(show_debug_message(string(sound_add("missing.wav", 0, 1)) + " " + string(room_exists(100000000000)));
r = room_add();
room_set_width(r, -50);
room_set_height(r, -1000000000);
room_set_view_enabled(r, true);
room_set_view(r, 0, true, 0, 0, -10, -10, 0, 0, 1000000000, -5, 0, 0, 0, 0, -1);
room_set_background(r, 0, true, false, 12345, 0, 0, true, true, 0, 0, 1);
room_set_code(r, 'show_debug_message("entered " + string(room_width) + " " + string(room_height));');
room_goto(r);
)"},
  }, 3);
  EXPECT_EQ(out, "-1 0\nentered -50 -1000000000\n");
}
