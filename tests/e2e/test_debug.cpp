// The debug window driven by a debug script without a screen: pausing,
// single steps, watches and their value texts, executing code while
// paused, restarting while paused, the panes' exact lines, saving and
// loading watches; and a game that is not in debug mode ignoring it all.
#include <gtest/gtest.h>

#include <regex>

#include "e2e_util.h"

using namespace e2e;

namespace {

// Writes a project with one obj_hero instance at (10, 20) in a 100 by 80 room of speed 30. Its
// create event sets a = 1/3, name and global.g = 2.5. Each step adds 1 to x and prints "tick"
// whenever x is a multiple of 5. So after n steps x is 10 + n, and "tick 15" appears in step 5.
void WriteProject(const fs::path& dir, bool debug) {
  WriteText(dir / "game.json", std::string(R"({
  "game_id": 4242, "debug": )") + (debug ? "true" : "false") + R"(,
  "objects": [
    {"name": "obj_hero", "events": [
      {"type": "create", "actions": [{"code": "a = 1/3; name = 'hero'; global.g = 2.5;"}]},
      {"type": "step", "actions": [{"code": "x += 1; if (x mod 5 == 0) show_debug_message('tick ' + string(x));"}]}
    ]}
  ],
  "rooms": [{"name": "rm", "width": 100, "height": 80, "speed": 30,
             "instances": [{"x": 10, "y": 20, "object": "obj_hero"}]}],
  "room_order": ["rm"]
})");
}

// The variable lines of an instance of obj_hero at x (10 + steps since
// the game started) after that many steps.
std::string HeroLines(int x) {
  // The image index counts the steps, so it is x minus the starting 10: HeroLines(14) gives
  // image_index 4.
  const std::string n = std::to_string(x), image = std::to_string(x - 10);
  // Each name is padded to a 20-column field and each line ends in "\r\n". The pane ends with the
  // create event's own variables, a and name, and a real with a fraction shows ten decimals.
  return "x:                  " + n +
         "\r\n"
         "y:                  20\r\n"
         "direction:          0\r\n"
         "speed:              0\r\n"
         "hspeed:             0\r\n"
         "vspeed:             0\r\n"
         "friction:           0\r\n"
         "gravity:            0\r\n"
         "gravity_direction:  270\r\n"
         "________________________________\r\n"
         "id:                 100001\r\n"
         "object_index:       0\r\n"
         "sprite_index:       -1\r\n"
         "image_index:        " +
         image +
         "\r\n"
         "image_single:       -1\r\n"
         "image_speed:        1\r\n"
         "image_scale:        0\r\n"
         "mask_index:         -1\r\n"
         "solid:              0\r\n"
         "visible:            1\r\n"
         "persistent:         0\r\n"
         "depth:              0\r\n"
         "________________________________\r\n"
         "path_index:         -1\r\n"
         "path_position:      0\r\n"
         "path_orientation:   0\r\n"
         "path_scale:         1\r\n"
         "________________________________\r\n"
         "a:                  0.3333333333\r\n"
         "name:               hero\r\n";
}

// The Global Variables pane of that game, run in `dir`.
std::string Globals(const std::string& dir, const char* speed, const char* g) {
  // speed and g are the pane's value texts for room_speed and global.g. The test rewrites
  // temp_directory to TMP before comparing, because that directory differs from run to run.
  return std::string(
             "mouse_x:            0\r\nmouse_y:            0\r\nmouse_button:       0\r\nmouse_lastbutton:   0\r\n"
             "keyboard_key:       0\r\nkeyboard_lastkey:   0\r\nkeyboard_lastchar:  \r\nkeyboard_string:    \r\n"
             "________________________________\r\n"
             "score:              0\r\nlives:              -1\r\nhealth:             100\r\nroom:               0\r\n"
             "room_width:         100\r\nroom_height:        80\r\nroom_speed:         ") +
         speed +
         "\r\nroom_persistent:    0\r\ncursor_sprite:      -1\r\n"
         "________________________________\r\n"
         "working_directory:  " +
         dir + "\r\ntemp_directory:     TMP\r\nsecure_mode:        0\r\nerror_occurred:     0\r\n" +
         "error_last:         \r\n________________________________\r\ng:                  " + g + "\r\n";
}

TEST(DebugScript, ASessionPausesStepsWatchesAndRestarts) {
  Scratch s;
  WriteProject(s / "project", true);
  ASSERT_EQ(RunProgram(PackPath(), {"project", "-o", "game.kvg"}, s.Path()).status, 0);
  // Each script line begins with the step it acts after; lines starting with # are skipped.
  WriteText(s / "script.txt", R"(# Watches, then a pause with a single step, the panes, code run while
# paused, watch edits and a restart while paused.
2 watch add 1/3
2 watch add 2.5
2 watch add 7
2 watch add 'text'
2 watch add 1 +
2 watch add x
3 pause
3 print watches
3 print commands
3 step
3 print locals obj_hero
3 print globals
3 print instances
3 execute global.g = 7; show_debug_message('from code')
3 execute 1 +
3 print messages
3 watch change 3 global.g
3 watch delete 1
3 print watches
3 print status
3 restart
10 print locals obj_hero
10 print locals 12345
10 speed 45
10 watch save saved.txt
10 watch clear
10 watch load saved.txt
10 print watches
11 print globals
11 stop
)");
  // 100 steps is only a ceiling: the script's "stop" after step 11 ends the run.
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "100", "--fast", "--debug-script", "script.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Messages print as the game runs too; the temporary directory differs
  // from run to run.
  std::string out = std::regex_replace(r.out, std::regex("temp_directory:     [^\r]*"), "temp_directory:     TMP");
  // 2.5 prints as "2.50" but 7 as "7". A watch that does not compile stays in the list with
  // COMPILE ERROR as its value. The x watch reads 0, not the hero's 13.
  const std::string watches3 =
      "Expression\tValue\r\n1/3\t0.3333333333\r\n2.5\t2.50\r\n7\t7\r\n'text'\ttext\r\n1 +\tCOMPILE ERROR\r\nx\t0\r\n";
  // While paused, Pause is disabled and Run and Step are enabled; "&" marks a menu letter.
  const std::string commands =
      "&Run\tenabled\r\n&Pause\tdisabled\r\n&Step\tenabled\r\nR&estart\tenabled\r\nStop\tenabled\r\n&Add\tenabled\r\n"
      "&Delete\tenabled\r\nC&hange\tenabled\r\n&Clear\tenabled\r\n&Load ...\tenabled\r\nSa&ve ...\tenabled\r\n"
      "&Execute Code ...\tenabled\r\n&Set Speed ...\tenabled\r\nShow &Global Variables\tenabled\r\n"
      "Show &Local Variables\tenabled\r\nShow &Instances\tenabled\r\nShow &Messages\tenabled\r\n";
  // The single step moves the game from step 3 to 4, so the later panes say "after step 4" and the
  // hero's x is 14. The globals pane is printed before the executed code runs, so g is still 2.50.
  // "from code" goes to stdout at once and also lands in the messages pane. "watch change 3"
  // replaces 7 with global.g, and "delete 1" drops 1/3, so watches are numbered from 1. After the
  // restart, steps 5 to 10 run the new game six times (x 16, one "tick 15"). The restart puts
  // global.g back to 2.50, and the new speed of 45 shows at step 11.
  const std::string expected =
      "== watches after step 3\n" + watches3 + "== commands after step 3\n" + commands +
      "== locals after step 4\n" + HeroLines(14) + "== globals after step 4\n" + Globals(s.Path().string(), "30", "2.50") +
      "== instances after step 4\n   Id     Object Name    Sprite Name\r\n____________________________________\r\n"
      "100001       obj_hero    <undefined>\r\n"
      "from code\n"
      "== messages after step 4\nfrom code\r\n\r\n"
      "== watches after step 4\nExpression\tValue\r\n2.5\t2.50\r\nglobal.g\t7\r\n'text'\ttext\r\n1 +\tCOMPILE ERROR\r\n"
      "x\t0\r\n"
      "== status after step 4\n0 fps\t1 inst\tmouse id: \r\n"
      // Restarted while paused: the game began again and ran on.
      "tick 15\n"
      "== locals after step 10\n" + HeroLines(16) + "== locals after step 10\nNO SUCH INSTANCE EXISTS\r\n" +
      "== watches after step 10\nExpression\tValue\r\n2.5\t2.50\r\nglobal.g\t2.50\r\n'text'\ttext\r\n"
      "1 +\tCOMPILE ERROR\r\nx\t0\r\n"
      "== globals after step 11\n" + Globals(s.Path().string(), "45", "2.50");
  EXPECT_EQ(out, expected);
  // The compile error of executed code is a message of its own.
  EXPECT_EQ(r.err, "COMPILE ERROR\n");
  // Only the expressions are saved, one per CRLF line, in their order after the edits; values are
  // not kept.
  EXPECT_EQ(ReadText(s / "saved.txt"), "2.5\r\nglobal.g\r\n'text'\r\n1 +\r\nx\r\n");
}

TEST(DebugScript, AWatchOfAnUnknownVariableIsAnErrorOfTheGame) {
  Scratch s;
  WriteProject(s / "project", true);
  ASSERT_EQ(RunProgram(PackPath(), {"project", "-o", "game.kvg"}, s.Path()).status, 0);
  WriteText(s / "script.txt", "1 watch add unknown_thing\n1 print watches\n1 stop\n");
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "10", "--fast", "--debug-script", "script.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A watch of an unknown variable shows 0, while the game reports the error on stderr; the run
  // still exits with 0.
  EXPECT_EQ(r.out, "== watches after step 1\nExpression\tValue\r\nunknown_thing\t0\r\n");
  EXPECT_NE(r.err.find("Unknown variable unknown_thing"), std::string::npos) << r.err;
}

// The replayed input is keyed to step numbers. The test checks that steps taken one at a time
// while paused advance that count just as running steps do.
TEST(DebugScript, SingleStepsCountForTheReplayedInput) {
  Scratch s;
  WriteText(s / "project" / "game.json", R"({
  "game_id": 4243, "debug": true,
  "objects": [{"name": "o", "events": [
    {"type": "create", "actions": [{"code": "t = 0;"}]},
    {"type": "step", "actions": [{"code": "t += 1; if (keyboard_check_pressed(vk_space)) show_debug_message('space in step ' + string(t));"}]}
  ]}],
  "rooms": [{"name": "rm", "instances": [{"object": "o"}]}],
  "room_order": ["rm"]
})");
  ASSERT_EQ(RunProgram(PackPath(), {"project", "-o", "game.kvg"}, s.Path()).status, 0);
  WriteText(s / "input.txt", "5 key down 32\n6 key up 32\n");
  // Pause after step 2, two single steps (3 and 4), then run: the key down of step 5 must land in
  // the step where t is 5.
  WriteText(s / "script.txt", "2 pause\n2 step\n2 step\n2 run\n8 stop\n");
  RunResult r = s.RunGame(s / "game.kvg",
                          {"--steps", "20", "--fast", "--input", "input.txt", "--debug-script", "script.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // keyboard_check_pressed is true only in the step of the key down, so a single line is printed.
  EXPECT_EQ(r.out, "space in step 5\n");
}

TEST(DebugScript, AGameNotInDebugModeHasNoDebugWindow) {
  Scratch s;
  WriteProject(s / "project", false);
  ASSERT_EQ(RunProgram(PackPath(), {"project", "-o", "game.kvg"}, s.Path()).status, 0);
  WriteText(s / "script.txt", "1 pause\n1 print messages\n");
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "6", "--fast", "--debug-script", "script.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The six steps take x from 10 to 16, passing 15 once. The pause and print commands have no
  // effect, so the tick is the whole output.
  EXPECT_EQ(r.out, "tick 15\n");
}

TEST(DebugScript, AScriptThatCannotBeReadIsReported) {
  Scratch s;
  WriteProject(s / "project", true);
  ASSERT_EQ(RunProgram(PackPath(), {"project", "-o", "game.kvg"}, s.Path()).status, 0);
  RunResult missing = s.RunGame(s / "game.kvg", {"--steps", "3", "--debug-script", "nothing.txt"});
  // An unreadable script stops the runner with status 2 and names the file's full path.
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot read the debug script " + (s / "nothing.txt").string()), std::string::npos)
      << missing.err;
  // A command without its leading step number is rejected with the file name and line number.
  WriteText(s / "bad.txt", "pause\n");
  RunResult bad = s.RunGame(s / "game.kvg", {"--steps", "3", "--debug-script", "bad.txt"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("bad.txt, line 1: a debug command starts with its step"), std::string::npos) << bad.err;
}

}  // namespace
