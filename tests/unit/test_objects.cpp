// Objects, events and actions: preparing actions, performing them and
// answering questions, the event lists, and the library initialisation
// code.
#include <gtest/gtest.h>

#include "code/Variable_BuiltIn.h"
#include "lang_util.h"
#include "resources/Object_Main.h"
#include "resources/Resource_Records.h"
#include "resources/TimeLine_Main.h"
#include "runner/Support_Stream.h"

namespace {

using namespace lang_test;

// A built-in function that remembers how it was called.
struct ProbeCall {
  // The argument count passed to the handler; -1 means it was never called.
  int32_t argc = -1;
  // Eight argument slots copied from the call, whatever argc was.
  std::vector<RValue> args;
  // The global relative flag as it stood during the call.
  bool relative = false;
};
ProbeCall g_Probe;
// What the probe returns, so a test can make a question action answer either way.
double g_ProbeResult = 0;

// It copies eight slots from args whatever argc says, so tests can check slots past the count.
void F_Probe(CInstance*, CInstance*, int32_t argc, RValue& result, RValue* args) {
  g_Probe.argc = argc;
  g_Probe.args.assign(args, args + 8);
  g_Probe.relative = g_ArgumentRelative;
  SetReal(result, g_ProbeResult);
}

class ObjectTest : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    // The function table lasts across tests, so the probe is registered only once per process.
    static bool registered = false;
    if (!registered) RegisterFunction("test_probe", F_Probe, kAnyArgumentCount);
    registered = true;
    g_Probe = ProbeCall{};
    g_ProbeResult = 0;
    g_Objects.Clear();
    g_TimeLines.Clear();
    g_LibraryInitCode.clear();
    g_ArgumentRelative = false;
    // With errors displayed, reports land in ui_.dialogs, where the tests read them.
    g_Settings.DisplayErrors = true;  // the dialogs show what was reported
  }
  // Clearing here keeps the objects, time lines and init texts of one test out of the next.
  void TearDown() override {
    g_Objects.Clear();
    g_TimeLines.Clear();
    g_LibraryInitCode.clear();
    LanguageTest::TearDown();
  }

  // The argument count follows the number of texts. Kinds are passed through unchecked, so a test
  // can give any kind.
  static records::ActionData FunctionAction(std::vector<std::string> texts, std::vector<int32_t> kinds) {
    records::ActionData a;
    a.executionType = EXECUTE_FUNCTION;
    a.functionName = "test_probe";
    a.argumentCount = static_cast<int32_t>(texts.size());
    a.argumentKinds = std::move(kinds);
    a.argumentTexts = std::move(texts);
    return a;
  }
  // A code action carries its code as a single argument of kind 1.
  static records::ActionData CodeAction(std::string code) {
    records::ActionData a;
    a.kind = ACTION_CODE;
    a.executionType = EXECUTE_CODE;
    a.argumentCount = 1;
    a.argumentKinds = {1};
    a.argumentTexts = {std::move(code)};
    return a;
  }
  // A prepared action.
  std::unique_ptr<CAction> Prepared(const records::ActionData& data) {
    auto action = std::make_unique<CAction>(data);
    // When Prepare fails, the message shows the last dialog, which holds the compile error.
    EXPECT_TRUE(action->Prepare()) << Visible(ui_.dialogs.empty() ? "" : ui_.dialogs.back().text);
    return action;
  }
  // Compiles `return name;` and runs it with the instance as both self and other. Only the real
  // part of the result is returned.
  double VarOf(CInstance& instance, const char* name) {
    RValue v;
    CCode code(std::string("return ") + name + ";", false);
    EXPECT_TRUE(code.Compile());
    EXPECT_TRUE(Execute(&instance, &instance, code, v));
    return v.real;
  }
};

// After Prepare, each argument that can be fixed becomes kind -1 with its value in argumentValues.
// Only the non-constant `x` keeps kind 0 and compiled code, and every text is emptied.
TEST_F(ObjectTest, ArgumentsArePreparedByKind) {
  // kind 2 without quotes is a string, with quotes an expression; kinds 1
  // and 15 are strings; others are expressions, folded when constant.
  auto action = Prepared(FunctionAction({"hello", "'hello'", "", "2+3", "x", "text", "1", "7"},
                                        {2, 2, 2, 0, 0, 15, 1, 0}));
  std::vector<int32_t> kinds(action->argumentKinds.begin(), action->argumentKinds.end());
  EXPECT_EQ(kinds, (std::vector<int32_t>{-1, -1, -1, -1, 0, -1, -1, -1}));
  EXPECT_TRUE(Matches(action->argumentValues[0], Str("hello")));
  EXPECT_TRUE(Matches(action->argumentValues[1], Str("hello")));
  EXPECT_TRUE(Matches(action->argumentValues[2], Str("")));
  EXPECT_TRUE(Matches(action->argumentValues[3], Real(5)));
  EXPECT_EQ(action->argumentCodes[3], nullptr);
  EXPECT_NE(action->argumentCodes[4], nullptr);
  // Kind 1 keeps "1" as a string, not as a number.
  EXPECT_TRUE(Matches(action->argumentValues[6], Str("1")));
  for (const std::string& text : action->argumentTexts) EXPECT_TRUE(text.empty());

  // All eight reach the handler, the expression evaluated for self.
  Run("x = 12;");
  // Argument 4 is evaluated at perform time for self, where x is 12. The folded 7 is passed as it
  // is.
  action->Perform(&self_, &other_);
  ASSERT_EQ(g_Probe.argc, 8);
  EXPECT_TRUE(Matches(g_Probe.args[4], Real(12)));
  EXPECT_TRUE(Matches(g_Probe.args[7], Real(7)));
}

// With relative set, a variable action adds to the variable: x was 4, so 4 + 3 gives 7. It ends as
// a normal action with no arguments, because its work has become code.
TEST_F(ObjectTest, VariableAndCodeActionsBecomeCode) {
  records::ActionData variable;
  variable.kind = ACTION_VARIABLE;
  variable.executionType = EXECUTE_CODE;
  variable.mayBeRelative = true;
  variable.relative = true;
  variable.argumentCount = 2;
  variable.argumentKinds = {1, 1};
  variable.argumentTexts = {"x", "3"};
  auto add = Prepared(variable);
  EXPECT_EQ(add->kind, ACTION_NORMAL);
  EXPECT_EQ(add->argumentCount, 0);
  Run("x = 4;");
  add->Perform(&self_, &other_);
  EXPECT_EQ(VarOf(self_, "x"), 7);

  // Without relative the value is assigned, so x becomes 3.
  variable.relative = false;
  Prepared(variable)->Perform(&self_, &other_);
  EXPECT_EQ(VarOf(self_, "x"), 3);

  // x is now 3, so y is 6. The other.x read only has to run without an error.
  Prepared(CodeAction("y = x * 2; z = other.x;"))->Perform(&self_, &other_);
  EXPECT_EQ(VarOf(self_, "y"), 6);
}

// The section is written field by field in the order ReadObjectSection reads it. The second code
// action has a syntax error, and the dialog counts actions from 1 and offers only abort.
TEST_F(ObjectTest, CompileErrorsAreFatalAndNameTheAction) {
  g_Objects.Resize(2);
  records::ObjectData data;
  data.events[EV_STEP].push_back({0, {CodeAction("a = 1;"), CodeAction("b = ;")}});
  CStream s;
  WriteInt(s, 400);
  WriteInt(s, 1);
  WriteBool(s, true);
  WriteString(s, "obj_broken");
  records::WriteObject(s, data);
  s.Seek(0);
  ASSERT_TRUE(ReadObjectSection(s));
  EXPECT_FALSE(CompileObjects());
  ASSERT_EQ(ui_.dialogs.size(), 1u);
  const std::string& text = ui_.dialogs[0].text;
  EXPECT_TRUE(ui_.dialogs[0].abortOnly);
  EXPECT_EQ(text.rfind("FATAL ERROR in\r\naction number 2\r\nof  Step Event\r\nfor object obj_broken:\r\n\r\n"
                       "COMPILATION ERROR in code action\rError in code at line 1:",
                       0),
            0u)
      << Visible(text);

  ui_.dialogs.clear();
  g_Error = CErrorState{};  // the fatal error ended the game; start again
  // The second argument, "(2", is reported as argument 1, so arguments are counted from 0 here
  // while actions are counted from 1.
  auto bad = std::make_unique<CAction>(FunctionAction({"1", "(2"}, {0, 0}));
  EXPECT_FALSE(bad->Prepare());
  ASSERT_EQ(ui_.dialogs.size(), 1u);
  EXPECT_NE(ui_.dialogs[0].text.find("COMPILATION ERROR in argument 1\rError in expression:(2"), std::string::npos)
      << Visible(ui_.dialogs[0].text);
}

// A result of 0.5 or more answers true and 0.49 answers false; isNot flips the answer.
TEST_F(ObjectTest, QuestionsAnswerFromTheResult) {
  struct Case {
    double result;
    bool isNot;
    bool answer;
  };
  for (Case c : {Case{0.5, false, true}, Case{0.5, true, false}, Case{0.49, false, false}, Case{0.49, true, true}}) {
    records::ActionData data = FunctionAction({}, {});
    data.isQuestion = true;
    data.isNot = c.isNot;
    g_ProbeResult = c.result;
    EXPECT_EQ(Prepared(data)->Answer(&self_, &other_), c.answer) << c.result << " not " << c.isNot;
  }
  // An action with neither a function nor code answers false, even with isNot set.
  records::ActionData nothing;
  nothing.isQuestion = true;
  nothing.isNot = true;
  EXPECT_FALSE(Prepared(nothing)->Answer(&self_, &other_));

  // A code action answers from the value it returns.
  records::ActionData code = CodeAction("return 1;");
  code.isQuestion = true;
  EXPECT_TRUE(Prepared(code)->Answer(&self_, &other_));
}

// A function action leaves the global flag set after it returns. Without mayBeRelative the flag is
// false.
TEST_F(ObjectTest, TheRelativeFlagStaysAfterFunctionsAndIsRestoredAfterCode) {
  records::ActionData data = FunctionAction({}, {});
  data.mayBeRelative = true;
  data.relative = true;
  Prepared(data)->Perform(&self_, &other_);
  EXPECT_TRUE(g_Probe.relative);
  EXPECT_TRUE(g_ArgumentRelative);

  // Without the relative choice the flag is false, whatever is stored.
  data.mayBeRelative = false;
  Prepared(data)->Perform(&self_, &other_);
  EXPECT_FALSE(g_Probe.relative);

  // A code action with arguments sees them and its flag, and puts both back.
  records::ActionData code;
  code.executionType = EXECUTE_CODE;
  code.codeText = "seen = argument0 + argument1 * 10 + argument_relative * 100;";
  code.mayBeRelative = true;
  code.relative = true;
  code.argumentCount = 2;
  code.argumentKinds = {0, 0};
  code.argumentTexts = {"1", "2"};
  g_ArgumentRelative = false;
  SetArgument(0, RValue::Real(-1));
  Prepared(code)->Perform(&self_, &other_);
  // argument0 is 1, argument1 is 2 and argument_relative is 1, so 1 + 2*10 + 1*100 gives 121.
  EXPECT_EQ(VarOf(self_, "seen"), 121);
  // After the code action, the flag and argument slot 0 hold what they held before it ran.
  EXPECT_FALSE(g_ArgumentRelative);
  EXPECT_TRUE(Matches(g_ArgumentSlots[0], Real(-1)));
}

// An unknown name still lets Prepare succeed. It posts a message at load and shows a dialog when
// the action is performed.
TEST_F(ObjectTest, UnknownFunctionsAreReportedOnLoadAndWhenPerformed) {
  records::ActionData data = FunctionAction({}, {});
  data.functionName = "no_such_function";
  auto action = Prepared(data);
  EXPECT_EQ(ui_.messages, (std::vector<std::string>{"Failed to locate action function no_such_function"}));
  action->Perform(&self_, &other_);
  ASSERT_EQ(ui_.dialogs.size(), 1u);
  EXPECT_NE(ui_.dialogs[0].text.find("no_such_function is not a built-in function"), std::string::npos);

  // A script is found but cannot be called as a function action.
  AddScript("scr_thing", "return 1;");
  CompileAllScripts();
  data.functionName = "scr_thing";
  ui_.messages.clear();
  action = Prepared(data);
  EXPECT_TRUE(ui_.messages.empty());
  // Prepare resolves the script name to kScriptIdBase without a message. Performing it still
  // reports a second dialog and never reaches the probe.
  EXPECT_EQ(action->function, kScriptIdBase);
  action->Perform(&self_, &other_);
  EXPECT_EQ(ui_.dialogs.size(), 2u);
  EXPECT_EQ(g_Probe.argc, -1);
}

// Events of a type are kept in a dense list indexed by number, so defining number 5 makes six
// slots with 0 to 4 empty. Asking past the list returns null, as does type 11. A child has events
// of a type when its parent defines them.
TEST_F(ObjectTest, EventListsAreDenseAndInherited) {
  int32_t parent = NewObject();
  int32_t child = NewObject();
  int32_t other = NewObject();
  EXPECT_EQ(g_Objects.Name(child), "__newobject1");
  g_Objects.Get(child)->parent = parent;
  g_Objects.Get(parent)->Event(EV_OTHER, 5)->AddCodeAction("a = 1;");

  const CObject& p = *g_Objects.Get(parent);
  EXPECT_EQ(p.EventCount(EV_OTHER), 6);
  EXPECT_NE(p.DefinedEvent(EV_OTHER, 5), nullptr);
  EXPECT_EQ(p.DefinedEvent(EV_OTHER, 4), nullptr);
  EXPECT_EQ(p.DefinedEvent(EV_OTHER, 6), nullptr);
  EXPECT_EQ(g_Objects.Get(child)->Event(11, 0), nullptr);
  EXPECT_TRUE(g_Objects.Get(child)->HasEventsOfType(EV_OTHER));
  EXPECT_FALSE(g_Objects.Get(child)->HasEventsOfType(EV_STEP));
  EXPECT_FALSE(g_Objects.Get(other)->HasEventsOfType(EV_OTHER));

  EXPECT_TRUE(g_Objects.Get(child)->IsDescendantOf(parent));
  EXPECT_FALSE(g_Objects.Get(parent)->IsDescendantOf(child));
  // An object is not its own descendant.
  EXPECT_FALSE(g_Objects.Get(child)->IsDescendantOf(child));
  // A parent cycle in damaged data ends the walk instead of hanging it.
  g_Objects.Get(parent)->parent = child;
  // With the two objects pointing at each other, parent reaches child in one step. For other, the
  // walk has to stop on the cycle and answer false.
  EXPECT_TRUE(g_Objects.Get(parent)->IsDescendantOf(child));
  EXPECT_FALSE(g_Objects.Get(parent)->IsDescendantOf(other));
  EXPECT_FALSE(g_Objects.Get(other)->HasEventsOfType(EV_STEP));
  EXPECT_FALSE(g_Objects.Get(parent)->HasEventsOfType(EV_STEP));
}

// Two entries with number 200 merge into one event with two actions, and the list grows to 201
// slots. The section gives a count of 2, with slot 0 marked absent and slot 1 present.
TEST_F(ObjectTest, TheSectionKeepsStoredEventsAndRefusesAbsurdNumbers) {
  records::ObjectData data;
  data.events[EV_KEYBOARD].push_back({200, {CodeAction("k = 1;")}});
  data.events[EV_KEYBOARD].push_back({200, {CodeAction("k = 2;")}});  // appended to the same event
  data.events.resize(12);  // a type beyond the object's is read and dropped
  data.events[11].push_back({0, {CodeAction("lost = 1;")}});
  auto section = [](const records::ObjectData& object) {
    CStream s;
    WriteInt(s, 400);
    WriteInt(s, 2);
    WriteBool(s, false);
    WriteBool(s, true);
    WriteString(s, "obj_keys");
    records::WriteObject(s, object);
    s.Seek(0);
    return s;
  };
  CStream s = section(data);
  ASSERT_TRUE(ReadObjectSection(s));
  EXPECT_FALSE(g_Objects.Exists(0));
  ASSERT_TRUE(g_Objects.Exists(1));
  EXPECT_EQ(g_Objects.Find("obj_keys"), 1);
  EXPECT_EQ(g_Objects.Get(1)->EventCount(EV_KEYBOARD), 201);
  EXPECT_EQ(g_Objects.Get(1)->DefinedEvent(EV_KEYBOARD, 200)->Count(), 2);

  // An event number of kMaxEventNumber makes the whole section fail to read.
  data.events[EV_KEYBOARD][0].number = kMaxEventNumber;
  CStream bad = section(data);
  EXPECT_FALSE(ReadObjectSection(bad));
}

// Each text is compiled and run in order. The empty one produces no dialog, and the broken one is
// reported without stopping the texts after it, so lib_c still becomes 2.
TEST_F(ObjectTest, LibraryInitialisationCodeRunsEachTextAndReportsBrokenOnes) {
  g_LibraryInitCode = {"global.lib_a = 1;", "", "global.lib_b = ;", "global.lib_c = global.lib_a + 1;"};
  RunLibraryInitCode();
  EXPECT_EQ(Value("return global.lib_c;").real, 2);
  ASSERT_EQ(ui_.dialogs.size(), 1u);
  EXPECT_EQ(ui_.dialogs[0].text.rfind("COMPILATION ERROR in library initialization code\rError in code at line 1:", 0),
            0u)
      << Visible(ui_.dialogs[0].text);
}

}  // namespace
