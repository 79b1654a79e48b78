// Statement execution: conditions, loops and their statuses, switch, with,
// and the value a run leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lang_util.h"

using namespace lang_test;

namespace {

class Statements : public LanguageTest {};

// Instances in a room: self_ (object 0) and other_ (object 1) plus three
// more; the one of id 100004 is marked for destruction. Object 3 exists
// without instances.
// Instances that test_spawn() puts into the room while code runs.
std::vector<std::unique_ptr<CInstance>> g_spawned;

// test_spawn(): appends a new instance of object 0 to the room.
void TestSpawn(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  g_spawned.push_back(std::make_unique<CInstance>(200000 + static_cast<int32_t>(g_spawned.size()), 0, 0, 0));
  g_Room->active.push_back(g_spawned.back().get());
  result = RValue(static_cast<double>(g_spawned.back()->id));
}

// test_mark(id): marks the instance with that id for destruction.
void TestMark(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CInstance* i = g_Room->FindById(static_cast<int32_t>(args[0].real))) i->marked_deleted = true;
}

class With : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    static const bool registered = [] {
      RegisterFunction("test_spawn", TestSpawn, 0);
      RegisterFunction("test_mark", TestMark, 1);
      return true;
    }();
    ASSERT_TRUE(registered);
    third_.variables.SetValue(VariableId("tag"), 0, RValue(3.0));
    RoomOf({&self_, &other_, &third_, &marked_, &fifth_}, 4);
  }
  void TearDown() override {
    LanguageTest::TearDown();
    g_spawned.clear();
  }
  CInstance third_{100003, 0, 0, 0};
  CInstance marked_ = [] {
    CInstance i(100004, 1, 0, 0);
    i.marked_deleted = true;
    return i;
  }();
  CInstance fifth_{100005, 2, 0, 0};
};

struct Case {
  const char* program;
  Expected value;
};

struct ErrorCase {
  const char* program;
  int column;
  const char* message;
};

}  // namespace

TEST_F(Statements, ConditionsAndLoops) {
  const Case cases[] = {
      // "if" wants more than 0.5; every other condition takes 0.5 as true.
      {"if (0.5) r = 1 else r = 2; return r", Real(2)},
      {"if (0.51) r = 1 else r = 2; return r", Real(1)},
      {"if (-1) r = 1 else r = 2; return r", Real(2)},
      {"n = 0; i = 0.5; while (i) { n += 1; i = 0 } return n", Real(1)},
      {"n = 0; i = 0.49; while (i) { n += 1; i = 0 } return n", Real(0)},
      {"n = 0; do n += 1 until (0.5) return n", Real(1)},
      {"n = 0; do n += 1 until (n - 0.5) return n", Real(1)},
      {"n = 0; do n += 1 until (n >= 3) return n", Real(3)},
      {"n = 0; for (i = 0.5; i; i = 0) n += 1; return n", Real(1)},
      {"n = 0; repeat (2.5) n += 1; return n", Real(2)},  // the count is rounded, ties to even
      {"n = 0; repeat (3.5) n += 1; return n", Real(4)},
      {"n = 0; repeat (-1) n += 1; return n", Real(0)},
      {"n = 0; repeat (0) n += 1; return n", Real(0)},
      {"n = 0; k = 2; repeat (k) { n += 1; k = 10 } return n", Real(2)},  // evaluated once
      {"n = 0; repeat (3) { n += 1; if (n == 2) break } return n", Real(2)},
      {"n = 0; repeat (3) { n += 1; continue; n = 100 } return n", Real(3)},
      {"for (i = 0; i < 3; i += 1) { continue; } return i", Real(3)},
      {"s = 0; for (i = 0; i < 5; i += 1) { if (i == 3) break; s += i } return s", Real(3)},
      {"n = 0; while (1) { n += 1; if (n < 3) continue; break } return n", Real(3)},
      {"n = 0; do { n += 1; if (n < 3) continue; break } until (0) return n", Real(3)},
      // break and continue reach the innermost loop only.
      {"n = 0; repeat (3) { repeat (5) { n += 1; break } } return n", Real(3)},
      {"n = 0; repeat (2) { for (i = 0; i < 3; i += 1) { continue } n += i } return n", Real(6)},
  };
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
}

TEST_F(Statements, ConditionsMustBeReals) {
  const ErrorCase cases[] = {
      {"if ('a') x = 1", 5, "Expression expected"},
      {"while ('a') {}", 8, "Boolean expression expected"},
      {"do {} until ('a')", 14, "Boolean expression expected"},
      {"for (i = 0; 'a'; i += 1) {}", 13, "Expression expected"},
      {"repeat ('3') {}", 9, "Repeat count must be a number"},
      {"with ('a') {}", 7, "Object id expected"},
      {"s = 'x'; if s x = 1", 13, "Expression expected"},
  };
  for (const ErrorCase& c : cases)
    EXPECT_EQ(Visible(RunError(c.program)), Visible(LineError(c.program, c.column, c.message))) << c.program;
}

TEST_F(Statements, ExitBreakAndContinueAtTheTopLevelEndTheRun) {
  for (const char* program : {"x = 1; exit; x = 2", "x = 1; break; x = 2", "x = 1; continue; x = 2",
                              "x = 1; { if (1) { exit } } x = 2", "x = 1; repeat (2) exit; x = 2"}) {
    self_.x = 0;
    EXPECT_VALUE(program, Real(1));
    EXPECT_EQ(self_.x, 1) << program;
  }
  EXPECT_VALUE("return 5; x = 9", Real(5));
  EXPECT_EQ(self_.x, 1);
}

TEST_F(Statements, TheValueTheRunLeaves) {
  const Case cases[] = {
      {"a = 7", Real(7)},
      {"a = 7; b = 'z'", Str("z")},
      // Conditions, counts, switch values and for's own statements leave
      // nothing.
      {"a = 7; for (i = 0; i < 3; i += 1) {}", Real(7)},
      {"for (i = 0; i < 3; i += 1) a = i * 10", Real(20)},
      {"a = 'z'; if (1 < 2) {} while (0) {} repeat (2) {}", Str("z")},
      {"a = 'z'; switch (5) { case 5: }", Str("z")},
      {"a = 'z'; with (self) {}", Str("z")},
      {"r = 0; for (i = 0; i < 5; i += 1) { r = i; if (i == 2) exit } r = 99", Real(2)},
      {"var v; v = 3", Real(3)},
      {"a = 1; a += 2", Real(3)},
      {"return variable_global_get('nothing')", Real(0)},
  };
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
}

TEST_F(Statements, SwitchSelectsAndFallsThrough) {
  const Case cases[] = {
      {"switch (2) { case 1: a = 1; case 2: a = 2; case 3: a = 3; } return a", Real(3)},
      {"switch (2) { case 1: a = 1; case 2: a = 2; break; case 3: a = 3; } return a", Real(2)},
      // A default before the matching case wins.
      {"switch (2) { default: a = 0; break; case 2: a = 2 } return a", Real(0)},
      {"switch (5) { case 1: a = 1; break; default: a = 9 } return a", Real(9)},
      {"a = 0; switch (5) { case 1: a = 1 } return a", Real(0)},
      {"switch ('b') { case 'a': r = 1; break; case 'b': r = 2; break } return r", Real(2)},
      {"x = 2; switch (x * 2) { case x + 2: r = 1 } return r", Real(1)},
      // A string matches the text part of the case value, whatever its
      // kind: a plain real has none, so it matches the empty string.
      {"switch ('') { case 5: r = 1 } return r", Real(1)},
      {"r = 0; switch ('5') { case 5: r = 1 } return r", Real(0)},
      {"r = 0; switch (5) { case '5': r = 1 } return r", Real(0)},
      {"r = 0; switch (0) { case '': r = 1 } return r", Real(0)},
      // The scan ends at the match: later labels are not evaluated.
      {"switch (1) { case 1: r = 1; break; case unset_label: r = 2 } return r", Real(1)},
      // Labels are skipped while falling through.
      {"n = 0; switch (1) { case 1: n += 1; case unset_label: n += 10; default: n += 100 } return n", Real(111)},
      // break ends the switch only; continue reaches the loop around it.
      {"n = 0; while (1) { n += 1; switch (n) { case 3: break } if (n >= 5) break } return n", Real(5)},
      {"s = 0; for (i = 0; i < 4; i += 1) { switch (i) { case 1: continue } s += 1 } return s", Real(3)},
      {"r = 1; switch (1) { case 1: exit } r = 2", Real(1)},
  };
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
  EXPECT_EQ(Visible(RunError("switch (1) { case unset_label: r = 1 }")),
            Visible(LineError("switch (1) { case unset_label: r = 1 }", 19, "Unknown variable unset_label")));
}

TEST_F(Statements, LabelsOutsideTheSwitchBody) {
  const ErrorCase cases[] = {
      {"case 1: x = 1", 6, "Case statement only allowed inside switch statement."},
      {"default: x = 1", 8, "Default statement only allowed inside switch statement."},
      {"switch (1) { case 1: { case 2: x = 1 } }", 29, "Case statement only allowed inside switch statement."},
      {"switch (1) { case 1: if (1) default: }", 36, "Default statement only allowed inside switch statement."},
  };
  for (const ErrorCase& c : cases)
    EXPECT_EQ(Visible(RunError(c.program)), Visible(LineError(c.program, c.column, c.message))) << c.program;
}

TEST_F(With, SingleTargets) {
  const Case cases[] = {
      {"with (self) r = id; return r", Real(100001)},
      {"with (-6) r = id; return r", Real(100001)},
      {"with (other) global.r = id; return global.r", Real(100002)},
      {"with (100003) global.r = tag; return global.r", Real(3)},
      {"with (100003.4) global.r = other.id; return global.r", Real(100001)},  // other is the with's self
      {"global.r = 0; with (noone) global.r = 1; return global.r", Real(0)},
      {"global.r = 0; with (100099) global.r = 1; return global.r", Real(0)},  // no such instance
      {"global.r = 0; with (100004) global.r = 1; return global.r", Real(0)},  // marked for destruction
      {"global.r = 0; with (3) global.r = 1; return global.r", Real(0)},       // an object without instances
      {"global.r = 0; with (77) global.r = 1; return global.r", Real(0)},      // not an object
      {"global.r = 0; with (-10) global.r = 1; return global.r", Real(0)},
  };
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
}

TEST_F(With, SelfAndOtherAreRestored) {
  EXPECT_VALUE("with (other) { with (100003) { global.a = id; global.b = other.id } } return id * 10 + other.id - 1000000",
               Real(100001 * 10 + 100002 - 1000000));
  EXPECT_VALUE("return global.a * 10 + global.b", Real(100003 * 10 + 100002));
}

TEST_F(With, AllAndObjectsVisitInOrderSkippingMarked) {
  for (CInstance* i : {&self_, &other_, &third_, &marked_, &fifth_})
    i->variables.SetValue(VariableId("string_id"), 0, RValue(RString(std::to_string(i->id - 100000))));
  EXPECT_VALUE("global.s = ''; with (all) global.s += string_id; return global.s", Str("1235"));
  EXPECT_VALUE("global.s = ''; with (0) global.s += string_id; return global.s", Str("13"));
  EXPECT_VALUE("global.s = ''; with (1) global.s += string_id; return global.s", Str("2"));
  // break ends the with statement after the instance that breaks.
  EXPECT_VALUE("global.s = ''; with (all) { global.s += string_id; if (id == 100003) break } return global.s",
               Str("123"));
  EXPECT_VALUE("global.s = ''; with (all) { if (id == 100002) continue; global.s += string_id } return global.s",
               Str("135"));
  // exit leaves the whole run.
  EXPECT_VALUE("global.s = ''; with (all) { global.s += string_id; exit } global.s = 'no'", Str("1"));
}

TEST_F(With, BreakPassesOnFromASingleInstanceOnly) {
  // with (other) runs once: its break ends the enclosing loop.
  EXPECT_VALUE("n = 0; while (true) { n += 1; with (other) break; } return n", Real(1));
  EXPECT_VALUE("n = 0; repeat (3) { n += 1; with (100003) break; } return n", Real(1));
  // with (all) visits many: its break ends the with statement only.
  EXPECT_VALUE("n = 0; repeat (3) { n += 1; with (all) break; } return n", Real(3));
  EXPECT_VALUE("n = 0; repeat (3) { n += 1; with (0) break; } return n", Real(3));
  // continue becomes a normal end of the with statement.
  EXPECT_VALUE("n = 0; for (i = 0; i < 3; i += 1) { with (self) continue; n += 1 } return n", Real(3));
}

TEST_F(With, LocalAndGlobalAreRefused) {
  const ErrorCase cases[] = {
      {"with (local) {}", 6, "Cannot use local in with statement."},
      {"with (global) {}", 6, "Cannot use global in with statement."},
      {"x = 1; with -5 x = 2", 13, "Cannot use global in with statement."},
  };
  for (const ErrorCase& c : cases)
    EXPECT_EQ(Visible(RunError(c.program)), Visible(LineError(c.program, c.column, c.message))) << c.program;
}

TEST_F(With, AssignmentsThroughWithReachTheVisitedInstances) {
  EXPECT_VALUE("with (all) mark = id - 100000", Real(5));
  for (CInstance* i : {&self_, &other_, &third_, &fifth_}) {
    ASSERT_TRUE(Var(*i, "mark").has_value()) << i->id;
    EXPECT_TRUE(Matches(*Var(*i, "mark"), Real(i->id - 100000)));
  }
  EXPECT_FALSE(Var(marked_, "mark").has_value());
}

TEST_F(With, InstancesMadeByTheBodyAreNotVisited) {
  EXPECT_VALUE("global.n = 0; with (all) { global.n += 1; test_spawn() } return global.n", Real(4));
  EXPECT_EQ(g_spawned.size(), 4u);
  EXPECT_EQ(g_Room->active.size(), 9u);
  // The next with statement sees them.
  EXPECT_VALUE("global.n = 0; with (all) global.n += 1; return global.n", Real(8));
}

TEST_F(With, InstancesMarkedByTheBodyAreSkipped) {
  EXPECT_VALUE("global.s = 0; with (all) { if (id == 100001) test_mark(100003); global.s += id - 100000 } "
               "return global.s",
               Real(1 + 2 + 5));
  EXPECT_TRUE(third_.marked_deleted);
  EXPECT_VALUE("global.s = 0; with (0) global.s += id - 100000; return global.s", Real(1));
}

TEST_F(With, VarVariablesBelongToTheRunNotTheInstance) {
  EXPECT_VALUE("var v; v = 1; with (other) v += 1; with (all) v += 10; return v", Real(42));
  EXPECT_FALSE(Var(other_, "v").has_value());
}

TEST_F(Statements, EvaluationOrderOfAssignmentsAndLabels) {
  AddScript("s_i", "global.order += 'i'; return 1");
  AddScript("s_j", "global.order += 'j'; return 2");
  AddScript("s_v", "global.order += 'v'; return 5");
  AddScript("s_o", "global.order += 'o'; return other");
  AddScript("s_c", "global.order += string_of[argument0]; return argument0");
  CompileAllScripts();
  const Case cases[] = {
      // The target (owner, then indices) before the value.
      {"a[s_i()] = s_v(); return global.order", Str("iv")},
      {"a[s_i(), s_j()] = s_v(); return global.order", Str("ijv")},
      {"a[1] = 0; a[s_i()] += s_v(); return global.order", Str("iv")},
      {"(s_o()).b = s_v(); return global.order", Str("ov")},
      {"(s_o()).b[s_i()] = s_v(); return global.order", Str("oiv")},
      {"var l; l[s_i()] = s_v(); return global.order", Str("iv")},
      // Reads: the indices, left to right.
      {"a[1, 2] = 0; x = a[s_i(), s_j()]; return global.order", Str("ij")},
      // Case labels up to the match, in order.
      {"switch (2) { case s_c(1): case s_c(2): case s_c(3): } return global.order", Str("12")},
      {"switch (9) { case s_c(1): default: case s_c(2): } return global.order", Str("1")},
  };
  for (const Case& c : cases) {
    EXPECT_VALUE("string_of[1] = '1'; string_of[2] = '2'; string_of[3] = '3'; global.order = ''", Str(""));
    EXPECT_VALUE(c.program, c.value);
  }
  // A target that fails leaves the value unevaluated; a refused store
  // comes after it.
  EXPECT_VALUE("global.order = ''", Str(""));
  EXPECT_FALSE(Run("a[-1] = s_v()").ran);
  EXPECT_VALUE("return global.order", Str(""));
  EXPECT_FALSE(Run("(noone).b[s_i()] = s_v()").ran);
  EXPECT_VALUE("return global.order", Str("iv"));
}

TEST_F(Statements, StatusesOfTheInitialAndStepStatementsOfFor) {
  const Case cases[] = {
      {"n = 0; for (i = 0; i < 3; exit) n += 1; n = 99", Real(1)},
      // break and continue there reach the loop around the for statement.
      {"n = 0; repeat (3) { for (i = 0; i < 3; break) n += 1 } return n", Real(1)},
      {"n = 0; repeat (3) { for (i = 0; i < 3; continue) n += 1 } return n", Real(3)},
      {"n = 0; repeat (3) { for (break; i < 3; i += 1) n += 1 } return n", Real(0)},
  };
  for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
}
