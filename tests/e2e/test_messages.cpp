// The message box in a headless run: each box prints its text and buttons
// and takes its answer from the answers file; with no answer left it
// answers as Enter would.
#include <gtest/gtest.h>

#include "e2e_util.h"

using namespace e2e;

namespace {

constexpr const char* kCode = R"(
show_debug_message(string(show_question('Again?')));
show_debug_message(string(show_message_ext('Pick#one', '&Red', '', 'Blue')));
show_debug_message(get_string('Name?', 'player'));
show_debug_message(string(get_integer('How many?', 4.6)));
show_debug_message(string(get_integer('How many?', 3)));
show_message('Done \#1');
game_end();
)";

fs::path BuildGame(Scratch& s) {
  WriteText(s / "msg" / "game.json", R"({
  "objects": [{"name": "obj", "events": [{"type": "create", "actions": [{"code_file": "create.kvs"}]}]}],
  "rooms": [{"name": "rm", "width": 64, "height": 64, "instances": [{"x": 0, "y": 0, "object": "obj"}]}],
  "room_order": ["rm"]
})");
  WriteText(s / "msg" / "create.kvs", kCode);
  RunResult b = RunProgram(PackPath(), {"msg", "-o", "msg.kvg"}, s.Path());
  EXPECT_EQ(b.status, 0) << b.err;
  return s / "msg.kvg";
}

TEST(Messages, BoxesPrintTheirTextAndTakeTheAnswers) {
  Scratch s;
  const fs::path game = BuildGame(s);
  const std::string prompts =
      "Again?\n[1: Yes]  [3: No]\n"
      "Pick\none\n[1: Red]  [3: Blue]\n"
      "Name?\n[input: player]\n[2: OK]\n"
      "How many?\n[input: 5]\n[2: OK]\n"
      "How many?\n[input: 3]\n[2: OK]\n"
      "Done #1\n[2: OK]\n";

  // No, Escape, a name, a number that is not one; then the answers run out.
  WriteText(s / "answers.txt", "3\n0\nZoe\n12a\n");
  RunResult r = s.RunGame(game, {"--steps", "2", "--answers", (s / "answers.txt").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0\n0\nZoe\n5\n3\n");
  EXPECT_EQ(r.err, prompts);

  // Without answers every box answers as Enter would: button 1, the preset.
  RunResult d = s.RunGame(game, {"--steps", "2"});
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(d.out, "1\n1\nplayer\n5\n3\n");
}

}  // namespace
