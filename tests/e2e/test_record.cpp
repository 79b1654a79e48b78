// Recording a session with --record and playing the recording with --input
// gives the same session: the same pictures, sound and output, byte for
// byte, with the seed the recording chose.
#include <gtest/gtest.h>

#include "e2e_util.h"

using namespace e2e;

namespace {

TEST(Record, ARecordedSessionPlaysAgainExactly) {
  Scratch s;
  ASSERT_EQ(RunProgram(PackPath(), {(ExamplesDir() / "catcher").string(), "-o", "catcher.kvg"}, s.Path()).status, 0);
  auto play = [&](const std::string& run, std::vector<std::string> input) {
    std::vector<std::string> args = {"--steps", "400", "--fast", "--audio-out", run + ".wav", "--screenshot",
                                     "300:" + run + ".png"};
    args.insert(args.end(), input.begin(), input.end());
    return s.RunGame(s / "catcher.kvg", args, {{"XDG_DATA_HOME", (s / (run + "-data")).string()}});
  };
  // Scripted input played while recording; no seed given, so the recording
  // chooses one and writes it down.
  RunResult first =
      play("first", {"--input", (ExamplesDir() / "catcher" / "demo-input.txt").string(), "--record", "session.txt"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string recording = ReadText(s / "session.txt");
  EXPECT_NE(recording.find("\nseed "), std::string::npos) << recording;
  EXPECT_NE(recording.find("\n5 key down 32\n6 key up 32\n"), std::string::npos) << recording;

  RunResult again = play("again", {"--input", "session.txt"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(first.out, again.out);
  EXPECT_EQ(first.err, again.err);
  EXPECT_EQ(ReadBytes(s / "first.wav"), ReadBytes(s / "again.wav"));
  EXPECT_EQ(ReadBytes(s / "first.png"), ReadBytes(s / "again.png"));
  EXPECT_GT(ReadBytes(s / "first.wav").size(), 44u);

  // An unwritable recording is refused before the game starts.
  RunResult refused = s.RunGame(s / "catcher.kvg", {"--record", (s / "no" / "such" / "dir.txt").string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("cannot write the recording"), std::string::npos) << refused.err;
}

}  // namespace
