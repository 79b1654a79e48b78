// Variable access from code: owners, arrays and their index rules, unset
// variables with and without UninitializedIsZero, `var` binding, built-in
// variables, and compound assignment on every kind of target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang_util.h"

using namespace lang_test;

namespace {

// Cases run one after another in a single test, so each one first empties the global, self_ and
// other_ lists to start with no variables.
class Variables : public LanguageTest {
protected:
  void ForgetVariables() {
    g_GlobalVariables.Clear();
    self_.variables.Clear();
    other_.variables.Clear();
  }
};

// The room: an instance marked for destruction comes first, then self_
// (object 0), other_ (object 1), third_ (object 0) and fifth_ (object 2).
// Object 3 exists without instances.
class Owners : public LanguageTest {
protected:
  // marked_ is flagged before the room is built and placed first. Any lookup that skips marked
  // instances must pass over it to find self_.
  void SetUp() override {
    LanguageTest::SetUp();
    marked_.marked_deleted = true;
    RoomOf({&marked_, &self_, &other_, &third_, &fifth_}, 4);
  }
  CInstance marked_{100004, 1, 0, 0};
  CInstance third_{100003, 0, 0, 0};
  CInstance fifth_{100005, 2, 0, 0};
};

// The size is checked first, so the start given to compare never goes below zero.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct Case {
  const char* program;
  Expected value;
};

// column is the 1-based position LineError reports. For example, in "return foo" the name starts
// at 8.
struct ErrorCase {
  const char* program;
  int column;
  const char* message;
};

// The ways code names a variable `a`: a declaration to put first, and the
// name as written.
struct Target {
  const char* declaration;
  const char* name;
};
// The nine ways cover a bare name, a var-declared name, the self, global, other and local owners,
// and a variable o holding other, global or local. Each case table is run once for every target.
const Target kTargets[] = {
    {"", "a"},          {"var a; ", "a"},        {"", "self.a"},           {"", "global.a"},
    {"", "other.a"},    {"", "local.a"},         {"o = other; ", "o.a"},   {"o = global; ", "o.a"},
    {"o = local; ", "o.a"},
};

// Replaces every "@" in `pattern` by `name`.
std::string Fill(const std::string& pattern, const std::string& name) {
  std::string out;
  for (char c : pattern) {
    if (c == '@')
      out += name;
    else
      out += c;
  }
  return out;
}

}  // namespace

TEST_F(Variables, UnsetVariables) {
  const ErrorCase cases[] = {
      {"return foo", 8, "Unknown variable foo"},
      {"return self.foo", 13, "Unknown variable foo"},
      {"return other.foo", 14, "Unknown variable foo"},
      {"return global.foo", 15, "Unknown variable foo"},
      {"return local.foo", 14, "Unknown variable foo"},
      {"var foo; return foo", 17, "Unknown variable foo"},
      {"a[2] = 1; return a[5]", 18, "Unknown variable a or array index out of bounds"},
      {"a[2] = 1; return a[1, 0]", 18, "Unknown variable a or array index out of bounds"},
      {"return b[0]", 8, "Unknown variable b"},  // index 0 is the plain value
      {"r = i; var i", 5, "Unknown variable i"},  // declared later: an instance variable here
      {"v = v + 1", 5, "Unknown variable v"},
      {"var w; v = 'a'; v = v + w", 25, "Unknown variable w"},
      {"return all.v", 12, "Unknown variable v"},  // no instances in the room
      {"return (0).v", 12, "Unknown variable v"},
  };
  // The whole error text is compared, so both the message and the column must match LineError
  // exactly.
  for (const ErrorCase& c : cases)
    EXPECT_EQ(Visible(RunError(c.program)), Visible(LineError(c.program, c.column, c.message))) << c.program;
}

// The Variables room has no instances, so assigning through all, object 0 or an id stores nothing
// and raises no error, and the run reaches its return.
TEST_F(Variables, ManyInstanceOwnersWithAnEmptyRoom) {
  EXPECT_VALUE("all.v = 1; (0).v = 2; (100005).v = 3; return 'stored nowhere'", Str("stored nowhere"));
  EXPECT_FALSE(Var(self_, "v").has_value());
}

// The column points at the right operand. In "v = 'a'; v = v + 1" the 1 is at 18, and in "v = 1; v
// = v + 'a'" the quote is at 16.
TEST_F(Variables, AppendingTheWrongKind) {
  const ErrorCase cases[] = {
      {"v = 'a'; v = v + 1", 18, "Wrong type of arguments to +."},
      {"v = 1; v = v + 'a'", 16, "Wrong type of arguments to +."},
      {"var v; v = 'a'; w = 2; v = v + w", 32, "Wrong type of arguments to +."},
  };
  for (const ErrorCase& c : cases)
    EXPECT_EQ(Visible(RunError(c.program)), Visible(LineError(c.program, c.column, c.message))) << c.program;
}

// [i] is the same element as [0, i], and a real index is rounded: -0.5 goes to 0 and 1.5 goes to
// 2. 31999 is the largest index accepted in each place.
TEST_F(Variables, ArrayElementsOnEveryKindOfTarget) {
  const Case cases[] = {
      {"@[3] = 7; return @", Real(0)},  // the plain value is made as 0
      {"@[3] = 7; return @[2]", Real(0)},  // the gap reads 0
      {"@[3] = 7; return @[3]", Real(7)},
      {"@[0] = 5; return @", Real(5)},
      {"@[0] = 5; return @[0, 0]", Real(5)},
      {"@[1, 0] = 2; return @[1, 0]", Real(2)},
      {"@[0, 3] = 4; return @[3]", Real(4)},
      {"@[2] = 4; return @[0, 2]", Real(4)},
      {"@ = 5; @[1] = 6; return @ + @[1]", Real(11)},
      {"@[1] = 6; @ = 5; return @[1]", Real(6)},  // a plain assignment keeps the elements
      {"@[31999, 31999] = 'far'; return @[31999, 31999]", Str("far")},
      {"@[-0.5] = 3; return @", Real(3)},  // rounds to 0
      {"@[1.5] = 3; return @[2]", Real(3)},
      {"@[2] = 'x'; @[2] += 'y'; return @[2]", Str("xy")},
  };
  // Reading past the largest index written fails, even by one (4 after 3). Gaps below it read 0,
  // as the cases above show.
  const char* failing[] = {
      "@[3] = 7; return @[4]",
      "@[1, 0] = 2; return @[0, 1]",
      "@[1, 0] = 2; return @[1]",  // the same element as [0, 1]
      "@[1, 0] = 2; return @[2, 0]",
      "@ = 1; return @[1]",
  };
  // ForgetVariables runs before every program, because a target such as global.a would otherwise
  // keep the last case's value.
  for (const Target& t : kTargets) {
    for (const Case& c : cases) {
      ForgetVariables();
      EXPECT_VALUE(t.declaration + Fill(c.program, t.name), c.value);
    }
    for (const char* program : failing) {
      ForgetVariables();
      std::string text = t.declaration + Fill(program, t.name);
      std::string error = RunError(text);
      EXPECT_TRUE(EndsWith(error, ": Unknown variable a or array index out of bounds")) << text << "\n"
                                                                                         << Visible(error);
    }
  }
}

// The column points at the index that fails: 3 in "a[-1] = 1", and 6 for the second index of "a[0,
// 32000]". -0.6 rounds to -1, so it is negative, and 31999.5 rounds to 32000. A string used as an
// owner gives the variable-index error.
TEST_F(Variables, ArrayIndexErrors) {
  const ErrorCase cases[] = {
      {"a[-1] = 1", 3, "Negative array index"},
      {"x = a[-1]", 7, "Negative array index"},
      {"a[-0.6] = 1", 3, "Negative array index"},
      {"a[32000] = 1", 3, "Array index >= 32000"},
      {"a[31999.5] = 1", 3, "Array index >= 32000"},
      {"x = a[32000]", 7, "Array index >= 32000"},
      {"a[0, 32000] = 1", 6, "Array index >= 32000"},
      {"a[1, -1] = 1", 6, "Negative array index"},
      {"a[\"x\"] = 1", 3, "Wrong type of array index"},
      {"x = a[1, 'y']", 10, "Wrong type of array index"},
      {"var a; a[-1] = 1", 10, "Negative array index"},
      {"global.a[32000] = 1", 10, "Array index >= 32000"},
      {"x = other.a['1']", 13, "Wrong type of array index"},
      {"argument[-1] = 1", 10, "Negative array index"},
      {"o = 'a'; o.x = 1", 10, "Wrong type of variable index"},
      {"o = 'a'; return o.x", 17, "Wrong type of variable index"},
  };
  for (const ErrorCase& c : cases)
    EXPECT_EQ(Visible(RunError(c.program)), Visible(LineError(c.program, c.column, c.message))) << c.program;
}

// Real times string repeats the string, so 3 * 'ab' gives "ababab". The reverse, 'ab' *= 2, is an
// error, as the error list below shows.
TEST_F(Variables, CompoundAssignmentOnEveryKindOfTarget) {
  const Case cases[] = {
      {"@ = 6; @ += 2; return @", Real(8)},
      {"@ = 6; @ -= 2; return @", Real(4)},
      {"@ = 6; @ *= 2; return @", Real(12)},
      {"@ = 6; @ /= 4; return @", Real(1.5)},
      {"@ = 6; @ |= 1; return @", Real(7)},
      {"@ = 6; @ &= 3; return @", Real(2)},
      {"@ = 6; @ ^= 3; return @", Real(5)},
      {"@ = 'a'; @ += 'b'; return @", Str("ab")},
      {"@ = 3; @ *= 'ab'; return @", Str("ababab")},
      {"@ = 6; @ = @ + 1; return @", Real(7)},
      {"@ = 'a'; @ = @ + 'b'; return @", Str("ab")},
      {"@[2] = 6; @[2] -= 1; return @[2]", Real(5)},
  };
  // A failing operator stores nothing: the variable keeps its value.
  const ErrorCase errors[] = {
      {"@ = 6; @ += 'a'", 0, "Wrong type of arguments to +."},
      {"@ = 6; @ /= 0", 0, "Division by 0."},
      {"@ = 'ab'; @ *= 2", 0, "Wrong type of arguments to *."},
      {"@ = 'ab'; @ -= 'a'", 0, "Wrong type of arguments to -."},
      {"@ = 6; @ |= 'a'", 0, "Wrong type of arguments for |."},
      {"@ = 6; s = 'x'; @ = @ + s", 0, "Wrong type of arguments to +."},
      {"@ = 6; s = 'x'; @ = 1 + s", 0, "Wrong type of arguments to +."},
      {"@[1] = 6; @[1] += 'a'", 0, "Wrong type of arguments to +."},
  };
  // Only targets whose value lasts past a run are listed, so a second run can read what the failed
  // run left. The var and local targets lose their list when the run ends.
  const Target persistent[] = {{"", "a"}, {"", "self.a"}, {"", "global.a"}, {"", "other.a"}, {"o = other; ", "o.a"}};
  for (const Target& t : kTargets) {
    for (const Case& c : cases) {
      ForgetVariables();
      EXPECT_VALUE(t.declaration + Fill(c.program, t.name), c.value);
    }
  }
  for (const Target& t : persistent) {
    for (const ErrorCase& c : errors) {
      ForgetVariables();
      std::string text = t.declaration + Fill(c.program, t.name);
      std::string error = RunError(text);
      // The column of 0 is never used, because only the message at the end is compared.
      EXPECT_TRUE(EndsWith(error, std::string(": ") + c.message)) << text << "\n" << Visible(error);
      // Read the value back in a run of its own.
      std::string read = t.declaration + Fill(std::string(c.program).find("@[1]") != std::string::npos
                                                  ? "return @[1]"
                                                  : "return @",
                                              t.name);
      Outcome o = Run(read);
      ASSERT_TRUE(o.ran) << read << "\n" << Visible(o.error);
      // The expected value is the one from before the failing operator: 'ab' for the cases that
      // start from 'ab', otherwise 6. Element cases read @[1].
      EXPECT_TRUE(Matches(o.value, std::string(c.program).find("'ab'") != std::string::npos ? Str("ab") : Real(6)))
          << text;
    }
  }
}

// Copies share one text buffer, so growing one variable must leave its copies unchanged. For
// example, v = 'a'; w = v; v += 'b' keeps w as "a". Using v as its own operand doubles it: "a",
// then "aa", then "aaaa".
TEST_F(Variables, GrowingAStringLeavesItsCopiesAlone) {
  const Case cases[] = {
      {"v = 'a'; w = v; v = v + 'b'; return w", Str("a")},
      {"v = 'a'; w = v; v += 'b'; return w", Str("a")},
      {"v = 'a'; v = v + v; return v", Str("aa")},
      {"v = 'a'; v += v; v += v; return v", Str("aaaa")},
      {"var v, w; v = 'a'; w = v; v = v + 'b'; return w", Str("a")},
      {"var v, w; v = 'a'; w = v; v += 'b'; return w + v", Str("aab")},
      {"s = ''; repeat (3) s = s + 'x'; t = s; s = s + 'y'; return t + '|' + s", Str("xxx|xxxy")},
      {"argument0 = 'a'; v = argument0; v = v + 'b'; return argument0", Str("a")},
      {"global.g = 'a'; v = global.g; v += 'b'; return global.g", Str("a")},
      {"v = 'a'; v = v + 'b'", Str("ab")},  // the run's value
      {"v = 'a'; v += 'b'; r = v; v += 'c'; return r", Str("ab")},
      {"v[1] = 'a'; w = v[1]; v[1] += 'b'; return w", Str("a")},
  };
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
}

// Without the setting, compound assignment to an unset target fails, and the column points at the
// target's start. noone.g += 1 fails here too, while with the setting it stores nothing.
TEST_F(Variables, UnsetVariablesWithoutUninitializedIsZero) {
  const ErrorCase cases[] = {
      {"foo += 1", 1, "Unknown variable foo"},
      {"x = 1; foo -= 1", 8, "Unknown variable foo"},
      {"a[3] += 1", 1, "Unknown variable a or array index out of bounds"},
      {"var v; v += 1", 8, "Unknown variable v"},
      {"var v, w; w = 1; v += 1", 18, "Unknown variable v"},
      {"global.g += 1", 1, "Unknown variable g"},
      {"other.g *= 1", 1, "Unknown variable g"},
      {"noone.g += 1", 1, "Unknown variable g"},
  };
  for (const ErrorCase& c : cases)
    EXPECT_EQ(Visible(RunError(c.program)), Visible(LineError(c.program, c.column, c.message))) << c.program;
}

TEST_F(Variables, UninitializedIsZero) {
  g_Settings.UninitializedIsZero = true;
  const Case cases[] = {
      {"return foo", Real(0)},
      {"return foo[7, 7]", Real(0)},
      {"return global.foo + other.foo + local.foo", Real(0)},
      {"foo += 1; return foo", Real(1)},
      {"a[3] += 2; return a[3]", Real(2)},
      {"global.g += 1; return global.g", Real(1)},
      {"other.g -= 1; return other.g", Real(-1)},
      // The first assignment to a `var` variable of a run has no var list
      // to read from: it stores nothing.
      {"var v; v += 1; return v", Real(0)},
      {"var v; v[2] += 1; return v[2]", Real(0)},
      {"local.q += 1; return local.q", Real(0)},
      {"o = local; o.q += 1; return o.q", Real(0)},
      // Once the var list exists, an unset one reads 0.
      {"var v, w; w = 0; v += 1; return v", Real(1)},
      {"var v, w; w = 0; v[2] += 1; return v[2]", Real(1)},
      // noone reads 0 and takes nothing.
      {"return noone.foo", Real(0)},
      {"noone.foo += 1; return 5", Real(5)},
  };
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
  // With UninitializedIsZero on, a plain assignment through noone still fails.
  EXPECT_EQ(Visible(RunError("noone.foo = 1")), Visible(LineError("noone.foo = 1", 1, "Cannot assign to the variable")));
}

// global.x and the instance's x stay separate: 5 and 3. Under global., score is an ordinary
// variable, so global.score keeps 7 while g_Score gets 2.
TEST_F(Variables, GlobalIsAListOfItsOwn) {
  EXPECT_VALUE("global.x = 5; x = 3; return global.x", Real(5));
  EXPECT_EQ(self_.x, 3);
  EXPECT_VALUE("global.v = 1; v = 2; return global.v * 10 + v", Real(12));
  // A built-in name under global. is a global variable, not the built-in.
  EXPECT_VALUE("global.score = 7; score = 2; return global.score", Real(7));
  EXPECT_EQ(g_Score, 2);
  EXPECT_VALUE("return global.score", Real(7));
}

// var binds only the uses after it in the text. Earlier uses go to the instance, as in "i = 1; var
// i; i = 2", which gives self.i 1 and i 2, so 1 * 10 + 2 = 12.
TEST_F(Variables, VarBindsUsesLaterInTheText) {
  EXPECT_VALUE("var i; i = 5", Real(5));
  EXPECT_FALSE(Var(self_, "i").has_value());
  // Each compile starts without declarations.
  EXPECT_VALUE("i = 7", Real(7));
  ASSERT_TRUE(Var(self_, "i").has_value());
  self_.variables.Clear();
  EXPECT_VALUE("i = 5; var i", Real(5));
  ASSERT_TRUE(Var(self_, "i").has_value());
  EXPECT_TRUE(Matches(*Var(self_, "i"), Real(5)));
  self_.variables.Clear();
  EXPECT_VALUE("i = 1; var i; i = 2; return self.i * 10 + i", Real(12));
  self_.variables.Clear();
  // In any block, and whether or not the declaration runs.
  EXPECT_VALUE("j = 0; { var j } j = 3", Real(3));
  self_.variables.Clear();
  EXPECT_VALUE("if (0) { var j } j = 3", Real(3));
  EXPECT_FALSE(Var(self_, "j").has_value());
  // local. reaches the same list.
  EXPECT_VALUE("var k; k = 4; return local.k", Real(4));
  EXPECT_VALUE("local.k = 4; var k; return k", Real(4));
  EXPECT_VALUE("local.x = 5; return local.x", Real(5));
  EXPECT_EQ(self_.x, 0);
}

TEST_F(Variables, VarVariablesLiveForOneRunOnly) {
  EXPECT_VALUE("global.second = 0; global.third = 0", Real(0));
  {
    CCode code("var i; if (global.second) return i; i = 5; global.second = 1", false);
    ASSERT_TRUE(code.Compile());
    RValue result;
    // The second run finds global.second set and returns i before assigning it. The fresh var list
    // has no i, so the error is at column 34.
    EXPECT_TRUE(Execute(&self_, &other_, code, result));
    EXPECT_FALSE(Execute(&self_, &other_, code, result));
    EXPECT_EQ(Visible(ErrorMessage()), Visible(LineError(code.text, 34, "Unknown variable i")));
  }
  {
    // A var list made again in the next run starts empty.
    CCode code("var i, k; k = 0; if (global.third) return i; i = 5; global.third = 1", false);
    ASSERT_TRUE(code.Compile());
    RValue result;
    EXPECT_TRUE(Execute(&self_, &other_, code, result));
    EXPECT_FALSE(Execute(&self_, &other_, code, result));
    EXPECT_EQ(Visible(ErrorMessage()), Visible(LineError(code.text, 43, "Unknown variable i")));
  }
  // Another code's var list does not see these either, nor locals reached
  // through a computed owner.
  EXPECT_VALUE("var i, k; i = 1; k = 2; o = local; o.dyn = 3", Real(3));
  EXPECT_EQ(Visible(RunError("var k, i; k = 1; return i")),
            Visible(LineError("var k, i; k = 1; return i", 25, "Unknown variable i")));
  EXPECT_EQ(Visible(RunError("var k; k = 1; o = local; return o.dyn")),
            Visible(LineError("var k; k = 1; o = local; return o.dyn", 35, "Unknown variable dyn")));
}

TEST_F(Variables, BuiltInVariables) {
  const Case cases[] = {
      {"argument[20] = 9; return argument0", Real(9)},  // out of range: slot 0
      {"argument0 = 4; return argument[20]", Real(4)},
      {"argument[1, 0] = 8; return argument0", Real(8)},
      {"argument[15] = 'f'; return argument15", Str("f")},
      {"argument3 = 'c'; return argument[3]", Str("c")},
      {"x = 2.5; return x", Real(2.5)},
      {"x = 'abc'; return x", Real(0)},  // the setter takes the real part
      {"x = 'abc'", Str("abc")},        // the run keeps the assigned value
      {"return id", Real(100001)},
      {"return other.id", Real(100002)},
      {"return object_index * 10 + other.object_index", Real(1)},
      {"error_occurred = 0.5; return error_occurred", Real(1)},
      {"error_occurred = 0.4; return error_occurred", Real(0)},
      {"error_last = 'boom'; return error_last", Str("boom")},
      {"error_last = 5; return error_last", Str("")},  // the setter takes the text part
      {"score = 10; return other.score", Real(10)},     // not tied to an instance
      {"y = 4; other.y = 6; return y * 10 + other.y", Real(46)},
  };
  // error_occurred keeps truth only: 0.5 reads back 1 and 0.4 reads back 0. error_last keeps only
  // the text, so assigning 5 reads back "".
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
  const ErrorCase errors[] = {
      {"id = 3", 1, "Cannot assign to the variable"},
      {"x = 1; object_index = 2", 8, "Cannot assign to the variable"},
      {"other.id = 3", 1, "Cannot assign to the variable"},
      {"id += 1", 1, "Cannot assign to the variable"},
      {"return noone.score", 14, "Unknown variable score"},
  };
  for (const ErrorCase& c : errors)
    EXPECT_EQ(Visible(RunError(c.program)), Visible(LineError(c.program, c.column, c.message))) << c.program;
  // The rejected assignments to id leave both fixture ids unchanged.
  EXPECT_EQ(self_.id, 100001);
  EXPECT_EQ(other_.id, 100002);
}

// all reads the first unmarked instance, self_ with v = 1. (0).v = 7 reaches both object 0
// instances, so v * 10 + (100003).v = 77. The repeat adds 100003 + 100005 + 100002 - 300010 = 0
// each time, so repeated lookups must keep finding the same ids.
TEST_F(Owners, AllObjectsAndIds) {
  const Case cases[] = {
      {"with (all) v = id - 100000; return all.v", Real(1)},  // the first one not marked
      {"return (0).v", Real(1)},
      {"return (1).v", Real(2)},  // the marked instance of object 1 is skipped
      {"return (100003).v", Real(3)},
      {"return (2).v + (100005).v", Real(10)},
      {"(0).v = 7; return v * 10 + (100003).v", Real(77)},
      {"all.w = 'w'; return (100005).w", Str("w")},
      {"(3).v = 1; return 'ok'", Str("ok")},       // an object without instances: nothing to set
      {"(100099).v = 1; return 'ok'", Str("ok")},  // no such instance
      {"(100004).v = 1; return 'ok'", Str("ok")},  // marked: nothing stored
      {"(100003).x = 50; return (100003).x", Real(50)},
      {"return all.id", Real(100001)},
      {"o = 100005; return o.id", Real(100005)},
      {"s = 0; repeat (3) s += (100003).id + (100005).id + (100002).id - 300010; return s", Real(0)},
  };
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
  // The marked instance got nothing from with (all), all.v or all.w.
  EXPECT_FALSE(Var(marked_, "v").has_value());
  EXPECT_FALSE(Var(marked_, "w").has_value());
  EXPECT_EQ(third_.x, 50);

  // Reading through an owner with no live instance fails. Assigning through noone, -10 or a
  // variable holding noone also fails, while (3), (100099) and (100004) above store nothing
  // without an error.
  const ErrorCase errors[] = {
      {"return (3).v", 12, "Unknown variable v"},
      {"return (100099).v", 17, "Unknown variable v"},
      {"return (100004).v", 17, "Unknown variable v"},
      {"return noone.v", 14, "Unknown variable v"},
      {"return (-10).v", 14, "Unknown variable v"},
      {"noone.v = 1", 1, "Cannot assign to the variable"},
      {"(-10).v = 1", 1, "Cannot assign to the variable"},
      {"o = noone; o.v = 1", 12, "Cannot assign to the variable"},
  };
  for (const ErrorCase& c : errors)
    EXPECT_EQ(Visible(RunError(c.program)), Visible(LineError(c.program, c.column, c.message))) << c.program;
}

TEST_F(Owners, CompoundAssignmentThroughAManyInstanceOwnerReadsTheFirst) {
  // The values are 1, 2, 3 and 5. all.v += 10 reads the first, 1, and stores 11 into all four, not
  // 11, 12, 13 and 15.
  EXPECT_VALUE("with (all) v = id - 100000; all.v += 10", Real(11));
  for (CInstance* i : {&self_, &other_, &third_, &fifth_}) {
    ASSERT_TRUE(Var(*i, "v").has_value());
    EXPECT_TRUE(Matches(*Var(*i, "v"), Real(11))) << i->id;
  }
}

TEST_F(Owners, InstanceLookupChecksTheRememberedPlaces) {
  // The first lookups run before the room changes, so the later lookups check whatever was kept
  // from them.
  EXPECT_VALUE("return (100005).id + (100003).id", Real(200008));
  // The same places now hold other instances, or none.
  CInstance newcomer(100007, 0, 0, 0);
  g_Room->active = {&newcomer};
  // 100005 is no longer active, so the lookup must fail instead of returning the instance found
  // before.
  EXPECT_EQ(Visible(RunError("return (100005).id")), Visible(LineError("return (100005).id", 17, "Unknown variable id")));
  EXPECT_VALUE("return (100007).id", Real(100007));
  g_Room->active = {&fifth_, &third_, &newcomer};
  // With the order changed, each id must still map to its own instance: 100007 + 100005 - 100003 =
  // 100009.
  EXPECT_VALUE("return (100007).id + (100005).id - (100003).id", Real(100009));
}
