// The builder for game makers: errors shown against the project's files by
// --check and --run, and --watch playing the game again after a change.
#include <csignal>
#include <chrono>
#include <thread>

#include "e2e_util.h"
#include "../../tools/pack/Pack_Errors.h"

using namespace e2e;

namespace {

// One broken script, one broken code action in a file of its own, one
// broken room creation code, and a broken argument and a broken time-line
// action written in game.json.
void WriteBrokenProject(const fs::path& dir) {
  WriteText(dir / "game.json", R"({
  "scripts": [
    {"name": "fine", "file": "scripts/fine.kvs"},
    {"name": "broken", "file": "scripts/broken.kvs"}
  ],
  "objects": [{"name": "ship", "events": [
    {"type": "step", "actions": [
      {"code": "x += 1;"},
      {"code_file": "objects/ship_step.kvs"},
      {"function": "action_move_to", "arguments": ["x +* 2", "y"]}
    ]}
  ]}],
  "time_lines": [{"name": "waves", "moments": [{"time": 30, "actions": [{"code": "speed = 1;"}, {"code": "a = ;"}]}]}],
  "rooms": [{"name": "level", "creation_code_file": "rooms/level.kvs", "instances": [{"object": "ship"}]}],
  "room_order": [0]
})");
  WriteText(dir / "scripts/fine.kvs", "return 1;\n");
  WriteText(dir / "scripts/broken.kvs", "// adds\r\nvar a;\r\na = 1 +;\r\n");
  WriteText(dir / "objects/ship_step.kvs", "speed = 2;\n\n  direction = = 3;\n");
  WriteText(dir / "rooms/level.kvs", "show_message(\"hi\")\nif x {\n");
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(ProjectErrors, CheckListsEveryErrorWithItsFileLineAndColumn) {
  Scratch s;
  WriteBrokenProject(s / "proj");
  RunResult r = RunProgram(PackPath(), {"--check", "proj"}, s.Path(), {{"TMPDIR", s.Tmp().string()}});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  // Time lines, scripts, then object actions (code in game.json points at
  // its character there), then room code; lines count whatever the file's
  // line ends are.
  EXPECT_EQ(Lines(r.err), (std::vector<std::string>{
                              "proj/game.json:13:111: Unexpected symbol in expression.",
                              "proj/scripts/broken.kvs:3:8: Unexpected symbol in expression.",
                              "proj/objects/ship_step.kvs:3:15: Unexpected symbol in expression.",
                              "proj/game.json:10:56: Unexpected symbol in expression.",
                              "proj/rooms/level.kvs:2:7: Symbol } expected.",
                          }))
      << r.err;

  // A project without errors is listed as nothing, and runs nothing: its
  // room code would have shown a message.
  WriteText(s / "proj/scripts/broken.kvs", "return 2;\n");
  WriteText(s / "proj/objects/ship_step.kvs", "speed = 2;\n");
  WriteText(s / "proj/rooms/level.kvs", "show_message(\"hi\");\n");
  std::string manifest = ReadText(s / "proj/game.json");
  manifest.replace(manifest.find("x +* 2"), 6, "x + 2");
  WriteText(s / "proj/game.json", manifest.replace(manifest.find("a = ;"), 5, "a = 1;"));
  RunResult fine = RunProgram(PackPath(), {"--check", "proj"}, s.Path(), {{"TMPDIR", s.Tmp().string()}});
  EXPECT_EQ(fine.status, 0) << fine.err;
  EXPECT_EQ(fine.err, "");
}

TEST(ProjectErrors, RunShowsTheGamesErrorsAgainstTheProject) {
  Scratch s;
  WriteText(s / "proj" / "game.json", R"({
  "settings": {"display_errors": false},
  "scripts": [{"name": "helper", "file": "scripts/helper.kvs"}],
  "objects": [{"name": "o", "events": [{"type": "create", "actions": [
    {"code_file": "create.kvs"},
    {"function": "action_execute_script", "arguments": ["99", "0", "0", "0", "0", "0"]},
    {"variable": "z", "value": "nothing + 1"},
    {"code": "show_debug_message('played on'); game_end();"}
  ]}]}],
  "rooms": [{"name": "rm", "instances": [{"object": "o", "creation_code": "w = unknown_here;"}]}],
  "room_order": ["rm"]
})");
  WriteText(s / "proj/scripts/helper.kvs", "var a;\na = 1;\nreturn a + missing;\n");
  WriteText(s / "proj/create.kvs", "x = 2;\ny = helper();\n");
  RunResult r = RunProgram(PackPath(), {"proj", "--run", "--headless", "--steps", "5"}, s.Path(),
                           {{"TMPDIR", s.Tmp().string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "played on\n");
  // The error in the script the action called points into the script; an
  // action's own error and the code made of a variable action's fields
  // point at the action's entry.
  EXPECT_EQ(Lines(r.err), (std::vector<std::string>{
                              "proj/game.json:10:80: Unknown variable unknown_here",
                              "proj/scripts/helper.kvs:3:12: Unknown variable missing",
                              "proj/game.json:6:5: Trying to execute non-existing script.",
                              "proj/game.json:7:5: Unknown variable nothing",
                          }))
      << r.err;
}

TEST(ProjectErrors, RecordsThatAreNotTheRunnersAreLeftOut) {
  pack::CCodeMap map;
  for (const char* line : {"", "script", "script\t0\t0\t0\t-1\t-1\t5\t1", "script\tx\t0\t0\t-1\t-1\t5\t1\tm",
                           "script\t0\t0\t0\t-1\t-1\t99999999999\t1\tm"})
    EXPECT_FALSE(pack::ProjectErrorLine(line, map, "p")) << line;
  // A place the map does not know is shown against the project.
  EXPECT_EQ(pack::ProjectErrorLine("object\t3\t0\t0\t0\t-1\t4\t0\tboom", map, "p"), "p/game.json: boom");
}

TEST(ProjectErrors, WatchPlaysTheGameAgainWhenItsFilesChange) {
  Scratch s;
  WriteText(s / "proj" / "game.json", R"({
  "scripts": [{"name": "version", "file": "version.kvs"}],
  "objects": [{"name": "o", "events": [{"type": "create", "actions": [{"code": "show_debug_message('started ' + string(version()));"}]}]}],
  "rooms": [{"name": "rm", "instances": [{"object": "o"}]}],
  "room_order": ["rm"]
})");
  WriteText(s / "proj" / "version.kvs", "return 1;");
  // What the watched game printed so far.
  auto printed = [&] { return ReadText(s / ".stdout"); };
  int stage = 0;
  const auto begun = std::chrono::steady_clock::now();
  RunResult r = RunProgram(
      PackPath(), {"proj", "--watch", "--headless"}, s.Path(), {{"TMPDIR", s.Tmp().string()}}, [&](int pid) {
        const std::string out = printed();
        if (stage == 0 && out.find("started 1\n") != std::string::npos) {
          // A file the game is not made of changes nothing.
          WriteText(s / "proj" / "notes.txt", "not part of the game");
          WriteText(s / "proj" / "version.kvs", "return 2;");
          stage = 1;
        } else if (stage == 1 && out.find("started 2\n") != std::string::npos) {
          ::kill(pid, SIGINT);
          stage = 2;
        } else if (std::chrono::steady_clock::now() - begun > std::chrono::seconds(60)) {
          ::kill(pid, SIGKILL);
        }
      });
  EXPECT_EQ(stage, 2) << r.out << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "started 1\nstarted 2\n");
  EXPECT_NE(r.err.find("the project changed"), std::string::npos) << r.err;
}
