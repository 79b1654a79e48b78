// Error reporting: the recorded texts with line and column, the run-time
// display with its event context, and the final step (dialog, log,
// error_last and error_occurred, ending the game) under every combination
// of the game's settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "lang_util.h"

using namespace lang_test;

namespace {

// Tests error reporting through shared globals. FormatRecordedError and RecordError build the
// compile-time texts. FormatRuntimeError wraps a message with the context held in g_EventType,
// g_EventNumber, g_EventAction and g_EventObject. ShowError takes its final step according to
// g_Settings. Each test sets these globals directly and reads the outcome back from ui_.dialogs,
// from game_errors.log in the current directory and from g_Error, while ExecuteAndReport,
// ExecuteOrError and CompileScripts are checked as the callers that route failing runs and
// compiles into these paths.
class Errors : public LanguageTest {
protected:
  // Both helpers use the same relative log name that ShowError writes in the cases below, so they
  // follow the tests' current directory.
  static std::string Log() { return test_util::ReadTextFile("game_errors.log"); }
  static bool LogExists() { return std::filesystem::exists("game_errors.log"); }
};

}  // namespace

TEST_F(Errors, RecordedTexts) {
  struct Case {
    const char* text;
    int32_t codeKind;
    int32_t pos;
    const char* expected;
  };
  const Case cases[] = {
      {"a = 1;\r\nb = ;", CODE_PROGRAM, 13,
       "Error in code at line 2:\r   \nb = ;\r\rat position 6: Unexpected symbol in expression."},
      {"x = 1", CODE_PROGRAM, 3, "Error in code at line 1:\r   x = 1\r\rat position 3: Unexpected symbol in expression."},
      // Position 0 (internal errors): line 1 and its text.
      {"first\rsecond", CODE_PROGRAM, 0,
       "Error in code at line 1:\r   first\r\rat position 1: Unexpected symbol in expression."},
      // Beyond the text: its last character.
      {"ab\rcd", CODE_PROGRAM, 99, "Error in code at line 2:\r   cd\r\rat position 2: Unexpected symbol in expression."},
      {"", CODE_PROGRAM, 5, "Error in code at line 1:\r   \r\rat position 0: Unexpected symbol in expression."},
      {"a\rb\rc\rlast line", CODE_PROGRAM, 11,
       "Error in code at line 4:\r   last line\r\rat position 5: Unexpected symbol in expression."},
      {"1 +", CODE_EXPRESSION, 3, "Error in expression:1 +\r position 3: Unexpected symbol in expression."},
      {"1 +", CODE_CONSTANT, 99, "Error in expression:1 +\r position 3: Unexpected symbol in expression."},
      {"a\rbc", CODE_EXPRESSION, 4, "Error in expression:a\rbc\r position 2: Unexpected symbol in expression."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Visible(FormatRecordedError(c.text, c.codeKind, c.pos, "Unexpected symbol in expression.")),
              Visible(c.expected))
        << Visible(c.text) << " at " << c.pos;
  }
}

TEST_F(Errors, OnlyTheFirstErrorIsRecorded) {
  // The second call is dropped because a message is already recorded.
  RecordError("x = 1", CODE_PROGRAM, 1, "first");
  RecordError("x = 1", CODE_PROGRAM, 2, "second");
  EXPECT_EQ(Visible(ErrorMessage()), Visible(LineError("x = 1", 1, "first")));
  // Only after the flag is cleared can a later error replace the first one.
  ClearErrorFlag();
  RecordError("x = 1", CODE_PROGRAM, 2, "third");
  EXPECT_EQ(Visible(ErrorMessage()), Visible(LineError("x = 1", 2, "third")));
}

TEST_F(Errors, RuntimeTextsNameTheEventAndAction) {
  // The fixture's default globals name action 1 of the Create Event with no object.
  EXPECT_EQ(Visible(FormatRuntimeError("M", false)),
            Visible("ERROR in\r\naction number 1\r\nof Create Event\r\nfor object <undefined>:\r\n\r\nM"));
  EXPECT_EQ(Visible(FormatRuntimeError("M", true)),
            Visible("FATAL ERROR in\r\naction number 1\r\nof Create Event\r\nfor object <undefined>:\r\n\r\nM"));
  // Type 3 with number 0 prints as " Step Event", with a leading space.
  g_EventType = 3;
  g_EventNumber = 0;
  // g_EventAction is zero-based, so 4 shows as action number 5.
  g_EventAction = 4;
  EXPECT_EQ(Visible(FormatRuntimeError("M", false)),
            Visible("ERROR in\r\naction number 5\r\nof  Step Event\r\nfor object <undefined>:\r\n\r\nM"));
  g_EventNumber = 2;
  EXPECT_EQ(Visible(FormatRuntimeError("M", false)),
            Visible("ERROR in\r\naction number 5\r\nof End Step Event\r\nfor object <undefined>:\r\n\r\nM"));
  // For a time line, the event number becomes the time step, and action 2 shows as 3.
  g_EventType = kTimeLineEventType;
  g_EventNumber = 7;
  g_EventObject = 3;
  g_EventAction = 2;
  EXPECT_EQ(Visible(FormatRuntimeError("M", true)),
            Visible("FATAL ERROR in\r\naction number 3\r\nat time step 7\r\nof time line <undefined>:\r\n\r\nM"));
}

TEST_F(Errors, ShowErrorUnderEverySetting) {
  using platform::ErrorChoice;
  struct Case {
    const char* name;
    bool display, log, abortOnError, abort;
    std::vector<ErrorChoice> answers;
    bool dialog, abortOnly, logged, aborted;
  };
  // Each row gives the settings and dialog answers, then the expected dialog, abort-only flag, log
  // and abort. A fatal error or AbortOnError forces an abort-only dialog and an abort whatever the
  // answer. An abort still happens with the display off. An empty answer list acts like Ignore.
  const Case cases[] = {
      {"dialog, ignored", true, false, false, false, {ErrorChoice::Ignore}, true, false, false, false},
      {"dialog, no answer", true, false, false, false, {}, true, false, false, false},
      {"dialog, aborted", true, false, false, false, {ErrorChoice::Abort}, true, false, false, true},
      {"fatal", true, false, false, true, {ErrorChoice::Ignore}, true, true, false, true},
      {"abort on error", true, false, true, false, {ErrorChoice::Ignore}, true, true, false, true},
      {"abort on error, no dialog", false, false, true, false, {}, false, false, false, true},
      {"fatal, no dialog", false, false, false, true, {}, false, false, false, true},
      {"log only", false, true, false, false, {}, false, false, true, false},
      {"log and dialog", true, true, false, false, {ErrorChoice::Abort}, true, false, true, true},
      {"nothing", false, false, false, false, {}, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Resetting each row matters because a leftover g_Error.aborted would suppress every later
    // show, as the next test proves.
    ResetState();
    // The log is removed so LogExists reflects only this row's call.
    std::filesystem::remove("game_errors.log");
    ui_.dialogs.clear();
    ui_.answers = c.answers;
    g_Settings.DisplayErrors = c.display;
    g_Settings.WriteErrorLog = c.log;
    g_Settings.AbortOnError = c.abortOnError;
    ShowError("the text", c.abort);
    ASSERT_EQ(ui_.dialogs.size(), c.dialog ? 1u : 0u) << c.name;
    if (c.dialog) {
      EXPECT_EQ(ui_.dialogs[0].text, "the text") << c.name;
      EXPECT_EQ(ui_.dialogs[0].abortOnly, c.abortOnly) << c.name;
    }
    EXPECT_EQ(LogExists(), c.logged) << c.name;
    if (c.logged) {
      EXPECT_EQ(Visible(Log()), Visible("the text\r\n\r\n\r\n")) << c.name;
    }
    EXPECT_EQ(g_Error.errorLast.Str(), "the text") << c.name;
    EXPECT_TRUE(g_Error.errorOccurred) << c.name;
    EXPECT_EQ(g_Error.aborted, c.aborted) << c.name;
    // An abort is passed on to the game as a pending fatal stop.
    EXPECT_EQ(g_PendingChange, c.aborted ? kPendingFatalStop : kPendingNone) << c.name;
  }
}

TEST_F(Errors, NothingIsShownAfterTheGameWasAborted) {
  g_Settings.DisplayErrors = true;
  g_Settings.WriteErrorLog = true;
  g_Settings.AbortOnError = true;
  ShowError("first", false);
  ASSERT_TRUE(g_Error.aborted);
  // Both are cleared by hand so that their staying unchanged proves the later calls did nothing at
  // all, not even updating error_last.
  g_Error.errorOccurred = false;
  g_PendingChange = kPendingNone;
  ShowError("second", false);
  ShowRuntimeError("third", true);
  EXPECT_EQ(ui_.dialogs.size(), 1u);
  EXPECT_EQ(Visible(Log()), Visible("first\r\n\r\n\r\n"));
  EXPECT_EQ(g_Error.errorLast.Str(), "first");
  EXPECT_FALSE(g_Error.errorOccurred);
  EXPECT_EQ(g_PendingChange, kPendingNone);
}

TEST_F(Errors, TheLogIsReplacedAtTheFirstErrorOfARunAndGrowsAfter) {
  g_Settings.WriteErrorLog = true;
  test_util::WriteTextFile("game_errors.log", "from an earlier run\r\n");
  // Errors shown while the log is off do not start it.
  g_Settings.WriteErrorLog = false;
  ShowError("not logged", false);
  EXPECT_EQ(Log(), "from an earlier run\r\n");
  g_Settings.WriteErrorLog = true;
  // The first logged error replaces the old file. Later errors append, each followed by three CR
  // LF pairs.
  ShowError("one", false);
  EXPECT_EQ(Visible(Log()), Visible("one\r\n\r\n\r\n"));
  ShowRuntimeError("two", false);
  EXPECT_EQ(Visible(Log()), Visible("one\r\n\r\n\r\n" + CreateEventError("two") + "\r\n\r\n\r\n"));
}

TEST_F(Errors, ALogThatCannotBeWrittenIsIgnored) {
  g_Settings.WriteErrorLog = true;
  // A directory under the log's name makes the write fail. The error state is still set and the
  // directory is left alone.
  std::filesystem::create_directory("game_errors.log");
  ShowError("lost", false);
  EXPECT_EQ(g_Error.errorLast.Str(), "lost");
  EXPECT_TRUE(g_Error.errorOccurred);
  EXPECT_TRUE(std::filesystem::is_directory("game_errors.log"));
}

TEST_F(Errors, CodeSeesTheLastErrorShown) {
  ShowRuntimeError("boom", false);
  EXPECT_VALUE("return error_occurred", Real(1));
  EXPECT_VALUE("return error_last", Str(CreateEventError("boom")));
  // error_occurred can be written from code and reaches g_Error, but error_last keeps its text.
  EXPECT_VALUE("error_occurred = 0; return error_occurred", Real(0));
  EXPECT_FALSE(g_Error.errorOccurred);
  EXPECT_VALUE("return error_last", Str(CreateEventError("boom")));
}

TEST_F(Errors, ExecuteAndReportShowsTheFailureWithItsContext) {
  g_Settings.DisplayErrors = true;
  const char* program = "x = 1; y = unset_var";
  // Position 12 is the 'u' of unset_var. The statement before it has already run, so x stays 1
  // after the failure.
  CCode code(program, false);
  ASSERT_TRUE(code.Compile());
  RValue result;
  EXPECT_FALSE(ExecuteAndReport(&self_, &other_, code, result));
  // The recorded error is consumed and shown with the event context, in a dialog that also offers
  // ignoring.
  EXPECT_FALSE(g_Error.recorded);
  const std::string shown = CreateEventError(LineError(program, 12, "Unknown variable unset_var"));
  ASSERT_EQ(ui_.dialogs.size(), 1u);
  EXPECT_EQ(Visible(ui_.dialogs[0].text), Visible(shown));
  EXPECT_FALSE(ui_.dialogs[0].abortOnly);
  EXPECT_EQ(Visible(g_Error.errorLast.Str()), Visible(shown));
  EXPECT_EQ(self_.x, 1);

  // A success shows nothing.
  CCode fine("return 3", false);
  ASSERT_TRUE(fine.Compile());
  EXPECT_TRUE(ExecuteAndReport(&self_, &other_, fine, result));
  EXPECT_TRUE(Matches(result, Real(3)));
  EXPECT_EQ(ui_.dialogs.size(), 1u);
}

TEST_F(Errors, AScriptFailingInAStepEvent) {
  AddScript("scr_fail", "a = 1\r\nb = 1 / a + 'x'");
  CompileAllScripts();
  g_EventType = 3;
  g_EventNumber = 0;
  g_EventAction = 1;
  CCode code("scr_fail()", false);
  ASSERT_TRUE(code.Compile());
  RValue result;
  EXPECT_FALSE(ExecuteAndReport(&self_, &other_, code, result));
  EXPECT_EQ(Visible(g_Error.errorLast.Str()),
            Visible("ERROR in\r\naction number 2\r\nof  Step Event\r\nfor object <undefined>:\r\n\r\n"
                    "In script scr_fail:\r" +
                    CodeError(2, "\nb = 1 / a + 'x'", 14, "Wrong type of arguments to +.")));
}

TEST_F(Errors, ExecuteOrErrorLeavesTheMessageForTheCaller) {
  CCode code("return unset_thing", false);
  ASSERT_TRUE(code.Compile());
  // On failure, the result becomes the text "ERROR". The message stays recorded for the caller,
  // and nothing is shown, so errorOccurred stays false.
  RValue result(5.0);
  EXPECT_FALSE(ExecuteOrError(&self_, &other_, code, result));
  EXPECT_TRUE(Matches(result, Str("ERROR")));
  EXPECT_TRUE(g_Error.recorded);
  EXPECT_EQ(Visible(ErrorMessage()), Visible(LineError("return unset_thing", 8, "Unknown variable unset_thing")));
  EXPECT_FALSE(g_Error.errorOccurred);
}

TEST_F(Errors, AScriptThatDoesNotCompileStopsTheStart) {
  g_Settings.DisplayErrors = true;
  AddScript("scr_good", "return 1");
  AddScript("scr_bad", "x = 1\ry = )");
  AddScript("scr_later", "x = (");
  // Only one dialog appears, for scr_bad, even though scr_later is also broken. That dialog is
  // abort-only and leaves a fatal stop pending.
  EXPECT_FALSE(CompileScripts());
  ASSERT_EQ(ui_.dialogs.size(), 1u);
  EXPECT_EQ(Visible(ui_.dialogs[0].text),
            Visible("COMPILATION ERROR in Script: scr_bad\r" +
                    CodeError(2, "y = )", 5, "Unexpected symbol in expression.")));
  EXPECT_TRUE(ui_.dialogs[0].abortOnly);
  EXPECT_EQ(g_PendingChange, kPendingFatalStop);
}
