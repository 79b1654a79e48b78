// The parser and the code tree, with every syntax error at its place; and
// the constants: built-in ones, the game's own, resource names, folding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang_util.h"

using namespace lang_test;

namespace {

// Both fixtures add nothing to LanguageTest; the two names only group the parser cases apart from
// the constant cases in the test report.
class Parser : public LanguageTest {};
class Constants : public LanguageTest {};

// A program with `n` nested pairs of parentheses around 1.
std::string Nested(size_t n) { return "x = " + std::string(n, '(') + "1" + std::string(n, ')'); }

}  // namespace

// An empty program compiles to a root of kind NK_EMPTY_PROGRAM rather than to an empty block.
// Empty expression text becomes the constant real 0, so an empty expression still yields a value.
TEST_F(Parser, EmptyTexts) {
  CCode program("", false);
  ASSERT_TRUE(program.Compile());
  EXPECT_EQ(program.codeKind, CODE_PROGRAM);
  EXPECT_EQ(program.root.kind, NK_EMPTY_PROGRAM);

  CCode expression("", true);
  ASSERT_TRUE(expression.Compile());
  EXPECT_EQ(expression.codeKind, CODE_CONSTANT);
  EXPECT_TRUE(Matches(expression.constValue, Real(0)));
}

// Expression code parses one expression and stops there. The trailing 4 in "3 4" is neither
// compiled nor reported, whereas leftover text in program code fails with "Program ends before end
// of the code."
TEST_F(Parser, ExpressionCodeIgnoresWhatFollowsTheExpression) {
  CCode code("3 4", true);
  ASSERT_TRUE(code.Compile());
  EXPECT_EQ(code.codeKind, CODE_CONSTANT);
  EXPECT_TRUE(Matches(code.constValue, Real(3)));
}

// Folding turns (2 + 3) * 4 into the constant 20 during Compile, so Execute needs neither instance
// and succeeds with both pointers null.
TEST_F(Parser, ConstantExpressionRunsWithoutInstances) {
  CCode code("(2 + 3) * 4", true);
  ASSERT_TRUE(code.Compile());
  EXPECT_EQ(code.codeKind, CODE_CONSTANT);
  RValue result;
  EXPECT_TRUE(Execute(nullptr, nullptr, code, result));
  EXPECT_TRUE(Matches(result, Real(20)));
}

// Reading the variable x keeps the code from folding, so it stays CODE_EXPRESSION and needs an
// instance: with self_ holding x = 4 it gives 8.
TEST_F(Parser, ExpressionThatReadsAVariableStaysAnExpression) {
  self_.x = 4;
  CCode code("x * 2", true);
  ASSERT_TRUE(code.Compile());
  EXPECT_EQ(code.codeKind, CODE_EXPRESSION);
  RValue result;
  EXPECT_TRUE(Execute(&self_, &self_, code, result));
  EXPECT_TRUE(Matches(result, Real(8)));
  // Without instances the run fails, and the message uses the expression format, pointing at
  // column 1 of the text "x * 2".
  EXPECT_FALSE(Execute(nullptr, nullptr, code, result));
  EXPECT_EQ(Visible(ErrorMessage()),
            Visible(ExpressionError("x * 2", 1, "Internal Error: Executing code for nil instance.")));
}

TEST_F(Parser, CompileOnceExecuteOnlyCompiled) {
  CCode code("a = 1\rb = 2", false);
  RValue result;
  EXPECT_FALSE(Execute(&self_, &self_, code, result));
  EXPECT_EQ(Visible(ErrorMessage()), Visible(CodeError(1, "a = 1", 1, "Internal Error: Executing non-compiled code.")));
  ASSERT_TRUE(code.Compile());
  EXPECT_FALSE(code.Compile());
  EXPECT_EQ(Visible(ErrorMessage()), Visible(CodeError(1, "a = 1", 1, "Internal Error: Recompiling compiled code.")));
  EXPECT_TRUE(code.compiled);
  // A compiled program returns the value of its last statement, here b = 2.
  EXPECT_TRUE(Execute(&self_, &self_, code, result));
  EXPECT_TRUE(Matches(result, Real(2)));
  // A null second instance is enough to fail the run with the nil-instance error.
  EXPECT_FALSE(Execute(&self_, nullptr, code, result));
  EXPECT_EQ(Visible(ErrorMessage()), Visible(CodeError(1, "a = 1", 1, "Internal Error: Executing code for nil instance.")));
}

TEST_F(Parser, LooseSyntaxThatCompiles) {
  struct Case {
    const char* program;
    Expected value;
  };
  // Each row pairs a program with the value it returns. Together they show that separators, then,
  // do, parentheses around conditions and commas in var lists may all be left out. The for row
  // sums 0 + 1 + 2 = 3, and three passes of n += 2 in the repeat row give 6.
  const Case cases[] = {
      {"x = 1; { y = 2 } return y", Real(2)},
      {"if 1 y = 1 else y = 2 return y", Real(1)},  // no "then", no parentheses
      {"if 0 then y = 1; else y = 2; return y", Real(2)},
      {"if (0) y = 1;;; else y = 2 return y", Real(2)},
      {"s = 0; for (i = 0 i < 3 i += 1) s += i return s", Real(3)},  // the semicolons are optional
      {"n = 0 while n < 3 do n += 1 return n", Real(3)},
      {"n = 0 do n += 1 until n >= 3 return n", Real(3)},
      {"with self do y = 4 return y", Real(4)},
      {"n = 0 repeat 3 n += 2 return n", Real(6)},
      {"begin x := 2 end", Real(2)},
      {"x := 2; return x = 2", Real(1)},  // "=" compares inside expressions
      {"var a b, c; b = 2; self.b = 3; return b", Real(2)},  // names with and without commas
      {"return variable_global_get('a',)", Real(0)},  // f(a,) passes one argument
      {"return variable_global_get ( 'a' )", Real(0)},
      {"a[] = 5; return a", Real(5)},  // [] adds no index
      {"a[1,] = 5; return a[1]", Real(5)},
      {"x = 1; return - - x", Real(1)},
      {"return 1 - - 1", Real(2)},
  };
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
}

// A program root is a block even for a single statement; x |= 4 becomes one NK_ASSIGN node, whose
// id is checked to be 114.
TEST_F(Parser, TreeShapes) {
  {
    CCode code("x |= 4", false);
    ASSERT_TRUE(code.Compile());
    ASSERT_EQ(code.root.kind, NK_BLOCK);
    ASSERT_EQ(code.root.count(), 1);
    EXPECT_EQ(code.root.children[0].kind, NK_ASSIGN);
    EXPECT_EQ(code.root.children[0].id, 114);
  }
  {
    // One statement: the else belongs to the if across the semicolon.
    CCode code("if (a) b = 1; else b = 2", false);
    ASSERT_TRUE(code.Compile());
    ASSERT_EQ(code.root.count(), 1);
    EXPECT_EQ(code.root.children[0].kind, NK_IF);
    // The one if node has three children, which shows that the else branch is attached to it
    // rather than starting a second statement.
    EXPECT_EQ(code.root.children[0].count(), 3);
  }
  {
    // A program wrapped in braces still has a block root with exactly one child; the kind of that
    // child is not checked.
    CCode code("{ x = 1 }", false);
    ASSERT_TRUE(code.Compile());
    EXPECT_EQ(code.root.kind, NK_BLOCK);
    EXPECT_EQ(code.root.count(), 1);
  }
}

TEST_F(Parser, Precedence) {
  struct Case {
    const char* program;
    Expected value;
  };
  // Rows that differ from C grouping show the levels. In 2 | 1 & 0 both operators share a level,
  // so (2 | 1) & 0 = 3 & 0 = 0. In 1 + 2 << 3 the sum comes first, 3 << 3 = 24. 2 == 2 == 2 is (1)
  // == 2, which gives 0. 6 & 3 << 1 is 6 & 6 = 6.
  const Case cases[] = {
      {"return 0 && 0 == 0", Real(0)},   // a && (b == c)
      {"return 2 | 1 & 0", Real(0)},     // (a | b) & c: one level
      {"return 1 + 2 << 3", Real(24)},   // (1 + 2) << 3
      {"return 2 == 2 == 2", Real(0)},   // (a == b) == c
      {"return 7 - 2 - 1", Real(4)},
      {"return 64 / 4 / 2", Real(8)},
      {"return 2 * 3 mod 4", Real(2)},
      {"return 1 + 2 * 3", Real(7)},
      {"return !0 + 1", Real(2)},        // the operand of "!" is a postfix expression
      {"return 1 < 2 + 1", Real(1)},
      {"return 1 || 0 && 0", Real(0)},   // one level, left to right
      {"return 6 & 3 << 1", Real(6)},    // shifts bind tighter than "&"
      // Folded and unfolded alike.
      {"a = 0; b = 0; c = 0; return a && b == c", Real(0)},
      {"a = 1; b = 2; c = 3; return a + b << c", Real(24)},
  };
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
}

TEST_F(Parser, UnaryMinusTakesTheWholeDottedName) {
  // -o.v is -(o.v); (-o).v would name object -100002.
  other_.variables.SetValue(VariableId("v"), 0, RValue(5.0));
  // RoomOf places both instances in the room, so other_ can be reached both through the other
  // constant and through its id 100002; both reads give -5.
  RoomOf({&self_, &other_}, 2);
  EXPECT_VALUE("o = other; return -o.v", Real(-5));
  EXPECT_VALUE("o = 100002; return -o.v", Real(-5));
}

// Three instances are linked by ids: self_.link holds 100002, that instance's link2 holds 100003,
// which is the id given to third, and third's val is 42.
TEST_F(Parser, DotChainsNestTheirOwners) {
  CInstance third(100003, 2, 0, 0);
  RoomOf({&self_, &other_, &third}, 3);
  self_.variables.SetValue(VariableId("link"), 0, RValue(100002.0));
  other_.variables.SetValue(VariableId("link2"), 0, RValue(100003.0));
  third.variables.SetValue(VariableId("val"), 0, RValue(42.0));
  EXPECT_VALUE("return link.link2.val", Real(42));
  // Assigning through the same chain resolves each owner before writing, so 7 lands in third's
  // val, and the program's value is the assigned 7.
  EXPECT_VALUE("link.link2.val = 7", Real(7));
  ASSERT_TRUE(Var(third, "val").has_value());
  EXPECT_TRUE(Matches(*Var(third, "val"), Real(7)));
}

TEST_F(Parser, SyntaxErrors) {
  struct Case {
    const char* program;
    int column;
    const char* message;
  };
  // Columns count from 1 and mark where the parser stopped, e.g. 11 for the y after the closed
  // block in the first row. Wrong argument counts are reported at the closing parenthesis: column
  // 29 in the variable_global_get(1, 2) row, and column 61, the ')' after the seventeenth
  // argument, in the long script_execute row.
  const Case cases[] = {
      {"{ x = 1 } y = 2", 11, "Program ends before end of the code."},
      {"{ x = 1 };", 10, "Program ends before end of the code."},
      {"{ x = 1", 7, "Symbol } expected."},  // at the end, clamped to the text
      {"x = 1; { y = 2", 14, "Symbol } expected."},
      {"do x = 1 y = 2", 10, "Keyword until expected."},
      {"for i = 0", 5, "Symbol ( expected."},
      {"for (i = 0; i < 3; i += 1 x = 1", 27, "Symbol ) expected."},
      {"x = (1 + 2 y", 12, "Symbol ) expected."},
      {"x = script_execute(", 19, "Symbol ) expected."},  // the end where an argument would start
      {"x = script_execute(1,", 21, "Symbol ) expected."},
      {"x = script_execute(1", 20, "Symbol , or ) expected."},  // the end after an argument
      {"switch (1) case 1:", 12, "Symbol { expected."},
      {"switch (1) { case 1: x = 1", 26, "Symbol } expected."},
      {"switch (1) { case 1 x = 1 }", 21, "Symbol : expected."},
      {"switch (1) { default x = 1 }", 22, "Symbol : expected."},
      {"var a, x", 8, "Cannot redeclare a builtin variable."},
      {"var argument3", 5, "Cannot redeclare a builtin variable."},
      {"if (1)", 6, "Unexpected end of code reached."},
      {"x = 1; while (1)", 16, "Unexpected end of code reached."},
      {"5 = x", 3, "Variable name expected."},
      {"x = a.pi", 7, "Variable name expected."},
      {"x = a.5", 7, "Variable name expected."},  // not a dot: a, then the statement .5
      {"x = a.(b)", 7, "Variable name expected."},
      {"x = a.script_execute(1)", 7, "Variable name expected."},
      {"a.5 = 1", 2, "Assignment operator expected."},
      {"x 1", 3, "Assignment operator expected."},
      {"x == 1", 3, "Assignment operator expected."},
      {"x + 1 = 2", 3, "Assignment operator expected."},
      {"x = )", 5, "Unexpected symbol in expression."},
      {"x = 1 +", 7, "Unexpected symbol in expression."},
      {"x = ;", 5, "Unexpected symbol in expression."},
      {"x = script_execute(1 2)", 22, "Symbol , or ) expected."},
      {"x = variable_global_get(1, 2)", 29, "Wrong number of arguments to function or script."},
      {"x = variable_global_get()", 25, "Wrong number of arguments to function or script."},
      {"x = script_execute(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)", 61,
       "Wrong number of arguments to function or script."},
      {"a[1 2] = 0", 5, "Symbol , or ] expected."},
      {"x = a[", 6, "Symbol ] expected."},
      {"x = a[1,", 8, "Symbol ] expected."},
      {"x = a[1", 7, "Symbol , or ] expected."},
      {"a[1,2,3] = 0", 10, "Only 1- and 2-dimensional arrays are supported."},
      {"x = foo(1)", 5, "Unknown function or script: foo"},
      {"x = foo (1)", 5, "Unknown function or script: foo"},
      {"x = pi(1)", 5, "Unknown function or script: pi"},
      {"x = 'abc'.y", 5, "Left hand side must be a real value."},
      {"'abc'.y = 1", 1, "Left hand side must be a real value."},
  };
  // CompileError and LineError are compared through Visible, and each mismatch also prints the
  // failing program.
  for (const Case& c : cases)
    EXPECT_EQ(Visible(CompileError(c.program)), Visible(LineError(c.program, c.column, c.message))) << c.program;
}

// Sixteen arguments are accepted while seventeen fail in the table above, and an empty argument
// list also compiles; both calls return 0.
TEST_F(Parser, AnyNumberOfArgumentsUpToSixteen) {
  EXPECT_VALUE("return script_execute(-1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)", Real(0));
  EXPECT_VALUE("return script_execute()", Real(0));
}

// Expression code reports through ExpressionError. Folding happens during Compile, so 1 / 0 fails
// there at column 5, its zero operand, and a character the parser doesn't know fails with
// "Unexpected symbol."
TEST_F(Parser, ErrorsInExpressionCode) {
  struct Case {
    const char* text;
    int column;
    const char* message;
  };
  const Case cases[] = {
      {"1 + ", 4, "Unexpected symbol in expression."},
      {"(1 + 2", 6, "Symbol ) expected."},
      {"#", 1, "Unexpected symbol."},
      {"1 / 0", 5, "Division by 0."},
      {"foo(1)", 1, "Unknown function or script: foo"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Visible(CompileError(c.text, true)), Visible(ExpressionError(c.text, c.column, c.message))) << c.text;
}

TEST_F(Parser, ErrorsOnLaterLines) {
  // CR LF line ends: the LF after the CR counts in the column and stays in
  // the line text.
  EXPECT_EQ(Visible(CompileError("a = 1;\r\nb = ;")),
            Visible(CodeError(2, "\nb = ;", 6, "Unexpected symbol in expression.")));
  EXPECT_EQ(Visible(CompileError("a = 1\rb = 2\rc = )\rd = 4")),
            Visible(CodeError(3, "c = )", 5, "Unexpected symbol in expression.")));
  // Only CR ends a line.
  EXPECT_EQ(Visible(CompileError("a = 1\nb = )")), Visible(CodeError(1, "a = 1\nb = )", 11,
                                                                      "Unexpected symbol in expression.")));
  // The end of the text, on the last line.
  EXPECT_EQ(Visible(CompileError("a = 1\r{")), Visible(CodeError(2, "{", 1, "Symbol } expected.")));
}

// Two hundred thousand nested parentheses must make Compile return false with a message rather
// than recurse without limit; the 200-level program still compiles and sets x to 1.
TEST_F(Parser, DeepNestingFailsInsteadOfCrashing) {
  CCode code(Nested(200000), false);
  EXPECT_FALSE(code.Compile());
  EXPECT_FALSE(ErrorMessage().empty());
  // Ordinary depths are fine.
  EXPECT_VALUE(Nested(200) + "; return x", Real(1));
}

// An empty statement as a branch compiles; with a = 0 the empty branch is never run, and the else
// sets b to 1.
TEST_F(Parser, EmptyStatementCompilesButFailsWhenRun) {
  EXPECT_VALUE("a = 0; if (a) ; else b = 1; return b", Real(1));
  // Taking the empty branch fails at run time at column 15, the semicolon after if (a).
  EXPECT_EQ(Visible(RunError("a = 1; if (a) ; else b = 1")),
            Visible(LineError("a = 1; if (a) ; else b = 1", 15, "Statement expected.")));
  // A program made only of a semicolon fails the same way at column 1, while extra semicolons
  // after a statement are skipped.
  EXPECT_EQ(Visible(RunError(";")), Visible(LineError(";", 1, "Statement expected.")));
  EXPECT_VALUE("x = 1;;; return x", Real(1));
}

// --- Constants --------------------------------------------------------------

TEST_F(Constants, BuiltInConstants) {
  // Before any script or game constant is added, 285 constants are known; GameConstants later
  // expects exactly nine more.
  EXPECT_EQ(ConstantCount(), 285u);
  struct Case {
    const char* name;
    double value;
  };
  const Case cases[] = {
      {"self", -1},          {"other", -2},        {"all", -3},           {"noone", -4},
      {"global", -5},        {"local", -7},        {"true", 1},           {"false", 0},
      {"pi", 3.141592653589793}, {"c_red", 255},   {"c_white", 16777215}, {"c_aqua", 16776960},
      {"c_silver", 12632256}, {"bm_src_alpha_sat", 11}, {"fa_archive", 32}, {"mb_any", -1},
      {"vk_f12", 123},       {"vk_ralt", 165},     {"ev_user15", 25},     {"ev_step_end", 2},
      {"ev_mouse_wheel_down", 61}, {"ty_string", 1}, {"cr_arrrow", -2},    {"cr_size_all", -22},
      {"pt_shape_snow", 13}, {"ps_change_motion", 2}, {"ef_snow", 11},     {"pr_trianglefan", 6},
  };
  for (const Case& c : cases) EXPECT_VALUE(std::string("return ") + c.name, Real(c.value));
}

// Built-in constants take part in folding, so c_red + 1 becomes the constant 256 during Compile.
TEST_F(Constants, FoldingAtCompileTime) {
  {
    CCode code("c_red + 1", true);
    ASSERT_TRUE(code.Compile());
    EXPECT_EQ(code.codeKind, CODE_CONSTANT);
    EXPECT_TRUE(Matches(code.constValue, Real(256)));
  }
  {
    // Strings fold too: + joins them and a real times a string repeats it, so 3 * 'c' is 'ccc' and
    // the whole text folds to 'abccc'.
    CCode code("'a' + 'b' + 3 * 'c'", true);
    ASSERT_TRUE(code.Compile());
    EXPECT_EQ(code.codeKind, CODE_CONSTANT);
    EXPECT_TRUE(Matches(code.constValue, Str("abccc")));
  }
  {
    // Inside a program the right side of an assignment folds in place, so children[1] of the
    // assignment becomes one NK_CONSTANT. Since -(2 + 3) * ~0 = 5, ~0 evaluates to -1 here.
    CCode code("x = -(2 + 3) * ~0", false);
    ASSERT_TRUE(code.Compile());
    const RToken& assignment = code.root.children[0];
    EXPECT_EQ(assignment.children[1].kind, NK_CONSTANT);
    EXPECT_TRUE(Matches(assignment.children[1].value, Real(5)));
  }
}

TEST_F(Constants, OperatorErrorsWhileFoldingFailTheCompile) {
  struct Case {
    const char* program;
    int column;
    const char* message;
  };
  // Each error points at the right operand of the failing operator: column 9 is the 0 in 1 / 0,
  // column 11 the 1 after 'a' +, column 6 the 'a' after the minus, and column 16 the 0 in 2 div 0.
  const Case cases[] = {
      {"x = 1 / 0", 9, "Division by 0."},
      {"x = 1 mod 0", 11, "Modulo by 0."},
      {"x = 'a' + 1", 11, "Wrong type of arguments to +."},
      {"x = -'a'", 6, "Wrong type of arguments to unary operator."},
      {"x = '1' == 1", 12, "Cannot compare arguments."},
      // Only the folded part needs to be constant.
      {"x = y + (2 div 0)", 16, "Division by 0."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Visible(CompileError(c.program)), Visible(LineError(c.program, c.column, c.message))) << c.program;
}

TEST_F(Constants, OwnerNamesBecomeSimpleVariables) {
  struct Case {
    const char* text;
    int32_t owner;
  };
  const Case cases[] = {
      {"return global.v", OWNER_GLOBAL}, {"return self.v", OWNER_SELF},  {"return other.v", OWNER_OTHER},
      {"return all.v", OWNER_ALL},       {"return noone.v", OWNER_NOONE}, {"return local.v", OWNER_LOCAL},
      {"return (7).v", 7},               {"return (100001.4).v", 100001}, {"return v", OWNER_NONE_GIVEN},
  };
  for (const Case& c : cases) {
    CCode code(c.text, false);
    ASSERT_TRUE(code.Compile()) << c.text;
    // The variable is the first child of the return statement, which is the first child of the
    // root.
    const RToken& variable = code.root.children[0].children[0];
    EXPECT_EQ(variable.kind, NK_SIMPLE_VARIABLE) << c.text;
    EXPECT_EQ(variable.owner, c.owner) << c.text;
  }
}

// Script names are constants numbered in the order they are added: scr_zero is 0, scr_one is 1,
// and a script named pi gets 2, which the lookup finds before the built-in pi.
// script_execute(scr_one) therefore runs the second script and returns 'one'.
TEST_F(Constants, ScriptNamesAreConstantsBeforeBuiltInOnes) {
  AddScript("scr_zero", "return 'zero'");
  AddScript("scr_one", "return 'one'");
  AddScript("pi", "return 'not pi'");
  CompileAllScripts();
  EXPECT_VALUE("return scr_one", Real(1));
  EXPECT_VALUE("return pi", Real(2));
  EXPECT_VALUE("return script_execute(scr_one)", Str("one"));
}

// Names are trimmed of spaces, tabs and CR, so the padded second name defines B. Values are
// compiled as expressions in list order, so B can use A (3 * 2 = 6), C can use c_red (256) and R
// the script constant scr_b (1). An empty value gives 0.
TEST_F(Constants, GameConstants) {
  AddScript("scr_a", "");
  AddScript("scr_b", "");
  g_Settings.constantNames = {"A", " \tB\r ", "C", "S", "pi", "R", "K", "K", "E"};
  g_Settings.constantValues = {"3", "A * 2", "c_red + 1", "'text'", "3", "scr_b", "1", "2", ""};
  ASSERT_TRUE(DefineGameConstants());
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_VALUE("return A", Real(3));
  EXPECT_VALUE("return B", Real(6));
  EXPECT_VALUE("return C", Real(256));
  EXPECT_VALUE("return S", Str("text"));
  EXPECT_VALUE("return pi", Real(3.141592653589793));  // a built-in name never finds the game's
  EXPECT_VALUE("return R", Real(1));
  EXPECT_VALUE("return K", Real(1));  // the first of two equal names
  EXPECT_VALUE("return E", Real(0));
  // All nine entries are added, including the pi that the built-in hides and the second K, which
  // no lookup reaches.
  EXPECT_EQ(ConstantCount(), 285u + 9u);
}

// Definition stops at the first bad entry: A before it stays defined, C after it is never added,
// and exactly one message reaches the UI. A value may only use constants already defined, so D = C
// fails. Each message puts two spaces between the name and "is not valid."
TEST_F(Constants, BadGameConstantStopsTheRest) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> values;
    const char* message;
  };
  const Case cases[] = {
      {{"A", "2player", "C"}, {"1", "2", "3"}, "Constant name 2player  is not valid."},
      {{"A", "my-const", "C"}, {"1", "2", "3"}, "Constant name my-const  is not valid."},
      {{"A", "  ", "C"}, {"1", "2", "3"}, "Constant name   is not valid."},
      {{"A", "D", "C"}, {"1", "1/0", "3"}, "Value for constant D  is not valid."},
      {{"A", "D", "C"}, {"1", "1 +", "3"}, "Value for constant D  is not valid."},
      {{"A", "D", "C"}, {"1", "unknown_name + 1", "3"}, "Value for constant D  is not valid."},
      {{"A", "D", "C"}, {"1", "C", "3"}, "Value for constant D  is not valid."},  // C comes later
  };
  for (const Case& c : cases) {
    // Resetting drops the previous row's constants, so A and C are checked against this row alone.
    ResetGameConstants();
    ui_.messages.clear();
    g_Settings.constantNames = c.names;
    g_Settings.constantValues = c.values;
    EXPECT_FALSE(DefineGameConstants()) << c.message;
    // Only the constant message reaches the UI; the underlying compile or run error text is not
    // added.
    EXPECT_EQ(ui_.messages, std::vector<std::string>{c.message});
    RValue value;
    EXPECT_TRUE(LookupConstant("A", value)) << c.message;
    EXPECT_FALSE(LookupConstant("C", value)) << c.message;
    // The compile or run error itself is not left recorded for the caller.
    EXPECT_FALSE(g_Error.recorded) << c.message;
  }
}
