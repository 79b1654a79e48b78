// The operators: every case is checked four ways, because each takes its
// own path through the compiler and the interpreter: folded at compile
// time (both operands literals), at run time with both operands read from
// variables of the instance or from `var` variables, and at run time with a
// literal right operand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang_util.h"

using namespace lang_test;

namespace {

class Operators : public LanguageTest {
protected:
  struct Form {
    std::string prefix;  // the program up to the right operand
    std::string suffix;  // what follows it
    std::string right;   // the right operand as written
  };
  // The four programs for `left op right`: constants, variables of the
  // instance, a variable and a constant, `var` variables.
  static std::vector<Form> Forms(const std::string& left, const std::string& op, const std::string& right) {
    return {
        {"return " + left + " " + op + " ", "", right},
        {"l = " + left + "; r = " + right + "; return l " + op + " ", "", "r"},
        {"l = " + left + "; return l " + op + " ", "", right},
        {"var l, r; l = " + left + "; r = " + right + "; return l " + op + " ", "", "r"},
    };
  }

  // The operator gives `expected`, in all four forms.
  void ExpectBinary(const std::string& left, const std::string& op, const std::string& right,
                    const Expected& expected) {
    for (const Form& f : Forms(left, op, right)) {
      std::string program = f.prefix + f.right + f.suffix;
      EXPECT_VALUE(program, expected);
    }
  }

  // The operator fails with `message` at its right operand, in all four
  // forms: at compile time when folded, at run time otherwise.
  void ExpectBinaryError(const std::string& left, const std::string& op, const std::string& right,
                         const std::string& message) {
    bool folded = true;
    for (const Form& f : Forms(left, op, right)) {
      std::string program = f.prefix + f.right + f.suffix;
      std::string expected = LineError(program, static_cast<int>(f.prefix.size()) + 1, message);
      std::string actual = folded ? CompileError(program) : RunError(program);
      EXPECT_EQ(Visible(actual), Visible(expected)) << program;
      folded = false;
    }
  }

  void ExpectUnary(const std::string& op, const std::string& operand, const Expected& expected) {
    EXPECT_VALUE("return " + op + operand, expected);
    EXPECT_VALUE("v = " + operand + "; return " + op + "v", expected);
  }
  void ExpectUnaryError(const std::string& op, const std::string& operand) {
    const std::string message = "Wrong type of arguments to unary operator.";
    std::string folded = "return " + op + operand;
    EXPECT_EQ(Visible(CompileError(folded)), Visible(LineError(folded, 8 + static_cast<int>(op.size()), message)));
    std::string run = "v = " + operand + "; return " + op + "v";
    EXPECT_EQ(Visible(RunError(run)), Visible(LineError(run, static_cast<int>(run.size()), message)));
  }
};

struct BinaryCase {
  const char* left;
  const char* op;
  const char* right;
  Expected expected;
};

struct BinaryErrorCase {
  const char* left;
  const char* op;
  const char* right;
  const char* message;
};

}  // namespace

TEST_F(Operators, Comparisons) {
  const BinaryCase cases[] = {
      {"0.1 + 0.2", "==", "0.3", Real(0)},  // exact, no tolerance: they differ in the last bit
      {"0.2 + 0.7", "==", "0.9", Real(0)},
      {"2", "==", "2.0", Real(1)},
      {"1", "=", "1", Real(1)},
      {"3", "!=", "3", Real(0)},
      {"3", "<>", "4", Real(1)},
      {"2", "<", "3", Real(1)},
      {"3", "<", "3", Real(0)},
      {"3", "<=", "3", Real(1)},
      {"3", ">", "2", Real(1)},
      {"2", ">=", "3", Real(0)},
      {"-0.5", "<", "0", Real(1)},
      {"'abc'", "<", "'abd'", Real(1)},
      {"'B'", "<", "'a'", Real(1)},  // byte order
      {"'abc'", "==", "'ABC'", Real(0)},
      {"'ab'", "<", "'abc'", Real(1)},  // a prefix is less
      {"'abc'", ">=", "'ab'", Real(1)},
      {"''", "<", "'a'", Real(1)},
      {"'a'", "!=", "'a'", Real(0)},
      {"'abc'", "=", "'abc'", Real(1)},
      {"'\xE9'", ">", "'z'", Real(1)},  // bytes above 127 are larger
      {"'a\xE9'", "<", "'a\xEA'", Real(1)},
  };
  for (const BinaryCase& c : cases) ExpectBinary(c.left, c.op, c.right, c.expected);

  const BinaryErrorCase errors[] = {
      {"'1'", "==", "1", "Cannot compare arguments."},
      {"1", "<", "'1'", "Cannot compare arguments."},
      {"''", "!=", "0", "Cannot compare arguments."},
      {"0", ">=", "''", "Cannot compare arguments."},
  };
  for (const BinaryErrorCase& c : errors) ExpectBinaryError(c.left, c.op, c.right, c.message);
}

TEST_F(Operators, ArithmeticAndStrings) {
  const BinaryCase cases[] = {
      {"2", "+", "3", Real(5)},
      {"'a'", "+", "'b'", Str("ab")},
      {"''", "+", "''", Str("")},
      {"2", "-", "3.5", Real(-1.5)},
      {"2", "*", "3", Real(6)},
      {"7", "/", "2", Real(3.5)},
      {"3", "*", "'ab'", Str("ababab")},
      {"0", "*", "'ab'", Str("")},
      {"-2", "*", "'ab'", Str("")},
      {"2.5", "*", "'ab'", Str("abab")},     // the count is rounded, ties to even
      {"3.5", "*", "'ab'", Str("abababab")},
      {"4294967298", "*", "'ab'", Str("abab")},  // the low 32 bits of the count
      {"1", "*", "''", Str("")},
  };
  for (const BinaryCase& c : cases) ExpectBinary(c.left, c.op, c.right, c.expected);

  const BinaryErrorCase errors[] = {
      {"'a'", "+", "1", "Wrong type of arguments to +."},
      {"1", "+", "'a'", "Wrong type of arguments to +."},
      {"'a'", "-", "'b'", "Wrong type of arguments to -."},
      {"'ab'", "*", "3", "Wrong type of arguments to *."},
      {"'ab'", "*", "'ab'", "Wrong type of arguments to *."},
      {"'a'", "/", "1", "Wrong type of arguments to /."},
      {"7", "/", "0", "Division by 0."},
      {"0", "/", "0", "Division by 0."},
  };
  for (const BinaryErrorCase& c : errors) ExpectBinaryError(c.left, c.op, c.right, c.message);
}

TEST_F(Operators, DivAndMod) {
  const BinaryCase cases[] = {
      {"7", "div", "2", Real(3)},
      {"-7", "div", "2", Real(-3)},  // truncated toward zero
      {"7", "div", "-2", Real(-3)},
      {"7.5", "div", "2", Real(3)},
      {"1", "div", "3", Real(0)},
      {"2147483648", "div", "1", Real(-2147483648.0)},  // the low 32 bits of the quotient
      {"4294967296", "div", "1", Real(0)},
      {"7", "mod", "3", Real(1)},
      {"-7", "mod", "3", Real(-1)},  // the sign of the left operand
      {"7", "mod", "-3", Real(1)},
      {"7.5", "mod", "2", Real(1.5)},
      {"-7.5", "mod", "2", Real(-1.5)},
  };
  for (const BinaryCase& c : cases) ExpectBinary(c.left, c.op, c.right, c.expected);

  const BinaryErrorCase errors[] = {
      {"7", "div", "0", "Division by 0."},
      {"7", "mod", "0", "Modulo by 0."},
      {"0", "mod", "0", "Modulo by 0."},
      {"'a'", "div", "1", "Wrong type of arguments to div."},
      {"1", "mod", "'a'", "Wrong type of arguments to mod."},
  };
  for (const BinaryErrorCase& c : errors) ExpectBinaryError(c.left, c.op, c.right, c.message);
}

TEST_F(Operators, BitwiseAndShifts) {
  const BinaryCase cases[] = {
      {"5", "&", "3", Real(1)},
      {"5", "|", "3", Real(7)},
      {"5", "^", "3", Real(6)},
      {"2.5", "|", "0", Real(2)},  // operands are rounded, ties to even
      {"3.5", "&", "7", Real(4)},
      {"-1", "&", "255", Real(255)},  // 64-bit two's complement
      {"-1", "^", "0", Real(-1)},
      {"4294967296", "|", "1", Real(4294967297.0)},
      {"1", "<<", "3", Real(8)},
      {"1", "<<", "64", Real(0)},
      {"1", "<<", "127", Real(0)},
      {"1", "<<", "-1", Real(2147483648.0)},  // a negative count shifts by count mod 32
      {"1", "<<", "-33", Real(2147483648.0)},
      {"1", "<<", "-32", Real(1)},
      {"1", "<<", "255", Real(2147483648.0)},  // the low 8 bits as a signed byte: -1
      {"1", "<<", "259", Real(8)},             // low 8 bits: 3
      {"1", "<<", "63", Real(-9223372036854775808.0)},
      {"16", ">>", "2", Real(4)},
      {"-1", ">>", "1", Real(9223372036854775807.0)},  // zeros shifted in
      {"-1", ">>", "-1", Real(8589934591.0)},
      {"1", ">>", "64", Real(0)},
      {"2.5", "<<", "1", Real(4)},
  };
  for (const BinaryCase& c : cases) ExpectBinary(c.left, c.op, c.right, c.expected);

  const BinaryErrorCase errors[] = {
      {"'a'", "|", "1", "Wrong type of arguments for |."},
      {"1", "&", "'a'", "Wrong type of arguments for &."},
      {"'a'", "^", "'b'", "Wrong type of arguments for ^."},
      {"'a'", "<<", "1", "Wrong type of arguments for <<."},
      {"1", ">>", "'a'", "Wrong type of arguments for >>."},
  };
  for (const BinaryErrorCase& c : errors) ExpectBinaryError(c.left, c.op, c.right, c.message);
}

TEST_F(Operators, Logic) {
  const BinaryCase cases[] = {
      {"0.5", "&&", "0.5", Real(1)},
      {"0.49", "&&", "1", Real(0)},
      {"0.49", "||", "0", Real(0)},
      {"0", "or", "0.5", Real(1)},
      {"1", "and", "2", Real(1)},
      {"1", "^^", "1", Real(0)},
      {"1", "xor", "0", Real(1)},
      {"-1", "xor", "0", Real(0)},
  };
  for (const BinaryCase& c : cases) ExpectBinary(c.left, c.op, c.right, c.expected);

  const BinaryErrorCase errors[] = {
      {"'a'", "&&", "1", "Wrong type of arguments for &&."},
      {"1", "||", "'a'", "Wrong type of arguments for ||."},
      {"'a'", "^^", "'b'", "Wrong type of arguments for ^^."},
      {"1", "and", "'a'", "Wrong type of arguments for &&."},
  };
  for (const BinaryErrorCase& c : errors) ExpectBinaryError(c.left, c.op, c.right, c.message);
}

TEST_F(Operators, Unary) {
  ExpectUnary("!", "0.4", Real(1));
  ExpectUnary("!", "0.5", Real(0));
  ExpectUnary("not ", "1", Real(0));
  ExpectUnary("!", "-3", Real(1));
  ExpectUnary("~", "0", Real(-1));
  ExpectUnary("~", "2.5", Real(-3));  // 2.5 rounds to 2
  ExpectUnary("~", "-1", Real(0));
  ExpectUnary("-", "3", Real(-3));
  ExpectUnary("+", "3", Real(3));
  ExpectUnaryError("-", "'a'");
  ExpectUnaryError("+", "'a'");
  ExpectUnaryError("!", "'a'");
  ExpectUnaryError("~", "'a'");
  ExpectUnaryError("not ", "'a'");
}

TEST_F(Operators, ComparisonResultKeepsTheLeftText) {
  // The result is a real; its text part is the left operand's, which a
  // switch sees.
  EXPECT_VALUE("r = 0; switch ('ab') { case ('ab' == 'x'): r = 1 } return r", Real(1));
  EXPECT_VALUE("s = 'ab'; c = s < 'a'; r = 0; switch ('ab') { case c: r = 1 } return r", Real(1));
  EXPECT_VALUE("var s, t, c; s = 'ab'; t = 'a'; c = s < t; r = 0; switch ('ab') { case c: r = 1 } return r",
               Real(1));
  EXPECT_VALUE("s = 'ab'; c = s < 'a'; return c + 1", Real(1));
  EXPECT_VALUE("s = 'ab'; return s == 'ab'", Real(1));
}

TEST_F(Operators, BothOperandsAreEvaluatedBeforeTheOperator) {
  AddScript("side", "global.calls += 1; return 1");
  AddScript("two", "global.called = 1; return 0");
  AddScript("bump", "hp = 10; return argument0");
  CompileAllScripts();
  // A variable on the left is read before the right operand runs.
  EXPECT_VALUE("hp = 1; return hp + bump(0)", Real(1));
  EXPECT_VALUE("hp = 'a'; return hp + bump('b')", Str("ab"));
  EXPECT_VALUE("var v; v = 2; hp = 1; return hp * v - bump(0) + hp", Real(12));
  // No short-circuit: the right operand runs whatever the left gives.
  EXPECT_VALUE("global.calls = 0; a = 0; b = a && side(); return global.calls", Real(1));
  EXPECT_VALUE("global.calls = 0; a = 1; b = a || side(); return global.calls", Real(1));
  EXPECT_VALUE("global.calls = 0; if (0 && side()) {} if (1 or side()) {} return global.calls", Real(2));
  // A left operand that fails stops before the right one.
  EXPECT_EQ(Visible(RunError("global.calls = 0; b = unset_left + side()")),
            Visible(LineError("global.calls = 0; b = unset_left + side()", 23, "Unknown variable unset_left")));
  EXPECT_VALUE("return global.calls", Real(0));
  // Arguments are evaluated in order; the first failure calls nothing.
  EXPECT_FALSE(Run("global.calls = 0; global.called = 0; two(side(), unset_arg, side())").ran);
  EXPECT_VALUE("return global.calls * 10 + global.called", Real(10));
}

TEST_F(Operators, FullDoublePrecision) {
  EXPECT_VALUE("a = 16777216; return a + 1", Real(16777217));
  EXPECT_VALUE("a = 1; return a / 3", Real(1.0 / 3.0));
}
