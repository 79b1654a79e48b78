// Dynamic code and external functions: execute_string and execute_file with
// their results and error messages, and native functions of a test library
// defined, called and freed through the external_ functions, with every
// check they make and the refusals of secure mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "code/Variable_BuiltIn.h"
#include "functions/Function_Dynamic.h"
#include "functions/Support_DLL.h"
#include "lang_util.h"

using namespace lang_test;

namespace {

namespace fs = std::filesystem;

constexpr const char* kStringPrefix = "COMPILATION ERROR in string to be executed\r";
constexpr const char* kFilePrefix = "COMPILATION ERROR in file to be executed\r";

void WriteFile(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

class DynamicCode : public LanguageTest {
protected:
  // Runs a program that must succeed and must show exactly `message`.
  void ExpectShown(const std::string& program, const Expected& expected, const std::string& message) {
    g_Error.errorOccurred = false;
    g_Error.errorLast = RString();
    EXPECT_VALUE(program, expected);
    EXPECT_TRUE(g_Error.errorOccurred) << program;
    EXPECT_EQ(Visible(g_Error.errorLast.Str()), Visible(message)) << program;
  }
};

struct Case {
  const char* program;
  Expected value;
};

}  // namespace

TEST_F(DynamicCode, ExecuteStringReturnsWhatTheRunLeaves) {
  const Case cases[] = {
      {"return execute_string('return 5')", Real(5)},
      {"return execute_string('return \"a\" + \"b\"')", Str("ab")},
      {"return execute_string('')", Real(0)},
      // The string runs for the caller's self and other.
      {"return execute_string('return id')", Real(100001)},
      {"return execute_string('return other.id')", Real(100002)},
      {"execute_string('made = 7'); return made", Real(7)},
      // Its `var` variables are its own; exit ends only the string.
      {"var v; v = 1; execute_string('var v; v = 2'); return v", Real(1)},
      {"execute_string('exit'); return 3", Real(3)},
      {"return execute_string('return execute_string(\"return 9\") + 1')", Real(10)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(DynamicCode, ExecuteStringSeesTheArgumentsOfTheScriptThatRunsIt) {
  AddScript("twice", "return execute_string('return argument0 * 2 + argument1')");
  CompileAllScripts();
  ExpectQuiet("return twice(20, 1)", Real(41));
}

TEST_F(DynamicCode, CompileErrorsShowThePrefixAndTheCallerGoesOn) {
  const std::string recorded = CompileError("x = ");
  ExpectShown("r = execute_string('x = '); after = 1; return r", Real(0), kStringPrefix + recorded);
  EXPECT_EQ(Var(self_, "after")->real, 1);
  // Shown without any event context, and the recorded error is cleared:
  // the caller's own errors are still recorded.
  EXPECT_EQ(g_Error.errorLast.Str().find("action number"), std::string::npos);
  EXPECT_FALSE(g_Error.recorded);
  EXPECT_NE(RunError("execute_string('x = '); return undefined_name"), "");
}

TEST_F(DynamicCode, RunErrorsShowAsErrorsOfTheRunningEvent) {
  const std::string program = "a = 1; return no_such_variable";
  const std::string recorded = RunError(program);
  ExpectShown("r = execute_string('" + program + "'); return r", Real(0), CreateEventError(recorded));
  EXPECT_FALSE(g_Error.recorded);
}

TEST_F(DynamicCode, LinesOfAFileAreJoinedWithCR) {
  const struct {
    const char* content;
    const char* joined;
  } cases[] = {
      {"", ""},
      {"a", "a\r"},
      {"a\nb", "a\rb\r"},
      {"a\r\nb\r\n", "a\rb\r"},
      {"a\rb\r", "a\rb\r"},
      {"a\n\r\nb", "a\r\rb\r"},  // an empty line keeps its place
      {"\n", "\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(Visible(JoinLinesWithCR(c.content)), Visible(c.joined)) << Visible(c.content);
}

TEST_F(DynamicCode, ExecuteFileRunsTheFile) {
  for (const char* content : {"a = 1\nb = a + 1", "a = 1\r\nb = a + 1\r\n", "a = 1\rb = a + 1\r"}) {
    WriteFile(scratch_ / "code.kvs", content);
    ExpectQuiet("execute_file('code.kvs'); return b", Real(2));
  }
  WriteFile(scratch_ / "value.kvs", "return 'from the file'\n");
  ExpectQuiet("return execute_file('value.kvs')", Str("from the file"));
  // A name written the Windows way, in another case.
  std::filesystem::create_directories(std::filesystem::path(scratch_ / "Code"));
  WriteFile(scratch_ / "Code/Part.kvs", "return 'from the folder'\n");
  ExpectQuiet("return execute_file('code\\PART.kvs')", Str("from the folder"));
}

TEST_F(DynamicCode, ExecuteFileErrors) {
  // An error on the second line is reported there, its column counted from
  // the start of that line.
  WriteFile(scratch_ / "bad.kvs", "a = 1\r\nb = )\r\n");
  const std::string recorded = CompileError("a = 1\rb = )\r");
  EXPECT_NE(recorded.find("line 2"), std::string::npos) << Visible(recorded);
  EXPECT_NE(recorded.find("position 5"), std::string::npos) << Visible(recorded);
  ExpectShown("return execute_file('bad.kvs')", Real(0), kFilePrefix + recorded);

  ExpectShown("return execute_file('missing.kvs')", Real(0), CreateEventError("Trying to execute non-existing file."));
  fs::create_directory(scratch_ / "folder.kvs");
  ExpectShown("return execute_file('folder.kvs')", Real(0), CreateEventError("Trying to execute non-existing file."));
}

namespace {

// The test library copied into the scratch directory, which is the current
// directory of the tests.
class External : public DynamicCode {
protected:
  void SetUp() override {
    DynamicCode::SetUp();
    dll::Reset();
    g_Game.directory.clear();
    Install(KORVANE_EXTLIB_A, scratch_ / "x.so");
  }
  void TearDown() override {
    dll::Reset();
    g_SecureMode = false;
    g_Game.directory.clear();
    DynamicCode::TearDown();
  }
  static void Install(const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  }
  std::string Error(const char* message) { return CreateEventError(message); }
};

constexpr const char* kDefineFailed = "Error defining an external function.";

}  // namespace

TEST_F(External, TheLargestSignaturesCarryEveryArgumentInOrder) {
  // external_define takes at most 16 arguments: 11 argument types.
  ExpectQuiet(
      "f = external_define('x.dll', 'ext_digits11', dll_cdecl, ty_real, 11, ty_real, ty_real, ty_real, ty_real, "
      "ty_real, ty_real, ty_real, ty_real, ty_real, ty_real, ty_real);"
      "return external_call(f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2)",
      Real(12345678912.0));
  ExpectQuiet(
      "f = external_define('x.dll', 'ext_join4', dll_stdcall, ty_string, 4, ty_string, ty_string, ty_string, ty_string);"
      "return external_call(f, 'one', '', 'three', 'four')",
      Str("one||three|four"));
  ExpectQuiet("f = external_define('x.dll', 'ext_mixed', dll_cdecl, ty_real, 2, ty_real, ty_string);"
              "return external_call(f, 0.5, 'abc')",
              Real(3.5));
  ExpectQuiet("f = external_define('x.dll', 'ext_describe', dll_cdecl, ty_string, 1, ty_real);"
              "return external_call(f, 2.5)",
              Str("<2.5>"));
  // A null text reads as empty text.
  ExpectQuiet("f = external_define('x.dll', 'ext_null', dll_cdecl, ty_string, 0); return external_call(f)", Str(""));
  // Each argument passes the field of its declared type: a real given for a
  // text passes its (empty) text, a text given for a real its real 0.
  ExpectQuiet("f = external_define('x.dll', 'ext_mixed', dll_cdecl, ty_real, 2, ty_real, ty_string);"
              "return external_call(f, 'abc', 7)",
              Real(0));

  // Through the table itself, the twelve arguments of the platform's limit.
  std::vector<int32_t> twelve(12, 0);
  const int32_t id = dll::Define("x.dll", "ext_digits12", 0, 0, twelve);
  ASSERT_GE(id, 0);
  std::vector<dll::RExternalValue> args;
  for (int i = 1; i <= 12; ++i) args.push_back({static_cast<double>(i % 10), ""});
  dll::RExternalValue out;
  bool isText = true;
  ASSERT_TRUE(dll::Call(id, args, out, isText));
  EXPECT_FALSE(isText);
  EXPECT_EQ(out.real, 123456789012.0);
  twelve.push_back(0);
  EXPECT_EQ(dll::Define("x.dll", "ext_digits12", 0, 0, twelve), -1);
}

TEST_F(External, FixedArityForms) {
  const Case cases[] = {
      {"f = external_define0('x.dll', 'ext_digits0', ty_real); return external_call0(f)", Real(42)},
      {"f = external_define1('x.dll', 'ext_describe', ty_real, ty_string); return external_call1(f, 3)", Str("<3>")},
      {"f = external_define2('x.dll', 'ext_mixed', ty_real, ty_string, ty_real); return external_call2(f, 1, 'ab')",
       Real(3)},
      {"f = external_define3('x.dll', 'ext_digits3', ty_real, ty_real, ty_real, ty_real);"
       "return external_call3(f, 1, 2, 3)",
       Real(123)},
      {"f = external_define4('x.dll', 'ext_join4', ty_string, ty_string, ty_string, ty_string, ty_string);"
       "return external_call4(f, 'a', 'b', 'c', 'd')",
       Str("a|b|c|d")},
      {"f = external_define5('x.dll', 'ext_digits5', ty_real); return external_call5(f, 1, 2, 3, 4, 5)", Real(12345)},
      {"f = external_define6('x.dll', 'ext_digits6', ty_real); return external_call6(f, 1, 2, 3, 4, 5, 6)",
       Real(123456)},
      {"f = external_define7('x.dll', 'ext_digits7', ty_real); return external_call7(f, 1, 2, 3, 4, 5, 6, 7)",
       Real(1234567)},
      {"f = external_define8('x.dll', 'ext_digits8', ty_real); return external_call8(f, 1, 2, 3, 4, 5, 6, 7, 8)",
       Real(12345678)},
      // The general call reaches functions of the fixed forms and back.
      {"f = external_define2('x.dll', 'ext_digits2', ty_real, ty_real, ty_real); return external_call(f, 4, 2)",
       Real(42)},
      {"f = external_define('x.dll', 'ext_digits2', 0, 0, 2, 0, 0); return external_call2(f, 4, 2)", Real(42)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(External, DefinitionChecksInTheirOrder) {
  const struct {
    const char* program;
    const char* message;
  } cases[] = {
      {"return external_define('x.dll', 'ext_digits2', 0, 0, 2, 0, 0, 0)",
       "Wrong number of arguments to external_define()"},
      {"return external_define('x.dll', 'ext_digits2', 0, 0)", "Wrong number of arguments to external_define()"},
      {"return external_define()", "Wrong number of arguments to external_define()"},
      // The count is rounded like every other integer argument.
      {"return external_define('x.dll', 'ext_digits1', 0, 0, 1.6, 0)", "Wrong number of arguments to external_define()"},
      {"return external_define('x.dll', 'f', dll_cdecl, ty_real, 5, ty_real, ty_real, ty_string, ty_real, ty_real)",
       "DLL functions with more than 4 arguments cannot have string arguments"},
  };
  for (const auto& c : cases) ExpectShown(c.program, Real(0), Error(c.message));
  // Nothing was defined by them: the next definition is the first.
  ExpectQuiet("return external_define('x.dll', 'ext_digits1', 0, 0, 1.4, 0)", Real(0));
}

TEST_F(External, FailedDefinitionsReturnMinusOneAndLeaveTheTableUsable) {
  WriteFile(scratch_ / "win.dll", std::string("MZ\x90\0\x03\0\0\0", 8) + std::string(200, '\0'));
  WriteFile(scratch_ / "junk.so", "not a library at all");
  WriteFile(scratch_ / "empty.dll", "");
  const char* programs[] = {
      "return external_define('x.dll', 'no_such_function', 0, 0, 0)",
      "return external_define('x.dll', '', 0, 0, 0)",
      "return external_define('missing.dll', 'ext_digits0', 0, 0, 0)",
      "return external_define('win.dll', 'ext_digits0', 0, 0, 0)",   // a Windows library
      "return external_define('junk.so', 'ext_digits0', 0, 0, 0)",
      "return external_define('empty.dll', 'ext_digits0', 0, 0, 0)",
      "return external_define('', 'ext_digits0', 0, 0, 0)",
      "return external_define0('missing.dll', 'ext_digits0', 0)",
  };
  for (const char* program : programs) ExpectShown(program, Real(-1), Error(kDefineFailed));
  // The failures took no place in the table.
  ExpectQuiet("return external_define0('x.dll', 'ext_digits0', 0)", Real(0));
  ExpectShown("external_define0('x.dll', 'no_such_function', 0); return external_define0('x.dll', 'ext_counter', 0)",
              Real(1), Error(kDefineFailed));
  ExpectQuiet("return external_call0(0) + external_call0(1) * 1000", Real(1042));
}

TEST_F(External, CallsThatDoNotFitDoNothingSilently) {
  ExpectQuiet("f = external_define('x.dll', 'ext_digits2', 0, 0, 2, 0, 0); return f", Real(0));
  ExpectQuiet("t = external_define('x.dll', 'ext_describe', 0, ty_string, 1, 0); return t", Real(1));
  const Case cases[] = {
      {"return external_call(0, 1)", Real(0)},
      {"return external_call(0, 1, 2, 3)", Real(0)},
      {"return external_call1(0, 1)", Real(0)},
      {"return external_call()", Real(0)},
      {"return external_call(-1)", Real(0)},
      {"return external_call(2, 1)", Real(0)},
      {"return external_call(1)", Real(0)},  // a text function called wrongly is still real 0
      {"return external_call(0.6, 5)", Str("<5>")},  // the id is rounded: function 1
      {"return external_call(0, 1, 2)", Real(12)},
      {"return external_call(0.4, 1, 2)", Real(12)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(External, FreeingALibraryStopsItsFunctionsUntilItIsLoadedAgain) {
  ExpectQuiet(
      "a = external_define0('x.dll', 'ext_counter', ty_real); b = external_define0('X.DLL', 'ext_digits0', ty_real);"
      "external_call0(a); return external_call0(a)",
      Real(2));
  // One free (of any case) stops every function of the library.
  ExpectQuiet("external_free('x.Dll'); return external_call0(a) + external_call0(b)", Real(0));
  ExpectQuiet("external_free('x.dll'); external_free('never.dll'); return 0", Real(0));
  // Defined again, the library is loaded afresh: its counter starts over.
  ExpectQuiet("c = external_define0('x.dll', 'ext_counter', ty_real); return string(c) + ' ' + string(external_call0(c))",
              Str("2 1"));
  ExpectQuiet("return external_call0(a)", Real(0));
}

TEST_F(External, LibrariesAreFoundByTheirWindowsNames) {
  Install(KORVANE_EXTLIB_B, scratch_ / "liby.so");
  Install(KORVANE_EXTLIB_B, scratch_ / "sub/z.so");
  Install(KORVANE_EXTLIB_B, scratch_ / "Mixed.SO");
  const struct {
    const char* library;
    const char* which;
  } cases[] = {
      {"x.dll", "a"},
      {"x", "a"},                   // no extension reads as ".dll"
      {"X.DLL", "a"},               // a name in another case
      {"y.dll", "b"},               // "lib" in front
      {"sub\\z.dll", "b"},          // Windows separators
      {"C:sub/z.dll", "b"},         // a drive is ignored
      {"mixed.dll", "b"},
      {"x.so", "a"},                // a native name as it is
  };
  for (const auto& c : cases) {
    ExpectQuiet(std::string("f = external_define0('") + c.library + "', 'ext_which', ty_string); return external_call0(f)",
                Str(c.which));
  }
  const std::string absolute = scratch_ / "sub/z.so";
  ExpectQuiet("f = external_define0('" + absolute + "', 'ext_which', ty_string); return external_call0(f)", Str("b"));
}

TEST_F(External, TheGamesOwnDirectoryComesFirst) {
  // The current directory has library a as x.so; the game's has b.
  g_Game.directory = scratch_ / "game";
  Install(KORVANE_EXTLIB_B, scratch_ / "game/x.so");
  ExpectQuiet("f = external_define0('x.dll', 'ext_which', ty_string); return external_call0(f)", Str("b"));
  // What the game's directory lacks is found in the current one.
  Install(KORVANE_EXTLIB_A, scratch_ / "w.so");
  ExpectQuiet("f = external_define0('w.dll', 'ext_which', ty_string); return external_call0(f)", Str("a"));
  // A Windows library of the game's does not hide a native one further on.
  WriteFile(scratch_ / "game/w.dll", "MZ");
  ExpectQuiet("external_free('w.dll'); f = external_define0('w.dll', 'ext_which', ty_string); return external_call0(f)",
              Str("a"));
}

TEST_F(External, SecureModeRefusesTheLibraryFunctions) {
  ExpectQuiet("return external_define0('x.dll', 'ext_digits0', ty_real)", Real(0));
  g_SecureMode = true;
  const char* programs[] = {
      "return external_define('x.dll', 'ext_digits0', 0, 0, 0)",
      "return external_define('x.dll')",  // refused before any check
      "return external_define0('x.dll', 'ext_digits0', ty_real)",
      "return external_define5('x.dll', 'ext_digits5', ty_real)",
      "return external_call(0)",
      "return external_call()",
      "return external_call0(0)",
      "external_free('x.dll'); return 0",
  };
  for (const char* program : programs) ExpectShown(program, Real(0), Error("In secure mode you cannot use DLLs"));
  // Dynamic code still runs.
  WriteFile(scratch_ / "code.kvs", "return 4");
  ExpectQuiet("return execute_string('return 3') + execute_file('code.kvs')", Real(7));
  // Nothing was freed.
  g_SecureMode = false;
  ExpectQuiet("return external_call0(0)", Real(42));
}
