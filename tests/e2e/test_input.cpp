// Input replayed into games from tests/games/input_*: each message shows up
// in the step it was given for, through the events that step raises.
#include <fstream>

#include "e2e_util.h"

using namespace e2e;

namespace {

// Builds tests/games/<name> and runs it for `steps` steps with the game's
// own input.txt replayed.
RunResult PlayWithInput(const Scratch& s, const std::string& name, int steps) {
  RunResult b = RunProgram(PackPath(), {(TestGamesDir() / name).string(), "-o", "game.kvg"}, s.Path());
  EXPECT_EQ(b.status, 0) << b.err;
  return s.RunGame(s / "game.kvg", {"--steps", std::to_string(steps), "--fast", "--seed", "1", "--input",
                                    (TestGamesDir() / name / "input.txt").string()});
}

}  // namespace

TEST(Input, KeysRaiseTheirEventsInTheirSteps) {
  Scratch s;
  RunResult r = PlayWithInput(s, "input_keys", 13);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "step 1\n"
            "no key\n"
            "key 0 held escape 0 string \"\"\n"
            // Left held across three steps: pressed in the first only.
            "step 2\n"
            "held left\n"
            "any key\n"
            "press left\n"
            "any press\n"
            "key 37 held escape 0 string \"\"\n"
            "step 3\n"
            "held left\n"
            "any key\n"
            "key 37 held escape 0 string \"\"\n"
            "step 4\n"
            "held left\n"
            "any key\n"
            "key 37 held escape 0 string \"\"\n"
            // Released in the step after the key-up.
            "step 5\n"
            "release left\n"
            "any release\n"
            "key 0 held escape 0 string \"\"\n"
            // Down and up in one wait: all three events, and no key after.
            "step 6\n"
            "held A\n"
            "any key\n"
            "press A\n"
            "any press\n"
            "release A\n"
            "any release\n"
            "key 0 held escape 0 string \"\"\n"
            // The down arrow is mapped to B.
            "step 7\n"
            "any key\n"
            "press B, last key 66\n"
            "any press\n"
            "any release\n"
            "key 0 held escape 0 string \"\"\n"
            "step 8\n"
            "key 0 held escape 0 string \"hell\"\n"
            // Closing the window holds Escape (not pressed); the game goes
            // on with the Escape setting off, until Escape comes up.
            "step 9\n"
            "any key\n"
            "key 27 held escape 1 string \"hell\"\n"
            "step 10\n"
            "any key\n"
            "key 27 held escape 1 string \"hell\"\n"
            "step 11\n"
            "any release\n"
            "key 0 held escape 0 string \"hell\"\n"
            // Keyboard, then joystick, then mouse events.
            "step 12\n"
            "any key\n"
            "press space\n"
            "any press\n"
            "joystick left\n"
            "glob left pressed\n"
            "key 32 held escape 0 string \"hell\"\n"
            // F1 clears all input; the joystick is polled and still pushed.
            "step 13\n"
            "joystick left\n"
            "key 0 held escape 0 string \"\"\n");
}

TEST(Input, MouseEventsFollowThePointerAndTheButtons) {
  Scratch s;
  RunResult r = PlayWithInput(s, "input_mouse", 9);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "step 1 at 5,5\n"
            "step 2 at 22,23\n"
            "no button over\n"
            "enter\n"
            "step 3 at 22,23\n"
            "left held over\n"
            "glob left\n"
            "left pressed over\n"
            "any pressed\n"
            "glob left pressed\n"
            "step 4 at 22,23\n"
            "left held over\n"
            "glob left\n"
            "step 5 at 22,23\n"
            "no button over\n"
            "left released over\n"
            "any released\n"
            "glob left released\n"
            // Away from the box: only the global events and the leave.
            "step 6 at 60,60\n"
            "glob right\n"
            "any pressed\n"
            "leave\n"
            "step 7 at 60,60\n"
            "any released\n"
            "wheel up\n"
            "wheel down\n"
            "step 8 at 60,60\n"
            "joystick 1 up\n"
            "joystick 2 button 1\n"
            "step 9 at 60,60\n");
}

TEST(Input, ClosingTheWindowEndsTheGameWithTheEscapeSetting) {
  Scratch s;
  RunResult r = PlayWithInput(s, "input_close", 1000);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "step 1\nstep 2\ngame end\n");
}

TEST(Input, BadReplayFilesStopTheRunner) {
  Scratch s;
  RunResult b = RunProgram(PackPath(), {(TestGamesDir() / "input_close").string(), "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  std::ofstream(s / "bad.txt") << "1 key down 37\n2 kick 4\n";
  RunResult r = s.RunGame(s / "game.kvg", {"--input", (s / "bad.txt").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
  r = s.RunGame(s / "game.kvg", {"--input", (s / "missing.txt").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("missing.txt"), std::string::npos) << r.err;
}
