// The runner as a program: screenshots of given steps, errors the game's
// settings hide shown with --verbose, runs ended from outside, and its
// temporary directory.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <optional>

#include "e2e_util.h"
#include "resources/Graphics_Picture.h"

using namespace e2e;

namespace {

RunResult Build(const Scratch& s, const std::string& project, const std::string& game = "game.kvg") {
  return RunProgram(PackPath(), {(s / project).string(), "-o", game}, s.Path());
}

// The runner's temporary directories under `dir`.
std::vector<std::string> TempDirs(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("kv_ttt_", 0) == 0) out.push_back(e.path().filename().string());
  return out;
}

// The colour of the top-left pixel of a picture file, or nothing.
std::optional<uint32_t> Corner(const fs::path& file) {
  std::optional<Picture> p = LoadPicture(file.string());
  if (!p || p->image.Width() == 0) return std::nullopt;
  return p->image.At(0, 0) & 0xFFFFFF;
}

// game.kvg: a game that runs until it is stopped, says "started" when its
// first room has begun and the end events when they run, and keeps an
// included file in the temporary directory.
void BuildEndlessGame(const Scratch& s) {
  WriteText(s / "endless/game.json", R"({
  "objects": [{"name": "obj_main", "events": [
    {"type": "create", "actions": [{"code": "show_debug_message('started');"}]},
    {"type": "other", "number": 5, "actions": [{"code": "show_debug_message('room end');"}]},
    {"type": "other", "number": 3, "actions": [{"code": "show_debug_message('game end');"}]}
  ]}],
  "rooms": [{"name": "rm", "instances": [{"object": "obj_main"}]}],
  "room_order": ["rm"],
  "included_files": ["data.txt"]
})");
  WriteText(s / "endless/data.txt", "kept in the temporary directory\n");
  ASSERT_EQ(Build(s, "endless").status, 0);
}

}  // namespace

TEST(Shell, ScreenshotsShowTheirStepAndStepsNeverReachedAreReported) {
  // Each step clears the room with a red of 16 times its number; the first
  // room starts in the default grey.
  Scratch s;
  WriteText(s / "colours/game.json", R"({
  "objects": [{"name": "obj_clock", "events": [
    {"type": "create", "actions": [{"code": "t = 0;"}]},
    {"type": "step", "actions": [{"code": "t += 1; background_color = t * 16;"}]}
  ]}],
  "rooms": [{"name": "rm", "width": 32, "height": 24, "instances": [{"object": "obj_clock"}]}],
  "room_order": ["rm"]
})");
  ASSERT_EQ(Build(s, "colours").status, 0);
  WriteText(s / "close.txt", "2 close\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::optional<uint32_t>>> shots;  // file, its red (nothing: not saved)
    int status;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"the last step", {"--steps", "3"}, {{"3:last.png", 0x300000}}, 0, {}},
      {"several, and the start",
       {"--steps", "3"},
       {{"0:start.png", 0xC0C0C0}, {"1:one.png", 0x100000}, {"3:three.png", 0x300000}},
       0,
       {}},
      {"beyond --steps",
       {"--steps", "2"},
       {{"1:one.png", 0x100000}, {"5:five.png", std::nullopt}},
       1,
       {"five.png", "step 5 was never reached"}},
      // Closing the window in step 2 ends the game before step 4.
      {"after the game ended",
       {"--steps", "10", "--input", "close.txt"},
       {{"4:four.png", std::nullopt}},
       1,
       {"four.png", "step 4 was never reached"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--fast");
    for (const auto& [shot, red] : c.shots) {
      args.push_back("--screenshot");
      args.push_back(shot);
      fs::remove(s / shot.substr(shot.find(':') + 1));
    }
    RunResult r = s.RunGame(s / "game.kvg", args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    for (const std::string& text : c.errors) EXPECT_NE(r.err.find(text), std::string::npos) << c.name << "\n" << r.err;
    if (c.errors.empty()) {
      EXPECT_EQ(r.err, "") << c.name;
    }
    for (const auto& [shot, red] : c.shots) EXPECT_EQ(Corner(s / shot.substr(shot.find(':') + 1)), red) << c.name << " " << shot;
  }
}

TEST(Shell, VerboseShowsTheCompileErrorsTheSettingsHide) {
  // One kind of code a case, with a call of a function that does not exist;
  // the game shows no errors and writes no log.
  struct Case {
    const char* kind;
    const char* resources;  // the project's resources, in JSON
    const char* message;    // what the start-up says without --verbose
    std::vector<const char*> details;
  };
  const Case cases[] = {
      {"script",
       R"("scripts": [{"name": "scr_bad", "file": "bad.kvs"}],)",
       "Failed to compile the scripts.",
       {"COMPILATION ERROR in Script: scr_bad", "Error in code at line 2:", "y = no_such_function(1);",
        "at position 6: Unknown function or script: no_such_function"}},
      {"object action",
       R"("objects": [{"name": "obj_bad", "events": [{"type": "step", "actions": [
           {"code": "x = 1;"}, {"code_file": "bad.kvs"}]}]}],)",
       "Failed to compile the actions in the objects.",
       {"COMPILATION ERROR in code action", "action number 2", "Step Event", "for object obj_bad",
        "at position 6: Unknown function or script: no_such_function"}},
      {"time line",
       R"("time_lines": [{"name": "tl_bad", "moments": [{"time": 7, "actions": [{"code_file": "bad.kvs"}]}]}],)",
       "Failed to compile the actions in the time lines.",
       {"COMPILATION ERROR in code action", "at time step 7", "of time line tl_bad",
        "Unknown function or script: no_such_function"}},
      {"room creation code",
       R"("rooms": [{"name": "rm", "creation_code_file": "bad.kvs"}], "room_order": ["rm"],)",
       nullptr,
       {"COMPILATION ERROR in room script", "Error in code at line 2:",
        "Unknown function or script: no_such_function"}},
  };
  for (const Case& c : cases) {
    Scratch s;
    std::string json = std::string("{") + c.resources + R"(
  "settings": {"display_errors": false, "write_error_log": false}
})";
    if (json.find("\"rooms\"") == std::string::npos)
      json.insert(1, R"("rooms": [{"name": "rm"}], "room_order": ["rm"],)");
    WriteText(s / "bad/game.json", json);
    WriteText(s / "bad/bad.kvs", "x = 1;\r\ny = no_such_function(1);\r\n");
    RunResult b = Build(s, "bad");
    ASSERT_EQ(b.status, 0) << c.kind << "\n" << b.err;

    RunResult quiet = s.RunGame(s / "game.kvg", {"--steps", "1"});
    RunResult verbose = s.RunGame(s / "game.kvg", {"--steps", "1", "--verbose"});
    EXPECT_EQ(quiet.err.find("no_such_function"), std::string::npos) << c.kind << "\n" << quiet.err;
    if (c.message) {
      EXPECT_EQ(quiet.status, 1) << c.kind;
      EXPECT_NE(quiet.err.find(c.message), std::string::npos) << c.kind << "\n" << quiet.err;
      EXPECT_NE(verbose.err.find(c.message), std::string::npos) << c.kind << "\n" << verbose.err;
    }
    for (const char* detail : c.details)
      EXPECT_NE(verbose.err.find(detail), std::string::npos) << c.kind << ": " << detail << "\n" << verbose.err;
    EXPECT_FALSE(fs::exists(s / "game_errors.log")) << c.kind;
  }
}

TEST(Shell, TerminationEndsTheGameInOrderAndLeavesNoTemporaryDirectory) {
  Scratch s;
  BuildEndlessGame(s);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    bool sent = false;
    // Runs at its own speed, without a step limit, until the signal.
    RunResult r = RunProgram(
        RunnerPath(), {"--headless", (s / "game.kvg").string()}, s.Path(), {{"TMPDIR", s.Tmp().string()}},
        [&](int pid) {
          if (!sent && ReadText(s / ".stdout").find("started") != std::string::npos) {
            EXPECT_EQ(TempDirs(s.Tmp()).size(), 1u);
            kill(pid, sig);
            sent = true;
          }
        });
    EXPECT_TRUE(sent) << r.err;
    EXPECT_EQ(r.status, 128 + sig) << r.err;
    EXPECT_EQ(r.out, "started\nroom end\ngame end\n") << sig;
    EXPECT_TRUE(TempDirs(s.Tmp()).empty()) << sig;
  }
}

TEST(Shell, TemporaryDirectoriesOfKilledRunsGoAtTheNextStart) {
  Scratch s;
  BuildEndlessGame(s);
  // A run killed outright leaves its directory behind.
  RunResult killed = RunProgram(RunnerPath(), {"--headless", (s / "game.kvg").string()}, s.Path(),
                                {{"TMPDIR", s.Tmp().string()}}, [&](int pid) {
                                  if (ReadText(s / ".stdout").find("started") != std::string::npos) kill(pid, SIGKILL);
                                });
  EXPECT_EQ(killed.status, 128 + SIGKILL);
  const std::vector<std::string> left = TempDirs(s.Tmp());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(fs::exists(s.Tmp() / left[0] / "data.txt"));

  // A directory that a living process holds, and names that only look alike.
  fs::create_directories(s.Tmp() / "kv_ttt_77");
  const int held = ::open((s.Tmp() / "kv_ttt_77").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  fs::create_directories(s.Tmp() / "kv_ttt_x1");
  fs::create_directories(s.Tmp() / "kv_ttt_");

  RunResult next = s.RunGame(s / "game.kvg", {"--steps", "1"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_FALSE(fs::exists(s.Tmp() / left[0]));
  EXPECT_TRUE(fs::exists(s.Tmp() / "kv_ttt_77"));
  EXPECT_TRUE(fs::exists(s.Tmp() / "kv_ttt_x1"));
  EXPECT_TRUE(fs::exists(s.Tmp() / "kv_ttt_"));
  ::close(held);
}
