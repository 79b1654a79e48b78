// The registry functions over the per-user store, the secure mode and its
// refusals, the game's parameters and the environment, starting programs,
// command lines read as Windows reads them, and the clipboard.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "code/Variable_BuiltIn.h"
#include "functions/Function_Registry.h"
#include "functions/Function_System.h"
#include "functions/Support_Registry.h"
#include "lang_util.h"
#include "platform/Platform_Clipboard.h"
#include "platform/Platform_Store.h"
#include "platform/Platform_System.h"

using namespace lang_test;
namespace fs = std::filesystem;

namespace {

// A program and the value it must return, checked in table order. Later rows may rely on what
// earlier rows of the same table wrote.
struct Case {
  const char* program;
  Expected value;
};

// Runs with the user's store in the scratch folder, a fresh registry root
// and secure mode off.
class SystemFunctions : public LanguageTest {
protected:
  // Points XDG_DATA_HOME at data inside the scratch folder and closes any store opened under the
  // earlier setting. gameId 7 makes the game's own key end in \7, as the _ext rows read it.
  void SetUp() override {
    LanguageTest::SetUp();
    const char* saved = getenv("XDG_DATA_HOME");
    hadData_ = saved != nullptr;
    savedData_ = saved ? saved : "";
    setenv("XDG_DATA_HOME", (Dir() / "data").c_str(), 1);
    platform::CloseUserStore();
    ResetRegistryRoot();
    g_SecureMode = false;
    g_Game.gameId = 7;
  }
  // Undoes SetUp. The store is closed before XDG_DATA_HOME is restored, and the variable is unset
  // again if it had no value before.
  void TearDown() override {
    g_SecureMode = false;
    g_Game.gameId = 0;
    platform::CloseUserStore();
    if (hadData_) setenv("XDG_DATA_HOME", savedData_.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    LanguageTest::TearDown();
  }

  // Runs a program that must show exactly one error with this message.
  void ExpectError(const std::string& program, const std::string& message) {
    // Both the flag and the last message are cleared first, so an error left from an earlier run
    // cannot satisfy the checks.
    g_Error.errorOccurred = false;
    g_Error.errorLast = RString("");
    Outcome o = Run(program);
    // The program must still compile and finish, because a refusal reports an error and the run
    // goes on.
    EXPECT_TRUE(o.compiled && o.ran) << program << ": " << Visible(o.error);
    EXPECT_TRUE(g_Error.errorOccurred) << program;
    EXPECT_EQ(Visible(g_Error.errorLast.Str()), Visible(CreateEventError(message))) << program;
  }
  fs::path Dir() const { return fs::path(scratch_.Path()); }
  // Reads the whole file as bytes. A file that does not exist reads as the empty string, since the
  // stream then yields nothing.
  std::string File(const std::string& name) {
    std::ifstream in(Dir() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // An executable shell script in the scratch folder.
  void Script(const std::string& name, const std::string& body) {
    const fs::path p = Dir() / name;
    // The shebang line, together with owner read, write and execute rights, lets the file be
    // started directly as a program.
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
  }

private:
  // Kept apart from savedData_ so TearDown can tell an unset variable from one set to the empty
  // text.
  bool hadData_ = false;
  std::string savedData_;
};

}  // namespace

TEST_F(SystemFunctions, RegistryValuesKeepTheirKinds) {
  // Each kind reads back only through its own function. The rows share one store, so speed, name
  // and tiny, written early, are read again further down. Writing speed as a string replaces the
  // real, so reading it as a real then gives 0 and the last row joins fast and 0.
  const Case cases[] = {
      {"registry_write_real('speed', 2.5); return registry_read_real('speed')", Real(2.5)},
      {"registry_write_real('tiny', -power(10, -300)); return registry_read_real('tiny')", Real(-1e-300)},
      {"registry_write_string('name', 'Zoe'); return registry_read_string('name')", Str("Zoe")},
      {"registry_write_string('empty', ''); return registry_exists('empty')", Real(1)},
      // A string never reads as a real, nor a real as a string.
      {"return registry_read_real('name')", Real(0)},
      {"return registry_read_string('speed')", Str("")},
      {"registry_write_string('num', '12'); return registry_read_real('num')", Real(0)},
      {"return registry_read_string('missing')", Str("")},
      {"return registry_read_real('missing')", Real(0)},
      {"return registry_exists('missing')", Real(0)},
      {"return registry_exists('SPEED')", Real(1)},  // names compare without case
      // The last write of a name wins, whatever its kind.
      {"registry_write_string('speed', 'fast'); return registry_read_string('speed') + string(registry_read_real('speed'))",
       Str("fast0")},
      // The game's key is an ordinary key for the _ext functions.
      {"return registry_read_string_ext('\\Software\\Korvane\\7', 'name')", Str("Zoe")},
      {"return registry_read_real_ext('Software\\Korvane\\7\\', 'tiny')", Real(-1e-300)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);

  // A real is kept as its eight bytes, little-endian.
  const double tiny = -1e-300;
  // memcpy copies the double's bytes in host order, and the stored Binary value must match them
  // exactly.
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &tiny, 8);
  EXPECT_EQ(platform::UserStore().Read("\\Software\\Korvane\\7", "tiny"), platform::StoreValue::Binary(bytes));
  // Binary data of another size, or an integer, is no real.
  ASSERT_TRUE(platform::UserStore().Write("\\Software\\Korvane\\7", {{"short", platform::StoreValue::Binary("1234")},
                                                                      {"int", platform::StoreValue::Integer(5)}}));
  // Neither value reads as a real or as a string, yet the name still exists.
  ExpectQuiet("return registry_read_real('short') + registry_read_real('int')", Real(0));
  ExpectQuiet("return registry_read_string('int') + registry_read_string('short')", Str(""));
  ExpectQuiet("return registry_exists('int')", Real(1));

  // Every game has its own key.
  g_Game.gameId = 8;
  // With gameId 8 the key differs, so name reads empty and speed does not exist: the empty string
  // plus string(0) gives 0.
  ExpectQuiet("return registry_read_string('name') + string(registry_exists('speed'))", Str("0"));
}

TEST_F(SystemFunctions, RegistryRootsKeepTheirOwnKeys) {
  // The root chosen by registry_set_root stays for the programs that follow. The real written in
  // the third row goes to root 1, which the fifth row finds and root 2 does not. 3.4 selects root
  // 3. -1 and 4 go back to the current user, where the string a is still there but k is not.
  const Case cases[] = {
      {"registry_write_string_ext('\\Software\\Other', 'a', 'user'); return registry_read_string_ext('Software\\Other', 'a')",
       Str("user")},
      {"registry_set_root(1); return registry_read_string_ext('\\Software\\Other', 'a')", Str("")},
      {"registry_write_real_ext('\\Software\\Other', 'a', 3); return registry_read_real_ext('\\Software\\Other', 'a')",
       Real(3)},
      {"registry_set_root(2); return registry_exists_ext('\\Software\\Other', 'a')", Real(0)},
      {"registry_set_root(1); return registry_exists_ext('\\Software\\Other', 'a')", Real(1)},
      {"registry_set_root(3.4); registry_write_string_ext('k', 'v', 'users'); return registry_read_string_ext('k', 'v')",
       Str("users")},
      // Any other number is the current user again.
      {"registry_set_root(-1); return registry_read_string_ext('\\Software\\Other', 'a')", Str("user")},
      {"registry_set_root(4); return registry_read_string_ext('k', 'v')", Str("")},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
  // registry_exists opens (creates) the key it looks in.
  EXPECT_FALSE(platform::UserStore().KeyExists("Software\\Fresh"));
  ExpectQuiet("return registry_exists_ext('\\Software\\Fresh', 'x')", Real(0));
  // The key now exists, though nothing was found in it.
  EXPECT_TRUE(platform::UserStore().KeyExists("Software\\Fresh"));
}

TEST_F(SystemFunctions, SecureModeRefusesWithItsMessages) {
  g_SecureMode = true;
  ExpectQuiet("return secure_mode", Real(1));
  // The game's own key stays open.
  ExpectQuiet("registry_write_string('n', 'ok'); registry_write_real('r', 4); return registry_read_string('n') + "
              "string(registry_read_real('r'))",
              Str("ok4"));
  // The _ext writes are refused, and the message quotes the key as the program wrote it, slashes
  // included.
  ExpectError("registry_write_string_ext('\\Software\\Else', 'a', 'b')",
              "In Secure mode you cannot write registry entries in \\Software\\Else");
  ExpectError("registry_write_real_ext('Software/Else', 'a', 1)",
              "In Secure mode you cannot write registry entries in Software/Else");
  // Looking up a key outside the game's own is not refused; it simply gives 0.
  ExpectQuiet("return registry_exists_ext('\\Software\\Else', 'a')", Real(0));
  // Both kinds of start are refused with one message naming the program, and nothing runs:
  // made.txt is never created.
  ExpectError("execute_program('touch', 'made.txt', 1)", "In Secure mode you cannot execute program touch");
  ExpectError("execute_shell('notes.txt', '')", "In Secure mode you cannot execute program notes.txt");
  EXPECT_FALSE(fs::exists(Dir() / "made.txt"));
}

TEST_F(SystemFunctions, SecureModeIsDecidedByThePreferences) {
  using platform::StoreValue;
  struct Pref {
    const char* what;
    std::vector<platform::StoreEntry> entries;
    bool secure;
  };
  // In this table, secure mode results when Warning is the integer 1 and the running entry is
  // either missing or a nonzero integer, -1 included. A string 1 in either place counts as not
  // set, and the running entry alone does nothing.
  const Pref prefs[] = {
      {"nothing written", {}, false},
      {"Warning set", {{"Warning", StoreValue::Integer(1)}}, true},
      {"Warning clear", {{"Warning", StoreValue::Integer(0)}}, false},
      {"Warning as text", {{"Warning", StoreValue::String("1")}}, false},
      {"both set", {{"Warning", StoreValue::Integer(1)}, {"KorvaneRunning", StoreValue::Integer(-1)}}, true},
      {"running clear", {{"Warning", StoreValue::Integer(1)}, {"KorvaneRunning", StoreValue::Integer(0)}}, false},
      {"running as text", {{"Warning", StoreValue::Integer(1)}, {"KorvaneRunning", StoreValue::String("1")}}, false},
      {"running alone", {{"KorvaneRunning", StoreValue::Integer(1)}}, false},
  };
  // Without a store the question creates none.
  platform::CloseUserStore();
  // Asked with the store closed, it answers false without opening one, so no data folder appears.
  EXPECT_FALSE(registry::SecureModeFromStore());
  EXPECT_FALSE(fs::exists(Dir() / "data"));
  for (const Pref& p : prefs) {
    SCOPED_TRACE(p.what);
    // The key is deleted before each write so that entries from the previous row cannot linger.
    ASSERT_TRUE(platform::UserStore().DeleteKey(registry::kPreferencesKey));
    ASSERT_TRUE(platform::UserStore().Write(registry::kPreferencesKey, p.entries));
    EXPECT_EQ(registry::SecureModeFromStore(), p.secure);
  }
}

TEST_F(SystemFunctions, ParametersAndEnvironment) {
  SetGameParameters({"/games/space.kvg", "--level", "two words", ""});
  // The value keeps its = and its blank, so the whole text after the name comes back.
  setenv("KORVANE_TEST_VALUE", "a=b c", 1);
  unsetenv("KORVANE_TEST_MISSING");
  // The list's first entry is the game file, parameter 0, and is left out of the count, so four
  // entries give 3 and the empty last entry is parameter 3. Indexes round: 1.6 selects 2, two
  // words, where cutting would give --level. Indexes below 0 or above the count give the empty
  // text.
  const Case cases[] = {
      {"return parameter_count()", Real(3)},
      {"return parameter_string(0)", Str("/games/space.kvg")},
      {"return parameter_string(1)", Str("--level")},
      {"return parameter_string(1.6)", Str("two words")},
      {"return parameter_string(3)", Str("")},
      {"return parameter_string(4)", Str("")},
      {"return parameter_string(-1)", Str("")},
      {"return environment_get_variable('KORVANE_TEST_VALUE')", Str("a=b c")},
      {"return environment_get_variable('KORVANE_TEST_MISSING')", Str("")},
      {"return environment_get_variable('')", Str("")},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
  unsetenv("KORVANE_TEST_VALUE");
  SetGameParameters({});
  ExpectQuiet("return parameter_count()", Real(0));
}

TEST_F(SystemFunctions, ExecuteProgramRunsTheProgramWithoutAShell) {
  // args writes each argument it receives in brackets, which shows where each word begins and
  // ends.
  Script("args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > args.txt");
  Script("two words", "echo found > found.txt");
  // Waiting: the program has finished when the call returns.
  ExpectQuiet("execute_program('args', 'one \"two three\" fo\"u r\" \\\"q\\\" a\\b', 1)", Real(0));
  EXPECT_EQ(File("args.txt"), "[one][two three][fou r][\"q\"][a\\b]");
  // Nothing is read as shell commands.
  ExpectQuiet("execute_program('args', '; touch pwned $(touch pwned2) `touch pwned3`', 1)", Real(0));
  EXPECT_EQ(File("args.txt"), "[;][touch][pwned][$(touch][pwned2)][`touch][pwned3`]");
  // No pwned file exists, so $( ), backquotes and the semicolon reached the script only as words.
  EXPECT_FALSE(fs::exists(Dir() / "pwned") || fs::exists(Dir() / "pwned2") ||
               fs::exists(Dir() / "pwned3"));
  // A program name with a blank, unquoted, as Windows finds it.
  ExpectQuiet("execute_program('two words', '', 1)", Real(0));
  EXPECT_EQ(File("found.txt"), "found\n");
  // A program of PATH.
  ExpectQuiet("execute_program('sh', '-c \"echo $0 > path.txt\" hello', true)", Real(0));
  EXPECT_EQ(File("path.txt"), "hello\n");
  ExpectError("execute_program('no_such_program_here', '', 1)", "Cannot execute no_such_program_here");
  // An empty name still fails, and nothing follows the blank at the end of the message.
  ExpectError("execute_program('', 'x', 0)", "Cannot execute ");
  // Not waiting: the program is started and left to run.
  ExpectQuiet("execute_program('true', '', 0)", Real(0));
  // Names written the Windows way, in another case, find the program.
  fs::create_directories(Dir() / "Tools");
  Script("Tools/Mark", "echo marked > marked.txt");
  // The backslash becomes a separator and each part is matched regardless of case, so tools\MARK
  // runs Tools/Mark.
  ExpectQuiet("execute_program('tools\\MARK', '', 1)", Real(0));
  EXPECT_EQ(File("marked.txt"), "marked\n");
  Script("Here", "echo here > here.txt");
  ExpectQuiet("execute_program('HERE', '', 1)", Real(0));
  EXPECT_EQ(File("here.txt"), "here\n");
}

TEST_F(SystemFunctions, ExecuteShellOpensDocumentsAndRunsPrograms) {
  // The desktop's opener is whatever xdg-open the PATH finds first.
  fs::create_directories(Dir() / "bin");
  // This opener writes its first argument, so the test sees what execute_shell handed on for a
  // document.
  Script("bin/xdg-open", "printf '%s' \"$1\" > opened.txt");
  Script("run", "printf '%s|' \"$@\" > ran.txt");
  std::ofstream(Dir() / "notes.txt") << "hi";
  const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
  // bin goes first in PATH so this xdg-open is found before any other; the old PATH is put back at
  // the end.
  setenv("PATH", ((Dir() / "bin").string() + ":" + savedPath).c_str(), 1);
  // execute_shell does not wait, so this polls every 10 ms for up to 500 tries, about 5 seconds.
  // It then waits 20 ms more so the writer can finish before the file is read.
  auto waitFor = [&](const std::string& name) {
    for (int i = 0; i < 500 && !fs::exists(Dir() / name); ++i) usleep(10000);
    usleep(20000);
    return File(name);
  };
  // A document goes to the opener alone; the parameters, here the word ignored, are not passed on.
  ExpectQuiet("execute_shell('notes.txt', 'ignored')", Real(0));
  EXPECT_EQ(waitFor("opened.txt"), "notes.txt");
  // A program is run with its parameters split, so a and b c arrive as two arguments.
  ExpectQuiet("execute_shell('run', 'a \"b c\"')", Real(0));
  EXPECT_EQ(waitFor("ran.txt"), "a|b c|");
  ExpectError("execute_shell('missing.txt', '')", "Cannot execute missing.txt");
  setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(SystemFunctions, Clipboard) {
  // A headless clipboard is installed here. It is unset at the end because the unique_ptr destroys
  // it when the test returns.
  std::unique_ptr<platform::IClipboard> clipboard = platform::CreateHeadlessClipboard();
  platform::SetClipboard(clipboard.get());
  // Setting the empty text leaves no text on the clipboard, and the byte above 127 comes back
  // unchanged.
  const Case cases[] = {
      {"return clipboard_has_text()", Real(0)},
      {"return clipboard_get_text()", Str("")},
      {"clipboard_set_text('caf\xe9'); return clipboard_get_text()", Str("caf\xe9")},
      {"return clipboard_has_text()", Real(1)},
      {"clipboard_set_text(''); return clipboard_has_text()", Real(0)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
  platform::SetClipboard(nullptr);
}

TEST(CommandLine, SplitAsWindowsProgramsSplitIt) {
  struct Split {
    const char* line;
    std::vector<std::string> words;
  };
  // The first word is the program name: quotes group it, and backslashes stay as they are. After
  // it, backslashes count only before a quote. 2n of them give n, and the quote opens or closes a
  // group; 2n+1 give n and a literal quote. So the text \\"a b" reads as one backslash followed by
  // a b. Inside quotes a doubled quote is a literal quote, and an unclosed quote runs to the end.
  const Split cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog\t a  ", {"prog", "a"}},
      {"", {}},
      {"prog", {"prog"}},
      {"\"C:\\Program Files\\x.exe\" -v", {"C:\\Program Files\\x.exe", "-v"}},
      {"\"unclosed name", {"unclosed name"}},
      {"C:\\dir\\prog.exe a\\b", {"C:\\dir\\prog.exe", "a\\b"}},  // no backslash rules in the name
      {"p \"a b\" c", {"p", "a b", "c"}},
      {"p a\"b c\"d", {"p", "ab cd"}},
      {"p \"\"", {"p", ""}},
      {"p \"a \"\" b\"", {"p", "a \" b"}},
      {"p \\\"a\\\"", {"p", "\"a\""}},             // 2n+1 backslashes: a literal quote
      {"p \\\\\"a b\"", {"p", "\\a b"}},           // 2n backslashes: the quote counts
      {"p \\\\\\\\\"a\"", {"p", "\\\\a"}},
      {"p a\\\\b\\", {"p", "a\\\\b\\"}},           // backslashes without a quote stay
      {"p \"open", {"p", "open"}},
      {"p \"a\tb\"\t\"\"\"c", {"p", "a\tb", "\"c"}},
  };
  for (const Split& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.words) << c.line;
  // The shortest run of words that names a program.
  auto known = [](const std::string& name) { return name == "my game/run" || name == "my game/run now"; };
  EXPECT_EQ(platform::SplitCommandLine("my game/run now -x", known), (std::vector<std::string>{"my game/run", "now", "-x"}));
  EXPECT_EQ(platform::SplitCommandLine("other thing", known), (std::vector<std::string>{"other", "thing"}));
}
