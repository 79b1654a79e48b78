// Files that games keep between runs: an INI file, a text log and a saved
// game, named with backslashes and in another case than on the disk, found
// again by the next run of the runner.
#include <algorithm>

#include "e2e_util.h"

using namespace e2e;

TEST(GameFiles, IniValuesTextFilesAndSavedGamesSurviveARestart) {
  Scratch s;
  RunResult b = RunProgram(PackPath(), {(TestGamesDir() / "files_and_ini").string(), "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  WriteText(s / "Settings.ini", "; kept\r\n");
  WriteText(s / "Data" / "Level.txt", "hello\r\nsecond line\r\n");

  const std::vector<std::string> args{"--steps", "2", "--fast"};
  RunResult first = s.RunGame(s / "game.kvg", args);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.out, "run 1\nlevel: hello\nsaved in run 1\nsaved in run 1\n");

  RunResult second = s.RunGame(s / "game.kvg", args);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err, "");
  // The saved game comes back before the first step (without it, the step
  // would print "not loaded").
  EXPECT_EQ(second.out, "run 2\nlevel: hello\nsaved in run 1\nsaved in run 1\n");

  EXPECT_EQ(ReadText(s / "Settings.ini"), "; kept\r\n[game]\r\nruns=2\r\nLast=run 2\r\n");
  EXPECT_EQ(ReadText(s / "Data" / "log.txt"), "run 1\r\nrun 2\r\n");
  EXPECT_TRUE(fs::exists(s / "Data" / "Save1.sav"));
  // Nothing was made under the other spellings.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(s.Path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Data", "Settings.ini", "game.kvg", "tmp"}));
}
