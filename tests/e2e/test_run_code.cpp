// The language through the real runner: korvane --run-code prints the value
// a program leaves, shows compile and run-time errors as a headless dialog
// on standard error, and uses the scripts and constants of a game.
#include "e2e_util.h"

using namespace e2e;

namespace {

// The text is written as raw bytes, so CR LF line endings reach the runner unchanged. With the
// default name, each call in the same Scratch overwrites code.txt.
fs::path WriteCode(const Scratch& s, const std::string& text, const std::string& name = "code.txt") {
  fs::path file = s / name;
  WriteBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
  return file;
}

// Extra arguments such as a game file or --answers go after the code file. TMPDIR points at the
// scratch temporary folder, so the runner's temporary directories stay inside it.
RunResult RunCode(const Scratch& s, const std::string& text, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--headless", "--run-code", WriteCode(s, text).string()};
  args.insert(args.end(), more.begin(), more.end());
  return RunProgram(RunnerPath(), args, s.Path(), {{"TMPDIR", s.Tmp().string()}});
}

// Serialises the game in the test's own process with pack::WriteGameFile rather than running the
// pack program, always to game.kvg.
fs::path BuildGame(const Scratch& s, const pack::Game& game) {
  fs::path file = s / "game.kvg";
  WriteBytes(file, pack::WriteGameFile(game));
  return file;
}

// Counts matches that do not overlap, because each search resumes after the end of the previous
// match: Count("aaaa", "aa") is 2.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The header every run-time error carries under --run-code: the code runs as action 1 of a Create
// Event with no object.
constexpr const char* kCreateEvent = "ERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n";

}  // namespace

TEST(RunCode, PrintsTheValueTheProgramLeaves) {
  struct Case {
    const char* program;
    const char* printed;
  };
  // Covered here: a real with a fraction prints as 2.50 while 1/3 prints ten decimals, 4294967296
  // (2^32) prints whole, an empty program prints 0, and a string from a loop prints as built.
  const Case cases[] = {
      {"x = 5", "5\n"},
      {"return -7", "-7\n"},
      {"return 2.5", "2.50\n"},
      {"return 1/3", "0.3333333333\n"},
      {"a = 1; b = 3; return a / b", "0.3333333333\n"},
      {"return 'abc'", "abc\n"},
      {"return ''", "\n"},
      {"return 4294967296", "4294967296\n"},
      {"", "0\n"},
      {"s = ''; for (i = 0; i < 3; i += 1) s += 'ab'; return s", "ababab\n"},
  };
  // One Scratch serves every case, since each RunCode rewrites code.txt.
  Scratch s;
  for (const Case& c : cases) {
    RunResult r = RunCode(s, c.program);
    EXPECT_EQ(r.status, 0) << c.program << "\n" << r.err;
    EXPECT_EQ(r.out, c.printed) << c.program;
    EXPECT_EQ(r.err, "") << c.program;
  }
}

TEST(RunCode, ARepetitionBeyondAnyMemoryFailsWithoutTakingIt) {
  Scratch s;
  // Folded while compiling or computed while running: the same failure.
  for (const char* program : {"return 2000000000 * 'ab'", "n = 2000000000; return n * 'ab'"}) {
    // Repeating 'ab' 2000000000 times would take about 4e9 bytes. The run must instead end with
    // status 1 and the generic message, whether the product is folded at compile time or made from
    // a variable.
    RunResult r = RunCode(s, program);
    EXPECT_EQ(r.status, 1) << program;
    EXPECT_EQ(r.err, "Unexpected error occured when running the game.\n") << program;
  }
}

TEST(RunCode, CompileErrorGoesToStandardError) {
  Scratch s;
  RunResult r = RunCode(s, "x = 1\r\ny = )");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "COMPILATION ERROR in code\n"
            "Error in code at line 2:\n"
            "   \n"
            "y = )\n"
            "\n"
            "at position 6: Unexpected symbol in expression.\n");
}

TEST(RunCode, RunTimeErrorIsShownWithItsEvent) {
  Scratch s;
  // Position 12 is where unset_v begins, counting the first character as 1.
  RunResult r = RunCode(s, "x = 1; y = unset_v");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string(kCreateEvent) +
                       "Error in code at line 1:\n"
                       "   x = 1; y = unset_v\n"
                       "\n"
                       "at position 12: Unknown variable unset_v\n");
}

TEST(RunCode, ErrorsOfFunctionsDoNotStopTheCode) {
  Scratch s;
  // Each call to a missing script reports an error with the Create Event header. The code still
  // runs on to return 'done', and the status stays 0.
  RunResult r = RunCode(s, "script_execute(999); script_execute(998); return 'done'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "done\n");
  EXPECT_EQ(r.err, std::string(kCreateEvent) + "Trying to execute non-existing script.\n" + kCreateEvent +
                       "Trying to execute non-existing script.\n");
}

TEST(RunCode, AnAbortAnswerEndsTheShowingOfErrors) {
  Scratch s;
  // An answers file supplies the replies to error dialogs. "abort" after the first error stops the
  // run, so only one message appears and nothing is printed.
  WriteBytes(s / "answers.txt", {'a', 'b', 'o', 'r', 't', '\n'});
  RunResult r = RunCode(s, "script_execute(999); script_execute(998); return error_occurred",
                        {"--answers", (s / "answers.txt").string()});
  // The code itself goes on, the errors after the abort are dropped, and
  // the aborted run counts as a failure.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Count(r.err, "Trying to execute non-existing script."), 1u) << r.err;

  // With "ignore", both errors are shown and the run ends normally.
  WriteBytes(s / "ignore.txt", {'i', 'g', 'n', 'o', 'r', 'e', '\n'});
  r = RunCode(s, "script_execute(999); script_execute(998); return error_occurred",
              {"--answers", (s / "ignore.txt").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Count(r.err, "Trying to execute non-existing script."), 2u) << r.err;
}

TEST(RunCode, UsesTheScriptsAndConstantsOfAGame) {
  Scratch s;
  pack::Game game = MinimalGame();
  // The empty slot keeps script indices apart: scr_double is 0 and scr_greet is 2. That is why
  // scr_greet * 10 + DOUBLE below gives 2 * 10 + 0 = 20.
  game.scripts.push_back(pack::Named<std::string>{"scr_double", "return argument0 * 2"});
  game.scripts.push_back(std::nullopt);
  game.scripts.push_back(pack::Named<std::string>{"scr_greet", "return 'hi ' + argument0"});
  game.settings.constantNames = {"BASE", "NAME", "DOUBLE"};
  // Constant values are expressions: BASE must be 256 for scr_double(BASE) to equal 512 and the
  // greeting to print, and DOUBLE holds a script index.
  game.settings.constantValues = {"c_red + 1", "'korvane'", "scr_double"};
  fs::path file = BuildGame(s, game);
  RunResult r = RunCode(s, "x = scr_double(BASE); if (x == 512) return scr_greet(NAME)", {file.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "hi korvane\n");
  EXPECT_EQ(r.err, "");
  r = RunCode(s, "return script_execute(scr_greet, 'there') + ' ' + NAME", {file.string()});
  EXPECT_EQ(r.out, "hi there korvane\n") << r.err;
  r = RunCode(s, "return scr_greet * 10 + DOUBLE", {file.string()});
  EXPECT_EQ(r.out, "20\n") << r.err;
}

TEST(RunCode, AScriptFailingInsideAnotherNamesBoth) {
  Scratch s;
  pack::Game game = MinimalGame();
  game.scripts.push_back(pack::Named<std::string>{"scr_outer", "return scr_inner()"});
  game.scripts.push_back(pack::Named<std::string>{"scr_inner", "a = 1; return a + 'one'"});
  fs::path file = BuildGame(s, game);
  RunResult r = RunCode(s, "scr_outer()", {file.string()});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err, std::string(kCreateEvent) +
                       "In script scr_outer:\n"
                       "In script scr_inner:\n"
                       "Error in code at line 1:\n"
                       "   a = 1; return a + 'one'\n"
                       "\n"
                       "at position 19: Wrong type of arguments to +.\n");
}

TEST(RunCode, AnInvalidConstantStopsTheStart) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> values;
    const char* message;
  };
  // The cases are a value that fails when evaluated, a value naming nothing known, and a name
  // starting with a digit. Each message keeps its double space and is followed by the general
  // failure line.
  const Case cases[] = {
      {{"GOOD", "X"}, {"1", "1/0"}, "Value for constant X  is not valid.\n"},
      {{"GOOD", "X"}, {"1", "unknown_thing"}, "Value for constant X  is not valid.\n"},
      {{"2player"}, {"1"}, "Constant name 2player  is not valid.\n"},
  };
  for (const Case& c : cases) {
    Scratch s;
    pack::Game game = MinimalGame();
    game.settings.constantNames = c.names;
    game.settings.constantValues = c.values;
    fs::path file = BuildGame(s, game);
    RunResult r = RunCode(s, "return 1", {file.string()});
    EXPECT_NE(r.status, 0) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err, std::string(c.message) + "Failed to define the constants.\n");
  }
}

TEST(RunCode, AScriptThatDoesNotCompileStopsTheStart) {
  Scratch s;
  pack::Game game = MinimalGame();
  game.scripts.push_back(pack::Named<std::string>{"scr_ok", "return 1"});
  // The broken script stops the start before the given code runs, so nothing is printed even
  // though scr_ok compiles.
  game.scripts.push_back(pack::Named<std::string>{"scr_broken", "x = 1;\r\nif x"});
  fs::path file = BuildGame(s, game);
  RunResult r = RunCode(s, "return 1", {file.string()});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "COMPILATION ERROR in Script: scr_broken\n"
            "Error in code at line 2:\n"
            "   \n"
            "if x\n"
            "\n"
            "at position 5: Unexpected end of code reached.\n"
            "Failed to compile the scripts.\n");
}

TEST(RunCode, TheErrorLogOfTheGame) {
  Scratch s;
  pack::Game game = MinimalGame();
  // With errors hidden and the log on, messages go to game_errors.log in the working folder
  // instead of standard error.
  game.settings.DisplayErrors = false;
  game.settings.WriteErrorLog = true;
  fs::path file = BuildGame(s, game);
  // Old content is placed first; the expected log holds exactly two entries, so the run replaces
  // the file rather than appending to it.
  WriteBytes(s / "game_errors.log", {'o', 'l', 'd'});
  // error_occurred is reset between the two calls and set again by the second failure, so the
  // program prints 1.
  RunResult r = RunCode(s, "script_execute(999); error_occurred = 0; script_execute(998); return error_occurred",
                        {file.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(r.err, "");
  // Log entries use CR LF, and each ends with two extra blank lines.
  const std::string one =
      "ERROR in\r\naction number 1\r\nof Create Event\r\nfor object <undefined>:\r\n\r\n"
      "Trying to execute non-existing script.\r\n\r\n\r\n";
  EXPECT_EQ(ReadText(s / "game_errors.log"), one + one);
}
