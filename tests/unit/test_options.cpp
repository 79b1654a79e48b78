/*
 * Drives ParseRunnerOptions, ParseStandAloneOptions and SplitOptionsText with tables of argument
 * lists, and compares the returned ParseResult and the filled RunnerOptions with each row.
 * Standard output and error are captured around every parse because each outcome has its own
 * printing rule. A Run prints nothing, help and version print only to stdout, and a usage error
 * prints only to stderr and points at --help. Runner options come before the game file and
 * everything after it goes to the game unchanged, while a stand-alone program takes its runner
 * options from KORVANE_OPTIONS text and hands every argument to the game.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/Runner_Options.h"

namespace {

// One row of the ArgumentLists table, filled by position, so a row lists its values in the field
// order below and trailing fields keep these defaults; {{"--seed", "0"}, R::Run, "", {}, 0u}
// leaves steps empty and sets seed to 0.
struct Case {
  std::vector<std::string> args;
  ParseResult result;
  // Checked only when the result is Run.
  std::string gameFile = {};
  // Empty means --steps was not given, which the rows keep apart from an explicit 0; values past
  // 32 bits such as 9000000000 are accepted.
  std::optional<int64_t> steps = {};
  // Negative seeds wrap to unsigned: "-1" gives 4294967295 and "-2147483648" gives 2147483648,
  // while 4294967296 and -2147483649 are usage errors.
  std::optional<uint32_t> seed = {};
  bool headless = false;
  bool fast = false;
  bool verbose = false;
  // Arguments after the game file as written, including "--", "" and names of runner options.
  std::vector<std::string> parameters = {};
};

// Brackets each argument so empty ones show in the failure trace: {"a", ""} becomes "[a][]".
std::string Joined(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += "[" + a + "]";
  return out;
}

}  // namespace

TEST(RunnerOptions, ArgumentLists) {
  using R = ParseResult;
  // The rows pin down that options match case-sensitively, the first non-option argument or the
  // first after "--" is the game file, and a lone "-" is a game file rather than an option.
  const Case cases[] = {
      {{}, R::Run},
      {{"game.kv6"}, R::Run, "game.kv6"},
      {{"--headless", "--fast", "--verbose", "--steps", "10", "--seed", "42", "g"}, R::Run, "g", 10, 42u, true, true,
       true},
      // Everything after the game file is the game's.
      {{"g", "--headless"}, R::Run, "g", {}, {}, false, false, false, {"--headless"}},
      {{"--fast", "g", "--fast", "-x", "--", ""}, R::Run, "g", {}, {}, false, true, false, {"--fast", "-x", "--", ""}},
      {{"--steps", "0"}, R::Run, "", 0},
      {{"--steps", "9000000000"}, R::Run, "", 9000000000},
      {{"--seed", "0"}, R::Run, "", {}, 0u},
      {{"--seed", "4294967295"}, R::Run, "", {}, 4294967295u},
      {{"--seed", "-1"}, R::Run, "", {}, 4294967295u},
      {{"--seed", "-2147483648"}, R::Run, "", {}, 2147483648u},
      {{"-"}, R::Run, "-"},
      {{"--", "-game"}, R::Run, "-game"},
      {{"--", "--headless"}, R::Run, "--headless"},
      {{"--headless", "--", "--"}, R::Run, "--", {}, {}, true},
      {{"--help"}, R::ExitSuccess},
      {{"-h"}, R::ExitSuccess},
      {{"--version"}, R::ExitSuccess},
      {{"--bogus"}, R::ExitUsageError},
      {{"-x"}, R::ExitUsageError},
      {{"--Headless"}, R::ExitUsageError},
      {{"--steps"}, R::ExitUsageError},
      {{"--steps", "-1"}, R::ExitUsageError},
      {{"--steps", "ten"}, R::ExitUsageError},
      {{"--steps", "5x"}, R::ExitUsageError},
      {{"--steps", ""}, R::ExitUsageError},
      {{"--steps", "99999999999999999999"}, R::ExitUsageError},
      {{"--seed"}, R::ExitUsageError},
      {{"--seed", "4294967296"}, R::ExitUsageError},
      {{"--seed", "-2147483649"}, R::ExitUsageError},
      {{"--seed", "1.5"}, R::ExitUsageError},
      {{"--error-records"}, R::ExitUsageError},
      {{"--window-place", ""}, R::ExitUsageError},
      {{"a", "b"}, R::Run, "a", {}, {}, false, false, false, {"b"}},
      {{"a", "--", "b"}, R::Run, "a", {}, {}, false, false, false, {"--", "b"}},
      {{"--", "a", "b"}, R::Run, "a", {}, {}, false, false, false, {"b"}},
      {{"a", ""}, R::Run, "a", {}, {}, false, false, false, {""}},
      {{"--secure", "a"}, R::Run, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    // A fresh RunnerOptions for each row, so no field carries over from the row before.
    RunnerOptions out;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Both streams are captured before the call and read right after it; each Get ends its capture
    // before the next row starts a new one.
    ParseResult result = ParseRunnerOptions(c.args, out);
    std::string printed = ::testing::internal::GetCapturedStdout();
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    // The option fields mean something only for Run, so the other outcomes check just where the
    // text went.
    switch (c.result) {
      case ParseResult::Run:
        EXPECT_EQ(out.gameFile, c.gameFile);
        EXPECT_EQ(out.steps, c.steps);
        EXPECT_EQ(out.seed, c.seed);
        EXPECT_EQ(out.headless, c.headless);
        EXPECT_EQ(out.fast, c.fast);
        EXPECT_EQ(out.verbose, c.verbose);
        EXPECT_EQ(out.gameParameters, c.parameters);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(errors, "");
        break;
      case ParseResult::ExitSuccess:
        // Help and version must print something on stdout and nothing on stderr.
        EXPECT_NE(printed, "");
        EXPECT_EQ(errors, "");
        break;
      case ParseResult::ExitUsageError:
        EXPECT_EQ(printed, "");
        // A usage error leaves stdout empty and its message must mention --help; the whole stderr
        // is shown on failure.
        EXPECT_NE(errors.find("--help"), std::string::npos) << errors;
        break;
    }
  }
}

TEST(RunnerOptions, ThePlayersOverrides) {
  // The defaults are the overrides left unset: no window mode, scale or filter chosen, sound on at
  // volume 100, no working folder.
  struct PlayerCase {
    std::vector<std::string> args;
    bool ok;
    std::optional<bool> fullScreen = {};
    // "fit" is stored as 0; the rows accept 1 and 16, reject 0, 17, 2.5 and "Fit", and a second
    // --scale replaces the first.
    std::optional<int32_t> scale = {};
    std::optional<bool> interpolate = {};
    bool mute = false;
    // The rows accept 0 and 250 and reject -1, 1001 and "loud".
    double volume = 100;
    std::string workDir = {};
  };
  const PlayerCase cases[] = {
      {{"--fullscreen", "g"}, true, true},
      {{"--windowed", "g"}, true, false},
      {{"--fullscreen", "--windowed", "g"}, true, false},  // the last one counts
      {{"--scale", "3", "g"}, true, {}, 3},
      {{"--scale", "fit", "g"}, true, {}, 0},
      {{"--scale", "1", "--scale", "16"}, true, {}, 16},
      {{"--filter", "nearest"}, true, {}, {}, false},
      {{"--filter", "linear"}, true, {}, {}, true},
      {{"--mute", "--volume", "0"}, true, {}, {}, {}, true, 0},
      {{"--volume", "250"}, true, {}, {}, {}, false, 250},
      {{"--workdir", "/tmp/x", "g"}, true, {}, {}, {}, false, 100, "/tmp/x"},
      {{"--scale"}, false},
      {{"--scale", "0"}, false},
      {{"--scale", "17"}, false},
      {{"--scale", "2.5"}, false},
      {{"--scale", "Fit"}, false},
      {{"--filter"}, false},
      {{"--filter", "bilinear"}, false},
      {{"--volume", "-1"}, false},
      {{"--volume", "1001"}, false},
      {{"--volume", "loud"}, false},
      {{"--workdir"}, false},
      {{"--workdir", ""}, false},
      {{"--fullscreen=1"}, false},
  };
  for (const PlayerCase& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    RunnerOptions out;
    ::testing::internal::CaptureStderr();
    const ParseResult result = ParseRunnerOptions(c.args, out);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // Only stderr is captured here, so failing rows check the result and that the message names
    // the option.
    if (!c.ok) {
      EXPECT_EQ(result, ParseResult::ExitUsageError);
      // One line that names the option, then the hint.
      EXPECT_NE(errors.find(c.args[0].substr(0, c.args[0].find('='))), std::string::npos) << errors;
      continue;
    }
    // ASSERT ends the whole test at the first row that fails to parse, printing its errors,
    // instead of comparing fields of a half-filled result.
    ASSERT_EQ(result, ParseResult::Run) << errors;
    EXPECT_EQ(out.fullScreen, c.fullScreen);
    EXPECT_EQ(out.scale, c.scale);
    EXPECT_EQ(out.interpolate, c.interpolate);
    EXPECT_EQ(out.mute, c.mute);
    // Compared exactly; every expected volume is a whole number.
    EXPECT_EQ(out.volume, c.volume);
    EXPECT_EQ(out.workDir, c.workDir);
  }
}

TEST(RunnerOptions, HelpAndVersionText) {
  RunnerOptions out;
  ::testing::internal::CaptureStdout();
  // The result is not checked; only the help text on stdout is.
  ParseRunnerOptions({"--help"}, out);
  std::string help = ::testing::internal::GetCapturedStdout();
  // Every runner option and the KORVANE_OPTIONS variable must be named somewhere in the help.
  for (const char* option : {"--headless", "--steps", "--fast", "--seed", "--secure", "KORVANE_OPTIONS", "--help", "--version",
                             "--fullscreen", "--windowed", "--scale", "--filter", "--mute", "--volume", "--workdir",
                             "--debug-script", "--check", "--error-records", "--window-place"})
    EXPECT_NE(help.find(option), std::string::npos) << option;

  ::testing::internal::CaptureStdout();
  ParseRunnerOptions({"--version"}, out);
  std::string version = ::testing::internal::GetCapturedStdout();
  // rfind from position 0 matches only at the start, so the version text must begin with "korvane
  // ".
  EXPECT_EQ(version.rfind("korvane ", 0), 0u) << version;
}

TEST(RunnerOptions, AStandAloneProgramGivesAllItsArgumentsToTheGame) {
  // options is text as KORVANE_OPTIONS would hold it, split into runner options, while args stay
  // the game's.
  struct Case {
    std::vector<std::string> args;
    std::string options;  // KORVANE_OPTIONS
    ParseResult result;
    bool headless = false;
    std::optional<int64_t> steps = {};
  };
  using R = ParseResult;
  // Command-line arguments are never read as runner options: the first row leaves headless off and
  // steps empty. Options text that names a game file is a usage error.
  const Case cases[] = {
      {{"--headless", "--steps", "0"}, "", R::Run},
      {{}, "--headless --steps 5", R::Run, true, 5},
      {{"level2", "--fast"}, "  --headless\t", R::Run, true},
      {{"x"}, "--steps 'five'", R::ExitUsageError},
      {{"x"}, "--headless game.kvg", R::ExitUsageError},  // the program plays its own game
      {{"x"}, "--bogus", R::ExitUsageError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args) + " with " + c.options);
    RunnerOptions out;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ParseStandAloneOptions(c.args, c.options, out), c.result);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // Failing rows only need some text on stderr.
    if (c.result != R::Run) {
      EXPECT_NE(errors, "");
      continue;
    }
    // No game file is set, and the arguments reach the game exactly as given.
    EXPECT_EQ(out.gameFile, "");
    EXPECT_EQ(out.gameParameters, c.args);
    EXPECT_EQ(out.headless, c.headless);
    EXPECT_EQ(out.steps, c.steps);
  }
  // Quotes of either kind group words, adjacent quoted pieces join ('it''s' gives "its"), and a ""
  // glued to -x adds nothing to it.
  EXPECT_EQ(SplitOptionsText(R"( --answers "my answers.txt" --input 'it''s'  -x"" )"),
            (std::vector<std::string>{"--answers", "my answers.txt", "--input", "its", "-x"}));
  // A "" standing alone does give an empty argument.
  EXPECT_EQ(SplitOptionsText("a \"\" b"), (std::vector<std::string>{"a", "", "b"}));
}
