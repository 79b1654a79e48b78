// The game and the system around it: parameters after the game file and
// those of a stand-alone program (with its options from KORVANE_OPTIONS),
// registry values that outlive the runner, two runs writing the store at
// once, the secure mode from the flag and from the preferences, programs
// started and waited for, and the priority they inherit.
#include <unistd.h>

#include <thread>

#include "e2e_util.h"
#include "platform/Platform_Store.h"

using namespace e2e;

namespace {

// A game whose create event runs `code` and then ends the game.
void BuildCodeGame(const Scratch& s, const std::string& name, const std::string& code, const std::string& out) {
  // The game_id fixes the store key the game's own registry values go under, read back later as
  // Software\Korvane\555.
  WriteText(s / name / "game.json", R"({
  "game_id": 555,
  "objects": [{"name": "obj_main", "events": [
    {"type": "create", "actions": [{"code_file": "create.kvs"}]}
  ]}],
  "rooms": [{"name": "rm", "width": 64, "height": 48, "instances": [{"object": "obj_main"}]}],
  "room_order": ["rm"]
})");
  // game_end is appended so a run given no --steps still stops after the create event.
  WriteText(s / name / "create.kvs", code + "\ngame_end();\n");
  // ASSERT only returns from this helper, but the failure still marks the calling test as failed.
  RunResult b = RunProgram(PackPath(), {(s / name).string(), "-o", out}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
}

// The loop includes parameter_count() because index 0 is the game file, so the output is the count
// followed by count + 1 lines; the brackets make an empty argument visible.
constexpr const char* kPrintParameters = R"(
show_debug_message(string(parameter_count()));
for (i = 0; i <= parameter_count(); i += 1) show_debug_message('[' + parameter_string(i) + ']');
)";

}  // namespace

TEST(System, ParametersAfterTheGameFileReachTheGame) {
  Scratch s;
  BuildCodeGame(s, "params", kPrintParameters, "game.kvg");
  const std::map<std::string, std::string> env = {{"TMPDIR", s.Tmp().string()}};
  // Options before the game file belong to the runner; everything after it, --fast and the empty
  // string included, reaches the game, giving a count of 3.
  RunResult r = RunProgram(RunnerPath(), {"--headless", "--steps", "1", "game.kvg", "--fast", "two words", ""}, s.Path(), env);
  ASSERT_EQ(r.status, 0) << r.err;
  // Parameter 0 is the game file's full path although a relative name was given.
  EXPECT_EQ(r.out, "3\n[" + (s / "game.kvg").string() + "]\n[--fast]\n[two words]\n[]\n");

  // After "--" the next word is the game file; with no --steps the run ends through game_end, and
  // the count is 0.
  r = RunProgram(RunnerPath(), {"--headless", "--", "game.kvg"}, s.Path(), env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0\n[" + (s / "game.kvg").string() + "]\n");
}

TEST(System, AStandAloneProgramGivesAllItsArgumentsToItsGame) {
  Scratch s;
  // secure_mode is printed last to show that --secure from KORVANE_OPTIONS took effect.
  BuildCodeGame(s, "params", std::string(kPrintParameters) + "show_debug_message(string(secure_mode));", "");
  RunResult b = RunProgram(PackPath(), {(s / "params").string(), "--exe", "-o", "play"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  const std::string self = (s / "play").string();
  // The stand-alone program takes its own options only from KORVANE_OPTIONS; --steps 1 there
  // bounds the run.
  std::map<std::string, std::string> env = {{"TMPDIR", s.Tmp().string()},
                                            {"KORVANE_OPTIONS", "--headless --steps 1 --secure"}};
  // These look like runner options but all three reach the game, as the expected "3" and their
  // bracketed lines show.
  RunResult r = RunProgram(self, {"--headless", "--steps", "x"}, s.Path(), env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "3\n[" + self + "]\n[--headless]\n[--steps]\n[x]\n1\n");

  // Options that are not options are refused, and named.
  env["KORVANE_OPTIONS"] = "--headless --stepz 1";
  r = RunProgram(self, {}, s.Path(), env);
  // An unknown option in the variable ends the program with status 2 before the game runs.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unknown option '--stepz'"), std::string::npos) << r.err;
  // A game file name is refused in the variable as well.
  env["KORVANE_OPTIONS"] = "--headless other.kvg";
  r = RunProgram(self, {}, s.Path(), env);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("KORVANE_OPTIONS holds options only"), std::string::npos) << r.err;
}

TEST(System, RegistryValuesOutliveTheRunner) {
  Scratch s;
  BuildCodeGame(s, "reg", R"(
if (!registry_exists('runs')) {
  registry_write_real('runs', 0);
  registry_write_string('first', 'hello');
  registry_set_root(1);
  registry_write_real_ext('\Software\Shared', 'pi', pi);
}
registry_write_real('runs', registry_read_real('runs') + 1);
registry_set_root(1);
show_debug_message(string(registry_read_real('runs')) + ' ' + registry_read_string('first') + ' ' +
                   string(registry_read_real_ext('\Software\Shared', 'pi') == pi));
)", "game.kvg");
  // The store lives under XDG_DATA_HOME, at data/korvane/store.db, so runs of this test share it
  // and nothing outside the scratch directory.
  const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", (s / "data").string()}};
  // 'first' and pi are written only when 'runs' is absent, in the first run; later runs only read
  // them back while 'runs' grows by one per run.
  for (const char* expected : {"1 hello 1\n", "2 hello 1\n", "3 hello 1\n"}) {
    RunResult r = s.RunGame(s / "game.kvg", {}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
  }
  EXPECT_TRUE(fs::exists(s / "data" / "korvane" / "store.db"));
}

TEST(System, TwoRunsWritingTheStoreAtOnceLoseNothing) {
  Scratch s;
  // Each run writes 100 values of its own and, every time, one shared value.
  BuildCodeGame(s, "busy", R"(
p = parameter_string(1);
for (i = 0; i < 100; i += 1) {
  registry_write_real(p + string(i), i);
  registry_write_string('last', p);
}
n = 0;
for (i = 0; i < 100; i += 1) if (registry_read_real(p + string(i)) == i) n += 1;
show_debug_message(p + ' ' + string(n));
)", "game.kvg");
  // Both runs get the same XDG_DATA_HOME, so they write one store.
  const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", (s / "data").string()},
                                                  {"TMPDIR", s.Tmp().string()}};
  fs::create_directories(s / "a");
  fs::create_directories(s / "b");
  RunResult ra, rb;
  const std::string game = (s / "game.kvg").string();
  // Run b goes on a second thread while run a goes on this one, so the writes overlap; join comes
  // before any result is read.
  std::thread other([&] { rb = RunProgram(RunnerPath(), {"--headless", game, "b"}, s / "b", env); });
  ra = RunProgram(RunnerPath(), {"--headless", game, "a"}, s / "a", env);
  other.join();
  ASSERT_EQ(ra.status, 0) << ra.err;
  ASSERT_EQ(rb.status, 0) << rb.err;
  EXPECT_EQ(ra.out, "a 100\n");
  EXPECT_EQ(rb.out, "b 100\n");
  // After both runs have ended, every tenth key of each run is checked directly in the store under
  // the game's key.
  auto store = platform::OpenUserStore((s / "data" / "korvane").string());
  ASSERT_TRUE(store->IsOpen());
  for (int i = 0; i < 100; i += 10)
    for (const char* p : {"a", "b"})
      EXPECT_TRUE(store->Read("Software\\Korvane\\555", p + std::to_string(i)).has_value()) << p << i;
}

TEST(System, SecureModeFromTheFlagAndFromThePreferences) {
  Scratch s;
  BuildCodeGame(s, "secure", R"(
show_debug_message('secure ' + string(secure_mode));
execute_program('touch', 'made.txt', 1);
execute_shell('touch', 'shell.txt');
registry_write_string_ext('\Software\Else', 'a', 'b');
registry_write_string('own', 'kept');
show_debug_message(registry_read_string('own') + registry_read_string_ext('\Software\Else', 'a'));
)", "game.kvg");
  const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", (s / "data").string()}};
  // execute_program and execute_shell both report as "execute program touch"; the write outside
  // the game's key is refused, while the game's own 'own' value is still written ("kept").
  const std::string refusals =
      "In Secure mode you cannot execute program touch\n"
      "In Secure mode you cannot execute program touch\n"
      "In Secure mode you cannot write registry entries in \\Software\\Else\n";
  // With --verbose the errors are full displays; only the lines starting "In Secure" are kept, so
  // the comparison ignores the rest.
  auto errorsIn = [](const std::string& err) {
    // The last line of each error display is its message.
    std::string out;
    size_t start = 0;
    while (start < err.size()) {
      size_t end = err.find('\n', start);
      if (end == std::string::npos) end = err.size();
      const std::string line = err.substr(start, end - start);
      // rfind from position 0 tests for a prefix.
      if (line.rfind("In Secure", 0) == 0) out += line + "\n";
      start = end + 1;
    }
    return out;
  };

  RunResult r = s.RunGame(s / "game.kvg", {"--verbose", "--secure"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "secure 1\nkept\n");
  EXPECT_EQ(errorsIn(r.err), refusals) << r.err;
  EXPECT_FALSE(fs::exists(s / "made.txt"));
  EXPECT_FALSE(fs::exists(s / "shell.txt"));

  // The preferences of the store decide it when the flag is not given.
  {
    // The block ends the store handle's life before the game opens the same store.
    auto store = platform::OpenUserStore((s / "data" / "korvane").string());
    ASSERT_TRUE(store->Write("\\Software\\Korvane\\Version 6\\Preferences",
                             {{"Warning", platform::StoreValue::Integer(1)},
                              {"KorvaneRunning", platform::StoreValue::Integer(1)}}));
  }
  // No flag now: Warning and KorvaneRunning at 1 in the preferences turn secure mode on.
  r = s.RunGame(s / "game.kvg", {"--verbose"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "secure 1\nkept\n");
  EXPECT_EQ(errorsIn(r.err), refusals) << r.err;

  {
    auto store = platform::OpenUserStore((s / "data" / "korvane").string());
    ASSERT_TRUE(store->Write("\\Software\\Korvane\\Version 6\\Preferences",
                             {{"KorvaneRunning", platform::StoreValue::Integer(0)}}));
  }
  // With KorvaneRunning at 0 the same run is not secure.
  r = s.RunGame(s / "game.kvg", {"--verbose"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  // "keptb": the write under \Software\Else now succeeds and reads back as b.
  EXPECT_EQ(r.out, "secure 0\nkeptb\n");
  EXPECT_EQ(errorsIn(r.err), "") << r.err;
  // Without secure mode, the programs ran: the waited one has finished.
  EXPECT_TRUE(fs::exists(s / "made.txt"));
}

TEST(System, ProgramsRunWaitedForAndInheritThePriority) {
  Scratch s;
  // The script appends its first argument and its niceness, as printed by nice with no command, to
  // report.txt in its working directory.
  WriteText(s / "report.sh", "#!/bin/sh\nprintf '%s %s\\n' \"$1\" \"$(nice)\" >> report.txt\n");
  // owner_all includes execute permission, which the game needs to start the script.
  fs::permissions(s / "report.sh", fs::perms::owner_all);
  BuildCodeGame(s, "progs", R"(
execute_program('report.sh', 'start', 1);
set_program_priority(-3);
execute_program('report.sh', 'idle', true);
set_program_priority(7);
execute_program('report.sh', 'normal', 1);
execute_program('no_such_program', '-x', 1);
show_debug_message(string(window_handle() > 0));
)", "game.kvg");
  RunResult r = s.RunGame(s / "game.kvg", {"--verbose"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  // The missing program is reported, and the game still goes on to print its line.
  EXPECT_NE(r.err.find("Cannot execute no_such_program\n"), std::string::npos) << r.err;
  // nice(0) adds nothing and returns the test's own niceness, which the first script inherits.
  const std::string start = std::to_string(::nice(0));
  // Going back up from idle needs the privilege to raise the priority.
  const std::string normal = ::geteuid() == 0 ? "0" : "19";
  // Priority -3 shows as niceness 19; the later setting of 7 gives 0 for root and leaves 19
  // otherwise.
  EXPECT_EQ(ReadText(s / "report.txt"), "start " + start + "\nidle 19\nnormal " + normal + "\n");
}
