// Games that play sounds, run headless with --audio-out: the WAV file shows
// what was heard and when, a step being 1/room_speed seconds of it.
#include <cmath>
#include <fstream>

#include "../unit/sound_util.h"
#include "e2e_util.h"

using namespace e2e;
using namespace sound_util;

namespace {

constexpr size_t kRate = 44100;
constexpr size_t kStep = kRate / 30;  // frames per step at the default room speed

// Zero crossings per second of one side over [from, to): twice the pitch.
double Crossings(const std::vector<int16_t>& s, size_t from, size_t to) {
  size_t n = 0;
  for (size_t f = from + 1; f < to; ++f) n += (s[2 * f - 2] < 0) != (s[2 * f] < 0);
  return static_cast<double>(n) * kRate / static_cast<double>(to - from);
}

// Writes a project whose one object runs `step` every step with `t` counting
// the steps from 1, and whose sounds are `sounds` (JSON entries).
void WriteProject(const fs::path& dir, const std::string& sounds, const std::string& step) {
  fs::create_directories(dir / "sounds");
  std::ofstream(dir / "game.json") << R"({
  "sounds": [)" << sounds << R"(],
  "objects": [{"name": "obj_player", "events": [
    {"type": "create", "actions": [{"code": "t = 0;"}]},
    {"type": "step", "actions": [{"code": "t += 1; )" << step << R"("}]}
  ]}],
  "rooms": [{"name": "rm_only", "instances": [{"object": "obj_player"}]}],
  "room_order": ["rm_only"]
})";
}

RunResult PlayWithCapture(const Scratch& s, int steps, std::vector<int16_t>& capture) {
  RunResult b = RunProgram(PackPath(), {(s / "project").string(), "-o", "game.kvg"}, s.Path());
  EXPECT_EQ(b.status, 0) << b.err;
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", std::to_string(steps), "--fast", "--audio-out", "heard.wav"});
  capture = ReadCapture(s / "heard.wav");
  return r;
}

TEST(Sound, WhatTheGamePlaysIsHeardAtItsStep) {
  Scratch s;
  const fs::path project = s / "project";
  WriteProject(project,
               R"({"name": "snd_click", "file": "sounds/click.wav"},
                  {"name": "snd_low", "file": "sounds/low.wav", "kind": "music"},
                  {"name": "snd_high", "file": "sounds/high.wav", "kind": "music"},
                  {"name": "snd_tone", "file": "sounds/tone.wav"},
                  {"name": "snd_echo", "file": "sounds/click.wav", "effects": 2},
                  {"name": "snd_fade", "file": "sounds/long.wav"})",
               "if (t == 10) sound_play(snd_click);"
               "if (t == 20) sound_loop(snd_low);"
               "if (t == 40) { sound_loop(snd_high); show_debug_message(string(sound_isplaying(snd_low)) + string(sound_isplaying(snd_high))); }"
               "if (t == 50) sound_stop(snd_high);"
               "if (t == 60) { sound_volume(snd_tone, 0.75); sound_pan(snd_tone, -0.25); sound_play(snd_tone); }"
               "if (t == 75) { sound_effect_echo(snd_echo, 50, 0, 200, 200, 0); sound_play(snd_echo); }"
               "if (t == 90) { sound_play(snd_fade); sound_fade(snd_fade, 0.9, 300); }");
  WriteFile((project / "sounds/click.wav").string(), Wav(Click(441)));
  WriteFile((project / "sounds/low.wav").string(), Wav(Sine(220, 0.25)));
  WriteFile((project / "sounds/high.wav").string(), Wav(Sine(880, 0.25)));
  WriteFile((project / "sounds/tone.wav").string(), Wav(Sine(440, 0.2)));
  WriteFile((project / "sounds/long.wav").string(), Wav(Sine(440, 2.0)));
  std::vector<int16_t> heard;
  RunResult r = PlayWithCapture(s, 120, heard);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "01\n");
  // Exactly 120 steps of audio.
  ASSERT_EQ(heard.size(), 120 * kStep * 2);

  // Silence until the tenth step, which begins 9 steps in.
  EXPECT_EQ(FirstLoud(heard, 0.1), 9 * kStep);
  // The low music from the twentieth step, replaced by the high music in
  // the fortieth, which stops in the fiftieth.
  EXPECT_NEAR(Crossings(heard, 19 * kStep, 39 * kStep), 440, 10);
  EXPECT_NEAR(Crossings(heard, 39 * kStep, 49 * kStep), 1760, 20);
  EXPECT_LT(Rms(heard, 0, 49 * kStep + 10, 59 * kStep), 1e-4);
  // Volume 0.75 is -24 dB; pan -0.25 takes another 25 dB off the right.
  const double full = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(Rms(heard, 0, 59 * kStep, 59 * kStep + kRate / 5), full * std::pow(10, -2400 / 2000.0), 0.002);
  EXPECT_NEAR(Rms(heard, 1, 59 * kStep, 59 * kStep + kRate / 5), full * std::pow(10, -4900 / 2000.0), 0.0005);
  // The echo: the click at half level, again 200 ms later at half level.
  const size_t echo = 74 * kStep;
  EXPECT_NEAR(Rms(heard, 0, echo, echo + 441), 0.4, 0.01);
  EXPECT_LT(Rms(heard, 0, echo + 500, echo + kRate / 5 - 10), 1e-4);
  EXPECT_NEAR(Rms(heard, 0, echo + kRate / 5, echo + kRate / 5 + 441), 0.4, 0.01);
  // The fade has reached 0.9 (-9.6 dB) by 300 ms.
  const size_t fade = 89 * kStep;
  EXPECT_NEAR(Rms(heard, 0, fade, fade + 100), full, 0.02);
  EXPECT_NEAR(Rms(heard, 0, fade + kRate * 35 / 100, fade + kRate / 2), full * std::pow(10, -960 / 2000.0), 0.005);
}

TEST(Sound, A3DSoundMovesFromSideToSide) {
  // A 3D sound to the listener's left, then to its right, then ahead and
  // twice as far, placed by the game's code.
  Scratch s;
  const fs::path project = s / "project";
  WriteProject(project, R"({"name": "snd_hum", "file": "sounds/hum.wav", "kind": "3d"})",
               "if (t == 1) { sound_3d_set_sound_position(snd_hum, -2, 0, 0); sound_loop(snd_hum); }"
               "if (t == 11) sound_3d_set_sound_position(snd_hum, 2, 0, 0);"
               "if (t == 21) sound_3d_set_sound_position(snd_hum, 0, 0, 1);"
               "if (t == 31) sound_3d_set_sound_position(snd_hum, 0, 0, 2);");
  WriteFile((project / "sounds/hum.wav").string(), Wav(Sine(440, 0.5)));
  std::vector<int16_t> heard;
  RunResult r = PlayWithCapture(s, 40, heard);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(heard.size(), 40 * kStep * 2);
  // Heard from the first step on (the sine starts at 0), on the left only.
  EXPECT_EQ(FirstLoud(heard, 0.01), 1u);
  auto side = [&](int channel, size_t step) { return Rms(heard, channel, step * kStep, (step + 8) * kStep); };
  EXPECT_GT(side(0, 1), 0.05);
  EXPECT_LT(side(1, 1), 0.001);
  EXPECT_LT(side(0, 11), 0.001);
  EXPECT_NEAR(side(1, 11), side(0, 1), 0.002);
  // Ahead it is as loud on both sides; twice as far, half as loud.
  EXPECT_NEAR(side(0, 21), side(1, 21), 0.001);
  EXPECT_NEAR(side(0, 31), side(0, 21) / 2, 0.003);
}

TEST(Sound, SoundsThatCannotBeDecodedOrDoNotExist) {
  Scratch s;
  const fs::path project = s / "project";
  WriteProject(project, R"({"name": "snd_odd", "file": "sounds/odd.xyz"})",
               "if (t == 2) { sound_play(snd_odd); show_debug_message(string(sound_isplaying(snd_odd))); "
               "sound_volume(99, 1); show_debug_message(string(sound_isplaying(99))); "
               "show_debug_message(string(cd_present()) + '[' + MCI_command('status cdaudio mode') + ']'); }");
  WriteBytes(project / "sounds/odd.xyz", std::vector<uint8_t>(300, 0x5A));
  std::vector<int16_t> heard;
  RunResult r = PlayWithCapture(s, 3, heard);
  ASSERT_EQ(r.status, 0) << r.err;
  // The odd file goes to the player, which cannot read it either: silence.
  EXPECT_EQ(r.out, "0\n0\n0[]\n");
  EXPECT_NE(r.err.find("Sound does not exist."), std::string::npos) << r.err;
  EXPECT_EQ(heard.size(), 3 * kStep * 2);
  EXPECT_EQ(FirstLoud(heard, 1e-4), 3 * kStep);
}

TEST(Sound, ARestartStopsEverySound) {
  Scratch s;
  const fs::path project = s / "project";
  WriteProject(project, R"({"name": "snd_music", "file": "sounds/music.wav", "kind": "music"})",
               // List 0 outlives the restart and counts the runs.
               "if (t == 1) { if (!variable_global_exists('runs')) global.runs = ds_list_create(); ds_list_add(0, 1); "
               "if (ds_list_size(0) == 2) show_debug_message('after restart ' + string(sound_isplaying(snd_music))); }"
               "if (t == 2 && ds_list_size(0) == 1) sound_loop(snd_music);"
               "if (t == 5 && ds_list_size(0) == 1) game_restart();");
  WriteFile((project / "sounds/music.wav").string(), Wav(Sine(440, 0.1)));
  std::vector<int16_t> heard;
  RunResult r = PlayWithCapture(s, 8, heard);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "after restart 0\n");
  // Heard from the second step until the restart after the fifth.
  EXPECT_EQ(FirstLoud(heard, 0.01), kStep + 1);
  EXPECT_LT(Rms(heard, 0, 5 * kStep, 8 * kStep), 1e-4);
  EXPECT_GT(Rms(heard, 0, kStep, 5 * kStep), 0.3);
}

}  // namespace

TEST(Sound, WithoutAnAudioDeviceTheGameSaysSoAndRunsSilent) {
  // A windowed run (on the offscreen video driver) whose sound library finds
  // no device at all: the start-up message, then the game plays on.
  Scratch s;
  RunResult b = RunProgram(PackPath(), {(ExamplesDir() / "breakout").string(), "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  RunResult r = RunProgram(RunnerPath(), {"--steps", "30", "--fast", (s / "game.kvg").string()}, s.Path(),
                           {{"TMPDIR", s.Tmp().string()}, {"ALSOFT_DRIVERS", "nosuch"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Failed to create Direct Music Performance."), std::string::npos) << r.err;
}
