// The high-score table across runs: a game enters a score through the table
// window, typing the name from the answers, and a later run of the same
// game reads it back from the user's store.
#include <gtest/gtest.h>

#include "e2e_util.h"

using namespace e2e;

namespace {

constexpr const char* kCreateCode = R"(
if (highscore_value(1) == 0) {
  highscore_clear();
  highscore_add('Ada', 500);
  highscore_show(700);
  show_debug_message('shown');
} else {
  for (i = 1; i <= 3; i += 1)
    show_debug_message(string(i) + ' ' + highscore_name(i) + ' ' + string(highscore_value(i)));
}
game_end();
)";

void WriteProject(const fs::path& dir) {
  WriteText(dir / "game.json", R"({
  "game_id": 321,
  "objects": [
    {"name": "obj_scores", "events": [
      {"type": "create", "actions": [{"code_file": "create.kvs"}]}
    ]}
  ],
  "rooms": [
    {"name": "rm_scores", "width": 200, "height": 100,
     "instances": [{"x": 0, "y": 0, "object": "obj_scores"}]}
  ],
  "room_order": ["rm_scores"]
})");
  WriteText(dir / "create.kvs", kCreateCode);
}

TEST(Highscores, AScoreEnteredInTheWindowIsThereInTheNextRun) {
  Scratch s;
  WriteProject(s / "scores");
  RunResult b = RunProgram(PackPath(), {"scores", "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  WriteText(s / "answers.txt", "Zoe\n");
  const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", (s / "data").string()}};
  const std::vector<std::string> args = {"--steps", "3", "--fast", "--answers", (s / "answers.txt").string()};

  RunResult first = s.RunGame(s / "game.kvg", args, env);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "shown\n");
  EXPECT_EQ(first.err,
            "Top Ten Players\n1.  700 <\n2. Ada 500\n3. <nobody> 0\n4. <nobody> 0\n5. <nobody> 0\n6. <nobody> 0\n"
            "7. <nobody> 0\n8. <nobody> 0\n9. <nobody> 0\n10. <nobody> 0\npress <Escape> to close\n");
  EXPECT_TRUE(fs::exists(s / "data" / "korvane" / "store.db"));

  RunResult second = s.RunGame(s / "game.kvg", args, env);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "1 Zoe 700\n2 Ada 500\n3 <nobody> 0\n");
  EXPECT_EQ(second.err, "");
}

TEST(Highscores, DrawHighscoreSpreadsTheTenPlacesOverTheBox) {
  // Names at the left edge, scores ending at the right edge, one row every
  // tenth of the height; the box is outlined to show its edges.
  Scratch s;
  WriteText(s / "table" / "game.json", R"({
  "game_id": 322,
  "objects": [
    {"name": "obj_table", "events": [
      {"type": "create", "actions": [{"code": "highscore_clear(); highscore_add('Ada', 500); highscore_add('Bob', 75); highscore_add('Cy', 1200);"}]},
      {"type": "draw", "actions": [{"code": "draw_set_color(c_black); draw_rectangle(10, 10, 150, 170, true); draw_set_color(c_navy); draw_highscore(10, 10, 150, 170);"}]}
    ]}
  ],
  "rooms": [
    {"name": "rm_table", "width": 160, "height": 180, "background_color": 16777215,
     "instances": [{"x": 0, "y": 0, "object": "obj_table"}]}
  ],
  "room_order": ["rm_table"]
})");
  RunResult b = RunProgram(PackPath(), {"table", "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "2", "--fast", "--screenshot", "1:shot.png"},
                          {{"XDG_DATA_HOME", (s / "data").string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ExpectGolden(s / "shot.png", "highscore_table.png");
}

}  // namespace
