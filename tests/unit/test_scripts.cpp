// Functions and scripts: the argument slots, the value a script gives, its
// own var list, failures inside nested scripts, script_execute, recursion
// without end, the function table, and the variable_* functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang_util.h"

using namespace lang_test;

namespace {

// Both fixtures add nothing to LanguageTest; they only sort the tests into two groups.
class Scripts : public LanguageTest {};
class VariableFunctions : public LanguageTest {};

// One row of a table-driven test: a program and the value EXPECT_VALUE must find when it runs.
struct Case {
  const char* program;
  Expected value;
};

// rfind starting at position 0 can only match at the very start, so this is true only when start
// is a prefix of text; an empty start always matches.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
// The size check comes first so that text.size() - end.size() cannot wrap around when text is
// shorter than end.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A native function that ignores both instances and all arguments and always gives 42;
// FunctionTable registers it with an argument count of 0.
void Return42(CInstance*, CInstance*, int32_t, RValue& result, RValue*) { result = RValue(42.0); }

}  // namespace

// The caller fills argument0 and argument3, and the script reads and writes its own slots.
// Afterwards the caller's slots are as they were, and the slots the script wrote read 0 again.
TEST_F(Scripts, ArgumentsSeenByAScriptAndRestoredAfter) {
  AddScript("s_args",
            "global.a0 = argument0; global.a1 = argument1; global.a2 = argument2; global.a15 = argument15;"
            "global.n1 = argument[1]; argument1 = 'changed'; argument7 = 'changed'");
  CompileAllScripts();
  // Inside the call, argument0 is 1 and argument1 is 'a'. The outer 'outer' comes back once the
  // script returns.
  EXPECT_VALUE("argument0 = 'outer'; argument3 = 7; s_args(1, 'a'); return argument0", Str("outer"));
  const Case after[] = {
      {"return argument3", Real(7)},
      {"return argument1", Real(0)},
      {"return argument7", Real(0)},
      {"return global.a0", Real(1)},
      {"return global.a1", Str("a")},
      {"return global.a2", Real(0)},  // slots past the arguments given are 0
      {"return global.a15", Real(0)},
      {"return global.n1", Str("a")},
  };
  // Each case is a separate run. argument3 still reading 7 shows that the top-level slots persist
  // between runs, while the script's writes to argument1 and argument7 did not survive the call.
  for (const Case& c : after) EXPECT_VALUE(c.program, c.value);
}

TEST_F(Scripts, NestedCallsHaveTheirOwnArguments) {
  // Packs the order of its arguments into decimal digits: (1, 2, 3) gives 123, so a misplaced
  // argument changes a digit.
  AddScript("s_inner", "return argument0 * 100 + argument1 * 10 + argument2");
  AddScript("s_outer", "global.inner = s_inner(9); return argument0 * 100 + argument1 * 10 + argument2");
  AddScript("s_twice", "return s_inner(argument0) + s_inner(argument1, argument0)");
  AddScript("s_keep", "argument0 = 'm'; argument4 = 'n'; s_inner(5); return argument0 + argument4");
  AddScript("s_swap", "return s_inner(argument2, argument1, argument0)");
  AddScript("s_fwd", "return script_execute(s_inner, argument0, argument1, argument2)");
  AddScript("s_mix", "return s_inner(s_inner(argument2), argument[1], s_swap(argument0, 0, 0))");
  CompileAllScripts();
  // s_swap(1, 2, 3) calls s_inner(3, 2, 1), which gives 321.
  EXPECT_VALUE("return s_swap(1, 2, 3)", Real(321));
  EXPECT_VALUE("return s_fwd(1, 2, 3)", Real(123));
  // s_inner(3) is 300, argument[1] is 2, and s_swap(1, 0, 0) is s_inner(0, 0, 1), which is 1. So
  // the result is s_inner(300, 2, 1) = 30021.
  EXPECT_VALUE("return s_mix(1, 2, 3)", Real(300 * 100 + 20 + 1));
  // The call to s_inner(5) must not disturb s_keep's own argument0 or argument4, even though
  // s_inner was given one argument only.
  EXPECT_VALUE("return s_keep()", Str("mn"));
  EXPECT_VALUE("return s_outer(1, 2, 3)", Real(123));
  // s_inner(9) is 900. That s_outer still returned 123 shows the nested call left its caller's
  // slots intact.
  EXPECT_VALUE("return global.inner", Real(900));
  // s_inner(1) is 100 and s_inner(2, 1) is 210.
  EXPECT_VALUE("return s_twice(1, 2)", Real(100 + 210));
  // Both inner calls give 1 and 2, so the outer call is s_inner(1, 2) = 120.
  EXPECT_VALUE("return s_inner(s_inner(0, 0, 1), s_outer(0, 0, 2))", Real(100 + 20));
}

// Without a return, a script's value is the last value its statements produced. exit keeps that
// value, and a top-level break ends the script the same way.
TEST_F(Scripts, TheValueOfAScript) {
  AddScript("s_assign", "a = 'z'");
  AddScript("s_nothing", "");
  AddScript("s_skipped", "if (0) a = 1");
  AddScript("s_call", "s_assign()");
  AddScript("s_exit", "a = 3; exit; a = 4");
  AddScript("s_return", "return 5; a = 1");
  AddScript("s_loop", "for (i = 0; i < 10; i += 1) if (i == 4) return i");
  AddScript("s_break", "a = 6; break; a = 7");
  CompileAllScripts();
  // s_break stops after a = 6, so 6 + 1 gives 7. s_call takes its value from the nested s_assign
  // call statement.
  const Case cases[] = {
      {"v = s_assign(); return v", Str("z")},
      {"v = s_nothing(); return v", Real(0)},
      {"v = s_skipped(); return v", Real(0)},
      {"return s_call()", Str("z")},
      {"return s_exit()", Real(3)},
      {"return s_return()", Real(5)},
      {"return s_loop()", Real(4)},
      {"return s_break() + 1", Real(7)},
      // A call statement leaves the script's value as the run's; a script
      // that does nothing leaves the value as it was.
      {"a = 7; s_nothing()", Real(7)},
      {"a = 7; s_assign()", Str("z")},
      {"s_return(); a = 1; return a", Real(1)},
  };
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
}

// The ids used are 100001 for self and 100002 for other. Directly called: 100001*10 + 100002 -
// 1000000 = 100012. Inside with (other) the two swap: 1000020 + 100001 - 1000000 = 100021.
TEST_F(Scripts, ScriptsRunForTheCallersSelfAndOther) {
  AddScript("s_self", "return id * 10 + other.id - 1000000");
  CompileAllScripts();
  EXPECT_VALUE("return s_self()", Real(100001.0 * 10 + 100002 - 1000000));
  EXPECT_VALUE("with (other) global.r = s_self(); return global.r", Real(100002.0 * 10 + 100001 - 1000000));
}

TEST_F(Scripts, EachCallHasItsOwnVarList) {
  AddScript("s_setlocal", "var i; i = 9; return i");
  AddScript("s_readlocal", "return i");
  AddScript("s_fact", "var n; n = argument0; if (n <= 1) return 1; return n * s_fact(n - 1)");
  CompileAllScripts();
  // The script's own var i = 9 leaves the caller's var i at 5.
  EXPECT_VALUE("var i; i = 5; s_setlocal(); return i", Real(5));
  // A var declaration creates no variable on the self instance.
  EXPECT_FALSE(Var(self_, "i").has_value());
  // The caller's var list is not visible in the script. The error carries the script's prefix and
  // points at column 8, where i starts.
  EXPECT_EQ(Visible(RunError("var i; i = 5; return s_readlocal()")),
            Visible("In script s_readlocal:\r" + LineError("return i", 8, "Unknown variable i")));
  // 10! = 3628800 needs every level to keep its own n across the nested call.
  EXPECT_VALUE("return s_fact(10)", Real(3628800));
}

TEST_F(Scripts, FailuresInsideNestedScripts) {
  AddScript("s_a", "x = 1; s_b(); x = 2");
  AddScript("s_b", "return undefined_b");
  AddScript("s_c", "a = 1\r\nb = undefined_c");
  AddScript("s_d", "return 1 + s_c()");
  CompileAllScripts();
  const std::string inB = LineError("return undefined_b", 8, "Unknown variable undefined_b");
  // The prefixes stack from the outermost script inwards, each ended by a carriage return.
  EXPECT_EQ(Visible(RunError("r = s_a()")), Visible("In script s_a:\rIn script s_b:\r" + inB));
  // x stayed 1, so the failure in s_b ended s_a before x = 2.
  EXPECT_EQ(self_.x, 1);  // the rest of s_a did not run
  EXPECT_EQ(Visible(RunError("y = 1; s_d()")),
            Visible("In script s_d:\rIn script s_c:\r" + CodeError(2, "\nb = undefined_c", 6,
                                                                    "Unknown variable undefined_c")));
  // The outer run ends there as well.
  EXPECT_EQ(Visible(RunError("s_b(); global.after = 1")), Visible("In script s_b:\r" + inB));
  // global.after was never set, which shows the first run stopped at the failing call. Column 15
  // is where after starts.
  EXPECT_EQ(Visible(RunError("return global.after")),
            Visible(LineError("return global.after", 15, "Unknown variable after")));
}

TEST_F(Scripts, ScriptExecute) {
  AddScript("s_sum", "return argument0 + argument1 * 10 + argument14 * 100 + argument15 * 1000");
  AddScript("s_fail", "return undefined_e");
  AddScript("s_gone", "return 1");
  AddScript("s_value", "return 'v'");
  CompileAllScripts();
  // Removes the script at index 2 (s_gone), so index 2 becomes a gap in the table.
  g_Scripts.Delete(2);
  EXPECT_VALUE("return script_execute(s_value)", Str("v"));
  // The first value is the script index and the other 15 become argument0 to argument14. So this
  // is 1 + 2*10 + 15*100, and argument15 is 0.
  EXPECT_VALUE("return script_execute(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)", Real(1 + 20 + 1500));
  // 0.4 rounds to index 0, which is s_sum with only argument0 = 1.
  EXPECT_VALUE("return script_execute(0.4, 1)", Real(1));  // the index is rounded
  // script_execute restores the caller's argument slots just like a direct call does.
  EXPECT_VALUE("argument2 = 'top'; r = script_execute(0, 1, 2); return argument2", Str("top"));
  EXPECT_FALSE(g_Error.errorOccurred);

  // A missing script is reported and the call gives 0; the run goes on.
  for (const char* program : {"r = script_execute(999); return r + 1", "r = script_execute(2); return r + 1",
                              "r = script_execute(-1); return r + 1", "r = script_execute(); return r + 1"}) {
    // The flag is cleared before each program, so every failure is checked on its own.
    g_Error.errorOccurred = false;
    EXPECT_VALUE(program, Real(1));
    EXPECT_TRUE(g_Error.errorOccurred) << program;
    EXPECT_EQ(Visible(g_Error.errorLast.Str()), Visible(CreateEventError("Trying to execute non-existing script.")))
        << program;
  }

  // A failing script is reported with its prefix; the call gives "ERROR"
  // and the run goes on, with its own errors recorded afresh.
  EXPECT_VALUE("r = script_execute(s_fail); return r", Str("ERROR"));
  // The nested failure is recorded as an event error with the script's prefix, instead of ending
  // the run.
  EXPECT_EQ(Visible(g_Error.errorLast.Str()),
            Visible(CreateEventError("In script s_fail:\r" + LineError("return undefined_e", 8,
                                                                        "Unknown variable undefined_e"))));
  // After the failed call the run continues. Its own later error is reported plainly, without the
  // s_fail prefix, at column 36.
  EXPECT_EQ(Visible(RunError("r = script_execute(s_fail); return unset_after")),
            Visible(LineError("r = script_execute(s_fail); return unset_after", 36, "Unknown variable unset_after")));
}

TEST_F(Scripts, ArgumentCountsAreCheckedWhenCompiling) {
  AddScript("s_nothing", "return argument15");
  CompileAllScripts();
  // Sixteen arguments are the most a call may take, and the 16th arrives as argument15.
  EXPECT_VALUE("return s_nothing(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", Real(16));
  EXPECT_VALUE("return s_nothing()", Real(0));
  const char* tooMany = "s_nothing(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17)";
  // Seventeen arguments are refused before anything runs, at column 68.
  EXPECT_EQ(Visible(CompileError(tooMany)),
            Visible(LineError(tooMany, 68, "Wrong number of arguments to function or script.")));
  // Built-in functions have their counts checked too: variable_global_set with one value, and
  // variable_local_exists with none.
  EXPECT_EQ(Visible(CompileError("variable_global_set('a')")),
            Visible(LineError("variable_global_set('a')", 24, "Wrong number of arguments to function or script.")));
  EXPECT_EQ(Visible(CompileError("variable_local_exists()")),
            Visible(LineError("variable_local_exists()", 23, "Wrong number of arguments to function or script.")));
}

// Each script recurses by a different route: a direct return, a call statement, an expression with
// a growing argument, inside with, two scripts calling each other, and an endless loop.
TEST_F(Scripts, RecursionWithoutEndStopsWithAnError) {
  AddScript("s_rec", "return s_rec()");
  AddScript("s_stmt", "s_stmt()");
  AddScript("s_expr", "x = 1 + s_expr(argument0 + 1)");
  AddScript("s_with", "with (self) { s_with() }");
  AddScript("s_ping", "s_pong(1, 2, 3)");
  AddScript("s_pong", "var v; v = argument2; s_ping()");
  AddScript("s_loop", "while (1) { s_loop() }");
  CompileAllScripts();
  for (const char* name : {"s_rec", "s_stmt", "s_expr", "s_with", "s_ping", "s_loop"}) {
    std::string program = std::string("argument0 = 'kept'; ") + name + "(0)";
    std::string error = RunError(program);
    // The error starts with the prefix of the script that the run called first.
    EXPECT_TRUE(StartsWith(error, std::string("In script ") + name + ":\r")) << name;
    EXPECT_TRUE(EndsWith(error, ": Recursion too deep.")) << name;
    // Everything is back in order afterwards.
    EXPECT_VALUE("return argument0", Str("kept"));
    EXPECT_VALUE("x = 3; return x", Real(3));
  }
}

TEST_F(Scripts, RecursionTooDeepNamesOnlyTheOutermostAndInnermostScripts) {
  AddScript("s_top", "s_deep()");
  AddScript("s_deep", "global.n += 1; s_deep()");
  CompileAllScripts();
  EXPECT_VALUE("global.n = 0", Real(0));
  // Each s_deep level adds 1 to global.n before it recurses, so global.n counts the levels that
  // got past their first statement.
  const std::string error = RunError("s_top()");
  const double depth = Value("return global.n").real;
  ASSERT_GT(depth, 100);
  std::vector<std::string> lines;
  // Splits the error into the pieces ended by a carriage return; any text after the last one is
  // not kept.
  for (size_t start = 0, cr; (cr = error.find('\r', start)) != std::string::npos; start = cr + 1)
    lines.push_back(error.substr(start, cr - start));
  // 20 outer levels, the count of those left out, 20 inner levels, then
  // the error itself on the lines that follow.
  ASSERT_GT(lines.size(), 41u) << Visible(error);
  EXPECT_EQ(lines[0], "In script s_top:");
  for (size_t k = 1; k < 41; ++k)
    if (k != 20) {
      EXPECT_EQ(lines[k], "In script s_deep:") << k;
    }
  // s_top, every s_deep that counted, and the one whose first statement
  // found the stack used up.
  const int left = static_cast<int>(depth) + 2 - 40;
  // The line between the 20 outer and the 20 inner levels gives the count that was left out.
  EXPECT_EQ(lines[20], "(\x85 " + std::to_string(left) + " more levels \x85)");
  EXPECT_NE(lines[41].rfind("In script", 0), 0u);
  EXPECT_TRUE(EndsWith(error, ": Recursion too deep."));
  // Errors of another kind keep every script they unwound through.
  AddScript("s_bad", "return s_bad2()");
  AddScript("s_bad2", "return undefined_var");
  CompileAllScripts();
  // An unknown variable two levels down keeps both prefixes, with nothing trimmed.
  EXPECT_TRUE(StartsWith(RunError("s_bad()"), "In script s_bad:\rIn script s_bad2:\r"));
}

TEST_F(Scripts, RecursionWithTallExpressionsAtTheDeepestLevels) {
  // Expressions are walked without looking at the stack: the deepest calls
  // that are let through must still have room for a tall one. A first run
  // finds how deep the calls go; the second evaluates the tall expressions
  // in the last levels only.
  std::string sum = "a", concat = "s", negation = "a";
  // Builds a 1990-term sum, a 1990-term concatenation, and a value behind 1989 minus signs.
  for (int i = 1; i < 1990; ++i) {
    sum += " + a";
    concat += " + s";
    negation = "-" + negation;
  }
  for (const std::string& tall : {sum, concat, negation}) {
    // Starts each kind of expression from a fresh state, so s_tall is defined anew.
    ResetState();
    AddScript("s_tall", "global.n += 1; if (global.n >= global.from) { a = 1; s = ''; b = " + tall +
                            " } return 1 + s_tall()");
    CompileAllScripts();
    // With from set this high, the tall expression is never reached, so this first run only
    // measures how deep the calls go. The assignment's value is the program's value.
    EXPECT_VALUE("global.n = 0; global.from = 1000000000", Real(1000000000));
    EXPECT_TRUE(EndsWith(RunError("s_tall()"), ": Recursion too deep."));
    const double depth = Value("return global.n").real;
    ASSERT_GT(depth, 100);
    // The second run starts evaluating the tall expression only in the last 20 levels, where the
    // least room is left.
    EXPECT_VALUE("global.n = 0; global.from = " + std::to_string(static_cast<int>(depth) - 20), Real(depth - 20));
    EXPECT_TRUE(EndsWith(RunError("s_tall()"), ": Recursion too deep.")) << tall.substr(0, 20);
    // Reaching the same depth shows that the tall expressions neither ended the recursion early
    // nor failed in another way.
    EXPECT_VALUE("return global.n", Real(depth));
  }
}

TEST_F(Scripts, RecursionThroughScriptExecuteIsReportedAndUnwinds) {
  AddScript("s_exec", "r = script_execute(s_exec); return 'back'");
  CompileAllScripts();
  // Each level's script_execute records the error and then gives control back. So the outermost
  // s_exec still reaches return 'back'.
  EXPECT_VALUE("return s_exec()", Str("back"));
  EXPECT_TRUE(g_Error.errorOccurred);
  EXPECT_TRUE(EndsWith(g_Error.errorLast.Str(), ": Recursion too deep.")) << Visible(g_Error.errorLast.Str());
}

TEST_F(Scripts, FunctionTable) {
  // 2 + 62 + 8 gives a 72-character name.
  static const std::string longName = "f_" + std::string(62, 'n') + "_cut_off";  // 72 characters
  // A function-local static, so the function is registered only once however many times the test
  // runs in one process.
  static const bool registered = [] {
    RegisterFunction(longName, Return42, 0);
    return true;
  }();
  ASSERT_TRUE(registered);
  // Only the first 64 characters of the name are kept in the table.
  EXPECT_VALUE("return " + longName.substr(0, 64) + "()", Real(42));
  std::string program = "return " + longName + "()";
  // The full 72-character name is then not found; the message names it in full, at column 8.
  EXPECT_EQ(Visible(CompileError(program)), Visible(LineError(program, 8, "Unknown function or script: " + longName)));

  int32_t index = AddScript("s_found", "return 1");
  AddScript("script_execute", "return 'the script'");
  // AddScript's returned index is offset by kScriptIdBase to form the script's function id.
  EXPECT_EQ(FindFunction("s_found"), std::optional<int32_t>(kScriptIdBase + index));
  std::optional<int32_t> builtin = FindFunction("script_execute");
  ASSERT_TRUE(builtin.has_value());
  EXPECT_LT(*builtin, kScriptIdBase);  // a script cannot hide a built-in function
  // Lookup is case-sensitive.
  EXPECT_EQ(FindFunction("S_found"), std::nullopt);
  // Indices below 0 or past the end of the table give -100.
  EXPECT_EQ(FunctionArgCount(-1), -100);
  EXPECT_EQ(FunctionArgCount(FunctionCount()), -100);
  // script_execute, which took from one up to 16 values above, reports -1.
  EXPECT_EQ(FunctionArgCount(*builtin), -1);
}

TEST_F(VariableFunctions, GlobalVariables) {
  const Case cases[] = {
      {"return variable_global_exists('gx')", Real(0)},
      {"global.gx = 1; return variable_global_exists('gx')", Real(1)},
      {"variable_global_set('g1', 5); return global.g1", Real(5)},
      {"variable_global_array_set('g2', 3, 'c'); return global.g2[3]", Str("c")},
      {"variable_global_array2_set('g3', 1, 2, 7); return global.g3[1, 2]", Real(7)},
      {"variable_global_array_set('g6', 2.5, 'r'); return global.g6[2]", Str("r")},  // indices are rounded
      {"global.g4[2] = 'q'; return variable_global_array_get('g4', 2)", Str("q")},
      {"return variable_global_array2_get('g4', 0, 2)", Str("q")},
      {"return variable_global_get('g1')", Real(5)},
      {"return variable_global_get('missing')", Real(0)},
      {"return variable_global_array_get('g4', 5)", Real(0)},
      {"return variable_global_array_get('g4', -1)", Real(0)},  // a negative index finds nothing
      {"variable_global_set('score', 3); return global.score", Real(3)},  // the global list, not the built-in
  };
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
  // g_Score stays 0, so variable_global_set('score') wrote the global list and not the built-in.
  EXPECT_EQ(g_Score, 0);
  EXPECT_FALSE(g_Error.errorOccurred);
}

TEST_F(VariableFunctions, LocalVariablesAreTheSelfInstances) {
  const Case cases[] = {
      {"return variable_local_exists('x')", Real(1)},  // a built-in always exists
      {"return variable_local_exists('lv')", Real(0)},
      {"lv = 1; return variable_local_exists('lv')", Real(1)},
      {"var vv; vv = 1; return variable_local_exists('vv')", Real(0)},  // not the var list
      {"variable_local_set('l1', 5); return l1", Real(5)},
      {"variable_local_array_set('l2', 1, 6); return l2[1]", Real(6)},
      {"variable_local_array2_set('l3', 2, 1, 8); return l3[2, 1]", Real(8)},
      {"return variable_local_get('l1') + variable_local_array_get('l2', 1) + variable_local_array2_get('l3', 2, 1)",
       Real(19)},
      {"return variable_local_get('nothing_here')", Real(0)},
      {"variable_local_set('x', 12); return x", Real(12)},
      {"variable_local_set('id', 5); return id", Real(100001)},  // refused silently
      {"return variable_local_get('id')", Real(100001)},
      {"argument0 = 'z'; return variable_local_array_get('argument', 20)", Str("z")},
      {"with (other) variable_local_set('lo', 1); return other.lo", Real(1)},
  };
  // All these functions act on the self instance, and with (other) changes which instance that is.
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
  EXPECT_FALSE(g_Error.errorOccurred);
}

TEST_F(VariableFunctions, UninitializedIsZeroMakesEveryGlobalExist) {
  // With this setting, a name that was never set counts as existing, both globally and locally.
  g_Settings.UninitializedIsZero = true;
  EXPECT_VALUE("return variable_global_exists('never_set')", Real(1));
  EXPECT_VALUE("return variable_local_exists('never_set')", Real(1));
}

TEST_F(VariableFunctions, IndexOf32000OrMoreIsReportedAndDoesNothing) {
  const char* programs[] = {
      "variable_global_array_set('g5', 32000, 1); return variable_global_exists('g5')",
      "variable_global_array2_set('g5', 1, 32000, 1); return variable_global_exists('g5')",
      "variable_global_array2_set('g5', 32000, 0, 1); return variable_global_exists('g5')",
      "variable_local_array_set('l5', 31999.5, 1); return variable_local_exists('l5')",
      "return variable_global_array_get('g5', 32000)",
      "return variable_local_array2_get('l5', 0, 40000)",
  };
  // 31999.5 rounds to 32000, so it is refused too. Each call reports the error and gives 0, and
  // nothing is created.
  for (const char* program : programs) {
    // Clearing the flag first makes each program's report its own.
    g_Error.errorOccurred = false;
    EXPECT_VALUE(program, Real(0));
    EXPECT_TRUE(g_Error.errorOccurred) << program;
    EXPECT_EQ(Visible(g_Error.errorLast.Str()), Visible(CreateEventError("Array index >= 32000"))) << program;
  }
}
