// The player's options of the runner: the working directory (the game's
// folder by default, --workdir otherwise), --scale, and --volume on top of
// the game's own volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "../unit/sound_util.h"
#include "e2e_util.h"

using namespace e2e;

namespace {

// A game that reads "level.txt" by its plain name and says where it is.
void BuildReader(const Scratch& s) {
  // The game prints the first line of level.txt and then working_directory, so the output shows
  // both which file was found and where the game ran.
  WriteText(s / "project" / "game.json", R"({
  "objects": [{"name": "obj_reader", "events": [{"type": "create", "actions": [{"code":
    "f = file_text_open_read('level.txt'); show_debug_message(file_text_read_string(f)); file_text_close(f); show_debug_message(working_directory);"
  }]}]}],
  "rooms": [{"name": "rm", "width": 64, "height": 48, "instances": [{"object": "obj_reader"}]}],
  "room_order": ["rm"]
})");
  fs::create_directories(s / "games");
  ASSERT_EQ(RunProgram(PackPath(), {"project", "-o", "games/reader.kvg"}, s.Path()).status, 0);
  // Two level.txt files with different text make the first output line tell which folder the game
  // read from.
  WriteText(s / "games" / "level.txt", "beside the game");
  WriteText(s / "elsewhere" / "level.txt", "elsewhere");
}

TEST(PlayerOptions, TheGameStartsInItsOwnFolderUnlessTheWorkdirIsGiven) {
  Scratch s;
  BuildReader(s);
  // Started from another folder, by a relative name.
  RunResult r = RunProgram(RunnerPath(), {"--headless", "--steps", "1", "games/reader.kvg"}, s.Path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "beside the game\n" + (s / "games").string() + "\n");

  r = RunProgram(RunnerPath(), {"--headless", "--steps", "1", "--workdir", "elsewhere", "games/reader.kvg"}, s.Path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "elsewhere\n" + fs::canonical(s / "elsewhere").string() + "\n");

  // A folder that does not exist is a usage error with status 2 and a one-line message.
  r = RunProgram(RunnerPath(), {"--headless", "--steps", "1", "--workdir", "nowhere", "games/reader.kvg"}, s.Path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "korvane: cannot use nowhere as the working directory\n");
}

TEST(PlayerOptions, ScaleMakesTheWindowAWholeMultiple) {
  Scratch s;
  BuildReader(s);
  // The room is 64 x 48, so scale 3 gives 192 wide and, by width * 48 / 64, 144 high; the height
  // check keeps the room's proportions.
  for (const auto& [scale, width] : std::vector<std::pair<std::string, int>>{{"1", 64}, {"3", 192}}) {
    SCOPED_TRACE(scale);
    RunResult r = RunProgram(RunnerPath(),
                             {"--headless", "--steps", "1", "--scale", scale, "--screenshot",
                              "1:" + (s / ("shot" + scale + ".png")).string(), "games/reader.kvg"},
                             s.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    const CBitmap32 shot = LoadImage(s / ("shot" + scale + ".png"));
    EXPECT_EQ(shot.Width(), width);
    EXPECT_EQ(shot.Height(), width * 48 / 64);
  }
}

TEST(PlayerOptions, WhatIsNotAGameIsSaidInOneLine) {
  Scratch s;
  WriteText(s / "notes.txt", "hello");
  WriteText(s / "project" / "game.json", "{}");
  fs::create_directories(s / "empty");
  // A plain text file, a folder holding a game.json, and an empty folder each end with status 1
  // and exactly the one line given.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"notes.txt", "Error: Not a valid Korvane 6 file.\n"},
      {"project", "korvane: project is a project folder; build its game with 'korvane-pack project -o game.kvg'\n"},
      {"empty", "korvane: empty is a folder, not a game file\n"},
  };
  for (const auto& [argument, message] : cases) {
    SCOPED_TRACE(argument);
    RunResult r = RunProgram(RunnerPath(), {"--headless", argument}, s.Path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message);
  }
}

// The loudest sample of a capture.
int Peak(const fs::path& wav) {
  int peak = 0;
  // The sample is widened to int before std::abs, so -32768 counts as 32768.
  for (int16_t sample : ReadCapture(wav)) peak = std::max(peak, std::abs(static_cast<int>(sample)));
  return peak;
}

TEST(PlayerOptions, VolumeScalesEverythingThatIsHeard) {
  Scratch s;
  WriteText(s / "project" / "game.json", R"({
  "sounds": [{"name": "snd_tone", "file": "tone.wav"}],
  "objects": [{"name": "obj_player", "events": [{"type": "create", "actions": [{"code": "sound_play(snd_tone);"}]}]}],
  "rooms": [{"name": "rm", "instances": [{"object": "obj_player"}]}],
  "room_order": ["rm"]
})");
  sound_util::WriteFile((s / "project" / "tone.wav").string(), sound_util::Wav(sound_util::Sine(440, 0.2)));
  ASSERT_EQ(RunProgram(PackPath(), {"project", "-o", "game.kvg"}, s.Path()).status, 0);
  int peaks[2] = {};
  const char* volumes[2] = {"100", "50"};
  // The same 0.2 second 440 Hz tone is played at volume 100 and then 50, and each mix is captured
  // to its own WAV file.
  for (int i = 0; i < 2; ++i) {
    const std::string wav = (s / (std::string("heard") + volumes[i] + ".wav")).string();
    RunResult r = s.RunGame(s / "game.kvg", {"--steps", "10", "--fast", "--volume", volumes[i], "--audio-out", wav});
    ASSERT_EQ(r.status, 0) << r.err;
    peaks[i] = Peak(wav);
  }
  // A loud enough first capture keeps the ratio below from being measured on near-silence.
  ASSERT_GT(peaks[0], 1000);
  // Halving the volume must halve the peak, within 0.02 of the ratio.
  EXPECT_NEAR(peaks[1] / static_cast<double>(peaks[0]), 0.5, 0.02);
}

}  // namespace
