// What the language tests share: a fixture that puts every piece of
// process-wide state of the language back to its start (settings, globals,
// the room, the error state, scripts, game constants, argument slots) and
// runs in a scratch directory, a desktop that records the dialogs instead
// of showing them, and short ways to compile and run program text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Graphics_Draw.h"
#include "graphics3d/Graphics_3D.h"
#include "graphics3d/Graphics_3D_Model.h"
#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Variable_Main.h"
#include "platform/Platform_UI.h"
#include "resources/Script_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "runner/Runner_Global.h"
#include "runner/Runner_Registry.h"
#include "test_util.h"

namespace lang_test {

// A value a test expects: a real or a string, compared exactly.
struct Expected {
  bool isString = false;
  double real = 0;
  std::string str;
};
inline Expected Real(double v) { return Expected{false, v, {}}; }
inline Expected Str(std::string s) { return Expected{true, 0, std::move(s)}; }

inline std::string Describe(const RValue& v) {
  if (v.kind == VALUE_STRING) return "string '" + v.str.Str() + "'";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "real %.17g", v.real);
  return buffer;
}
inline std::string Describe(const Expected& e) {
  if (e.isString) return "string '" + e.str + "'";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "real %.17g", e.real);
  return buffer;
}

inline ::testing::AssertionResult Matches(const RValue& actual, const Expected& expected) {
  bool same = expected.isString ? actual.kind == VALUE_STRING && actual.str.View() == expected.str
                                : actual.kind == VALUE_REAL && actual.real == expected.real;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << Describe(actual) << ", expected " << Describe(expected);
}

// Control characters made visible, so that a failing comparison of two
// error texts shows where their line ends differ.
inline std::string Visible(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

// The recorded text of an error at a 1-based line and column of a
// program; `lineText` is the text of that line as the message shows it.
inline std::string CodeError(int line, std::string_view lineText, int column, std::string_view message) {
  return "Error in code at line " + std::to_string(line) + ":\r   " + std::string(lineText) + "\r\rat position " +
         std::to_string(column) + ": " + std::string(message);
}
// The same for a program of one line.
inline std::string LineError(std::string_view program, int column, std::string_view message) {
  return CodeError(1, program, column, message);
}
inline std::string ExpressionError(std::string_view text, int column, std::string_view message) {
  return "Error in expression:" + std::string(text) + "\r position " + std::to_string(column) + ": " +
         std::string(message);
}
// The run-time error display of the default event context (the create
// event of no object, first action).
inline std::string CreateEventError(std::string_view message) {
  return "ERROR in\r\naction number 1\r\nof Create Event\r\nfor object <undefined>:\r\n\r\n" + std::string(message);
}

// A desktop that records what it is asked to show, answers the error
// dialogs from a list (Ignore when it runs out) and the text questions
// from another (nothing when it runs out).
class RecordingUI final : public platform::IPlatformUI {
public:
  struct Dialog {
    std::string text;
    bool abortOnly;
  };
  std::vector<Dialog> dialogs;
  std::vector<std::string> messages;
  std::vector<platform::ErrorChoice> answers;
  std::vector<std::string> questions;
  std::vector<std::string> textAnswers;
  std::vector<std::string> infoPages;  // the plain text of each game information shown
  // The menus and dialogs answer as headless ones do, from these answers,
  // and write their texts into dialogTexts.
  platform::CAnswers dialogAnswers;
  std::vector<std::string> dialogTexts;

  bool IsHeadless() const override { return true; }
  void DesktopSize(int& width, int& height) const override {
    width = 1024;
    height = 768;
  }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  void ShowInfoWindow(const platform::InfoWindowStyle&, std::string_view plainText) override {
    infoPages.emplace_back(plainText);
  }
  // Splash windows come from here when it is set; none open otherwise.
  std::function<std::unique_ptr<platform::ISplashWindow>(const platform::SplashStyle&)> splashWindows;

  std::unique_ptr<platform::ISplashWindow> OpenSplashWindow(const platform::SplashStyle& style) override {
    return splashWindows ? splashWindows(style) : nullptr;
  }
  void ProcessMessages() override {}
  std::optional<std::string> AskText(std::string_view text) override {
    questions.emplace_back(text);
    if (textAnswers.empty()) return std::nullopt;
    std::string answer = textAnswers.front();
    textAnswers.erase(textAnswers.begin());
    return answer;
  }
  platform::IDialogs& Dialogs() override {
    if (!dialogs_)
      dialogs_ = platform::CreateHeadlessDialogs(dialogAnswers, [this](std::string_view t) { dialogTexts.emplace_back(t); });
    return *dialogs_;
  }
  platform::ErrorChoice ShowErrorDialog(std::string_view text, bool abortOnly) override {
    dialogs.push_back(Dialog{std::string(text), abortOnly});
    if (answers.empty()) return platform::ErrorChoice::Ignore;
    platform::ErrorChoice answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }

private:
  std::unique_ptr<platform::IDialogs> dialogs_;
};

// Resets the language's state around every test and runs it in a scratch
// directory with a recording desktop. `self_` and `other_` are two
// instances outside any room; RoomOf puts instances into the room.
class LanguageTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterBuiltins();
    ResetState();
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    oldDir_ = buffer;
    ASSERT_EQ(::chdir(scratch_.Path().c_str()), 0);
    platform::SetUI(&ui_);
  }
  void TearDown() override {
    platform::SetUI(nullptr);
    ResetState();
    EXPECT_EQ(::chdir(oldDir_.c_str()), 0);
  }

  static void ResetState() {
    g_Settings = CGameSettings{};
    g_Settings.DisplayErrors = false;
    g_GlobalVariables.Clear();
    g_Room->Clear();
    g_Error = CErrorState{};
    g_Scripts.Clear();
    ResetGameConstants();
    g_PendingChange = kPendingNone;
    g_EventType = g_EventNumber = g_EventObject = g_EventAction = 0;
    g_Score = g_Lives = g_Health = 0;
    for (RValue& slot : g_Arguments) slot = RValue();
    g_ArgumentsUsed = 0;
    ResetDrawState();
    Reset3DState();
    ClearModels();
  }

  // Appends a script; CompileScripts makes it callable.
  static int32_t AddScript(const std::string& name, const std::string& text) {
    return g_Scripts.Append(std::make_unique<CScript>(text), name);
  }
  static void CompileAllScripts() { ASSERT_TRUE(CompileScripts()) << Visible(ErrorMessage()); }

  // Compiles and runs a program for self_ and other_; the value it leaves.
  struct Outcome {
    bool compiled = false;
    bool ran = false;
    RValue value;
    std::string error;  // the recorded message after a failure
  };
  Outcome Run(std::string_view text) { return RunFor(&self_, &other_, text); }
  Outcome RunFor(CInstance* self, CInstance* other, std::string_view text) {
    Outcome o;
    CCode code(text, false);
    o.compiled = code.Compile();
    if (!o.compiled) {
      o.error = ErrorMessage();
      return o;
    }
    o.ran = Execute(self, other, code, o.value);
    if (!o.ran) o.error = ErrorMessage();
    return o;
  }

  // The value of a program that must compile and run.
  RValue Value(std::string_view text) {
    Outcome o = Run(text);
    EXPECT_TRUE(o.compiled && o.ran) << "program: " << Visible(text) << "\nerror: " << Visible(o.error);
    return o.value;
  }
  // The message of a program that must fail to compile.
  std::string CompileError(std::string_view text, bool isExpression = false) {
    CCode code(text, isExpression);
    bool ok = code.Compile();
    EXPECT_FALSE(ok) << "compiled: " << Visible(text);
    return ok ? std::string() : ErrorMessage();
  }
  // The message of a program that must compile and then fail.
  std::string RunError(std::string_view text) {
    Outcome o = Run(text);
    EXPECT_TRUE(o.compiled) << "program: " << Visible(text) << "\nerror: " << Visible(o.error);
    EXPECT_FALSE(o.ran) << "ran: " << Visible(text) << "\nvalue: " << Describe(o.value);
    return o.ran ? std::string() : o.error;
  }

  // A user variable of an instance, or nothing.
  static std::optional<RValue> Var(const CInstance& instance, std::string_view name) {
    const RVariable* v = instance.variables.Find(VariableId(name));
    if (!v) return std::nullopt;
    return v->value;
  }

  // Puts instances (owned by the test) into the room's active list and
  // builds the per-object lists from their object indices; objects up to
  // `objectCount` - 1 exist.
  void RoomOf(const std::vector<CInstance*>& instances, int32_t objectCount) {
    g_Room->active = instances;
    std::vector<std::vector<CInstance*>> lists(static_cast<size_t>(objectCount));
    for (CInstance* i : instances)
      if (i->object_index >= 0 && i->object_index < objectCount) lists[static_cast<size_t>(i->object_index)].push_back(i);
    g_Room->SetObjectLists(std::move(lists));
  }

  // Runs a program that must leave `expected` and show no error.
  void ExpectQuiet(const std::string& program, const Expected& expected) {
    g_Error.errorOccurred = false;
    const Outcome o = Run(program);
    if (!o.compiled || !o.ran) {
      ADD_FAILURE() << "program: " << Visible(program) << "\nfailed: " << Visible(o.error);
      return;
    }
    EXPECT_TRUE(Matches(o.value, expected)) << "program: " << Visible(program);
    EXPECT_FALSE(g_Error.errorOccurred) << program << " showed " << Visible(g_Error.errorLast.Str());
  }

  // The messages of the errors shown since the last call, without the
  // event context that precedes them.
  std::vector<std::string> ShownMessages() {
    std::vector<std::string> out;
    for (const RecordingUI::Dialog& d : ui_.dialogs) {
      const size_t at = d.text.rfind("\r\n\r\n");
      out.push_back(at == std::string::npos ? d.text : d.text.substr(at + 4));
    }
    ui_.dialogs.clear();
    return out;
  }

  test_util::ScratchDir scratch_;
  std::string oldDir_;
  RecordingUI ui_;
  CInstance self_{100001, 0, 0.0, 0.0};
  CInstance other_{100002, 1, 0.0, 0.0};
};

}  // namespace lang_test

#define EXPECT_VALUE(program, expected)                                                              \
  do {                                                                                               \
    Outcome outcome_ = Run(program);                                                                 \
    if (!outcome_.compiled || !outcome_.ran)                                                         \
      ADD_FAILURE() << "program: " << ::lang_test::Visible(program)                                  \
                    << "\nfailed: " << ::lang_test::Visible(outcome_.error);                         \
    else                                                                                             \
      EXPECT_TRUE(::lang_test::Matches(outcome_.value, expected)) << "program: " << ::lang_test::Visible(program); \
  } while (0)
