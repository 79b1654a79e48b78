// The bundled game made of actions alone: built from its project folder and
// played headless with its demo input, it starts from the title, catches
// stars, loses its lives to rocks and ends with the message and the table.
#include <gtest/gtest.h>

#include "e2e_util.h"

using namespace e2e;

namespace {

TEST(ActionGame, TheCatcherPlaysToTheEndOnActionsAlone) {
  Scratch s;
  const fs::path project = ExamplesDir() / "catcher";
  RunResult b = RunProgram(PackPath(), {project.string(), "-o", "catcher.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  // Not a line of code in it: every action calls a function.
  const std::string json = ReadText(project / "game.json");
  EXPECT_EQ(json.find("\"code"), std::string::npos);

  // The action lists come back from the game file as they went in.
  ASSERT_EQ(RunProgram(PackPath(), {"--unpack", "catcher.kvg", "again"}, s.Path()).status, 0);
  ASSERT_EQ(RunProgram(PackPath(), {"again", "-o", "again.kvg"}, s.Path()).status, 0);
  EXPECT_EQ(ReadBytes(s / "catcher.kvg"), ReadBytes(s / "again.kvg"));

  WriteText(s / "answers.txt", "\nAda\n");
  const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", (s / "data").string()}};
  RunResult r = s.RunGame(s / "catcher.kvg",
                          {"--steps", "3000", "--fast", "--seed", "1", "--input", (project / "demo-input.txt").string(),
                           "--answers", (s / "answers.txt").string(), "--screenshot", "3:title.png", "--screenshot",
                           "120:catch.png"},
                          env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The game ended by itself, long before the step limit: the lives ran
  // out, the message showed and the score went into the table.
  EXPECT_EQ(r.err,
            "Game over!\nPut your name in the table.\n[2: OK]\n"
            "Top Ten Players\n1.  120 <\n2. <nobody> 0\n3. <nobody> 0\n4. <nobody> 0\n5. <nobody> 0\n6. <nobody> 0\n"
            "7. <nobody> 0\n8. <nobody> 0\n9. <nobody> 0\n10. <nobody> 0\npress <Escape> to close\n");
  ExpectGolden(s / "title.png", "catcher_title.png");
  ExpectGolden(s / "catch.png", "catcher_step120.png");

  // The name typed into the table stays for the next game.
  WriteText(s / "scores.kvs", "return highscore_name(1) + ' ' + string(highscore_value(1));");
  RunResult table = RunProgram(RunnerPath(), {"--run-code", "scores.kvs", "catcher.kvg"}, s.Path(), env);
  EXPECT_EQ(table.out, "Ada 120\n") << table.err;
}

}  // namespace
