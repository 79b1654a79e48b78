// The action functions, run the way games run them: as function actions
// through the action performer, with the relative and not flags, blocks
// and else; and called from code.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "code/Variable_BuiltIn.h"
#include "functions/Function_Action.h"
#include "graphics/Room_Draw.h"
#include "functions/Support_Random.h"
#include "motion_util.h"
#include "particles/Particle_Main.h"
#include "resources/Object_Event.h"
#include "run/Input_State.h"
#include "run/Run_Step.h"

namespace {

using lang_test::Real;
using lang_test::Str;

// A function action as the builder stores it: every argument an
// expression, or a literal text when `texts` says so.
records::ActionData Act(const std::string& function, std::vector<std::string> args, bool relative = false,
                        std::vector<int32_t> kinds = {}) {
  // Arguments are kept exactly as written, so a call like Act("action_move", {"'000010000'", "5"})
  // passes the quoted text as an expression that yields a string, and "5" as an expression that
  // yields a number.
  records::ActionData a;
  a.kind = 0;
  a.executionType = 1;
  a.functionName = function;
  a.mayBeRelative = true;
  a.relative = relative;
  // The count and the default kinds are both read from args before the move below empties it, so
  // these assignments must stay ahead of argumentTexts.
  a.argumentCount = static_cast<int32_t>(args.size());
  // Without explicit kinds every argument gets kind 0, one per argument: two arguments give {0,
  // 0}. The caption test passes {0, 1, 0, 1, 0, 1} so that its odd arguments are taken as literal
  // texts.
  a.argumentKinds = kinds.empty() ? std::vector<int32_t>(args.size(), 0) : kinds;
  a.argumentTexts = std::move(args);
  return a;
}
// Builds on Act and then marks the action as a question; isNot asks the performer to turn the
// answer around, as ThePerformerTurnsAnswersWithNotBlocksAndElse checks.
records::ActionData Ask(const std::string& function, std::vector<std::string> args, bool isNot = false) {
  records::ActionData a = Act(function, std::move(args));
  a.isQuestion = true;
  a.isNot = isNot;
  return a;
}
// Only the kind is set; everything else keeps the ActionData defaults, which is all the
// performer's block and else handling reads in these tests.
records::ActionData Control(int32_t kind) {
  records::ActionData a;
  a.kind = kind;
  return a;
}
// A code action holding text as its single argument, whose kind is 1 rather than Act's default 0;
// the performer test uses it to append letters to a global log.
records::ActionData Code(const std::string& text) {
  records::ActionData a;
  a.kind = 7;
  a.executionType = 2;
  a.argumentCount = 1;
  a.argumentKinds = {1};
  a.argumentTexts = {text};
  return a;
}

// One action on an instance set up by code, and what code reads after.
struct Case {
  // Code run on self before the action, which sets up everything the check reads.
  const char* setup;
  records::ActionData action;
  // An expression whose string value is compared with expected, so each check wraps its numbers in
  // string().
  const char* check;
  const char* expected;
};


class ActionTest : public motion_test::MotionTest {
protected:
  // Each test starts from a fixed random seed, empty particle state, a cleared relative flag and
  // one 16 x 16 instance at 100,100; the move_start case in Movement relies on that start
  // position.
  void SetUp() override {
    MotionTest::SetUp();
    // Seeding with 1 makes the random actions (action_move with several directions,
    // action_create_object_random, action_if_dice) give the same sequence on every run.
    random_gen::Seed(1);
    // With error display on, failing actions produce the messages that the tests read back through
    // ShownMessages.
    g_Settings.DisplayErrors = true;
    ResetActionParticles();
    particles::ResetAll();
    // Cleared here and again in TearDown, so each test starts with the relative flag false
    // whatever the previous test left.
    g_ArgumentRelative = false;
    block_ = AddBlock(16, 16);
    object_ = AddObject(block_);
    self = Place(object_, 100, 100);
  }
  void TearDown() override {
    ResetActionParticles();
    particles::ResetAll();
    g_ArgumentRelative = false;
    g_Input.Clear();
    MotionTest::TearDown();
  }

  // Runs the actions as one event of self.
  void Perform(const records::EventData& actions, CInstance* on = nullptr) {
    // The actions are wrapped in a fresh event and prepared before running; a failed Prepare stops
    // this helper through ASSERT_TRUE and reports the error message.
    CEvent event;
    event.Append(actions);
    ASSERT_TRUE(event.Prepare()) << lang_test::Visible(ErrorMessage());
    // The same instance is passed as both self and other; without on, that instance is self.
    RunActionList(event, on ? on : self, on ? on : self);
  }
  // A program's value with self as the running instance.
  RValue On(const std::string& program) {
    // Runs the program with self as both instances. A compile or run failure is only an EXPECT, so
    // the test goes on and gets whatever value the outcome holds.
    Outcome o = RunFor(self, self, program);
    EXPECT_TRUE(o.compiled && o.ran) << program << ": " << lang_test::Visible(o.error);
    return o.value;
  }

  // The text a program's expression gives.
  std::string Text(const std::string& expression) { return On("return " + expression + ";").str.Str(); }
  // Code for an event of an object.
  static void Event(int32_t object, int32_t type, int32_t number, const std::string& code) {
    MotionTest::On(object, type, number, code);
  }
  void RunCases(const std::vector<Case>& cases);

  int32_t block_ = -1;
  int32_t object_ = -1;
  CInstance* self = nullptr;
};

// The cases share one instance and run in order, so each setup must set every variable its check
// reads; nothing is reset between cases.
void ActionTest::RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The trace names the action, marks it relative when it is, and gives the setup, so a failing
    // case can be picked out of the list.
    SCOPED_TRACE(c.action.functionName + (c.action.relative ? " (relative)" : "") + " after " + c.setup);
    On(c.setup);
    Perform({c.action});
    EXPECT_EQ(Text(c.check), c.expected);
  }
}

TEST_F(ActionTest, Movement) {
  const char* motion = "string(direction) + ' ' + string(speed)";
  const char* position = "string(x) + ',' + string(y)";
  // Worked cases: relative gravity adds 10 to 270 for 280 and 0.5 to 1 for 1.5, shown as 1.50.
  // Snap on a 16 grid takes 37,45 to the nearest multiples, 32,48. Relative path_position gives
  // 0.5 + 0.75 = 1.25, clamped to 1, and -0.25 is clamped to 0. Relative action_move adds the
  // speeds, 3 + 4 = 7, and the first keypad character gives direction 225.
  const std::vector<Case> cases = {
      // The middle of the keypad stops; no direction at all changes nothing.
      {"direction = 90; speed = 3", Act("action_move", {"'000010000'", "5"}), motion, "0 0"},
      {"direction = 90; speed = 3", Act("action_move", {"'000000000'", "5"}), motion, "90 3"},
      {"direction = 90; speed = 3", Act("action_move", {"'000001000'", "4"}), motion, "0 4"},
      {"direction = 90; speed = 3", Act("action_move", {"'100000000'", "4"}, true), motion, "225 7"},
      {"direction = 0; speed = 0", Act("action_set_motion", {"90", "2"}), motion, "90 2"},
      // Relative motion adds the vectors: 2 right and 2 up.
      {"direction = 0; speed = 2", Act("action_set_motion", {"90", "2"}, true),
       "string(round(hspeed)) + ' ' + string(round(vspeed))", "2 -2"},
      {"hspeed = 3", Act("action_set_hspeed", {"2"}, true), "string(hspeed)", "5"},
      {"vspeed = 3", Act("action_set_vspeed", {"2"}), "string(vspeed)", "2"},
      {"gravity = 1; gravity_direction = 270", Act("action_set_gravity", {"10", "0.5"}, true),
       "string(gravity_direction) + ' ' + string(gravity)", "280 1.50"},
      {"friction = 1", Act("action_set_friction", {"0.25"}, true), "string(friction)", "1.25"},
      {"x = 100; y = 100", Act("action_move_to", {"10", "-20"}, true), position, "110,80"},
      {"x = 100; y = 100", Act("action_move_to", {"10", "20"}), position, "10,20"},
      {"x = 3; y = 4", Act("action_move_start", {}), position, "100,100"},
      {"hspeed = 3; vspeed = -2", Act("action_reverse_xdir", {}), "string(hspeed) + ' ' + string(vspeed)", "-3 -2"},
      {"hspeed = 3; vspeed = -2", Act("action_reverse_ydir", {}), "string(hspeed) + ' ' + string(vspeed)", "3 2"},
      {"x = 37; y = 45", Act("action_snap", {"16", "16"}), position, "32,48"},
      {"x = 0; y = 0", Act("action_move_point", {"10", "0", "3"}, true), motion, "0 3"},
      {"path_position = 0.5", Act("action_path_position", {"0.75"}, true), "string(path_position)", "1"},
      {"path_position = 0.5", Act("action_path_position", {"-0.25"}), "string(path_position)", "0"},
      {"path_speed = 2", Act("action_path_speed", {"3"}, true), "string(path_speed)", "5"},
  };
  // The cases must run without any message being shown.
  RunCases(cases);
  EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(ActionTest, MoveRefusesDirectionsThatAreNotNineCharacters) {
  On("direction = 90; speed = 3");
  // A ten-character text, a five-character one, an empty one and a plain number are all refused.
  for (const char* directions : {"'0000100000'", "'00001'", "''", "5"}) {
    SCOPED_TRACE(directions);
    Perform({Act("action_move", {directions, "4"})});
    // Each pass expects exactly one message, which holds only if reading ShownMessages takes them
    // out.
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Wrong argument to action_move()."});
    EXPECT_EQ(Text("string(direction) + ' ' + string(speed)"), "90 3");
  }
}

TEST_F(ActionTest, MoveChoosesAmongTheEnabledDirectionsOnly) {
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    // Only the four corner characters are 1 in this keypad text, so the two hundred draws must
    // give exactly the four diagonal directions and, with seed 1, each of them at least once.
    Perform({Act("action_move", {"'101000101'", "1"})});
    seen.insert(static_cast<int>(self->direction));
  }
  EXPECT_EQ(seen, (std::set<int>{45, 135, 225, 315}));
}

TEST_F(ActionTest, BounceAgainstAllOnlyForExactlyOne) {
  // The 16 x 64 wall at 116,80 lies directly in the path of self, which moves right at 4 from
  // 100,100, within the first step.
  const int32_t wall = AddObject(AddBlock(16, 64));  // not solid
  Place(wall, 116, 80);
  // Against as 0.5 keeps hspeed at 4, because the wall is not solid; only exactly 1 bounces it to
  // -4.
  for (const auto& [against, hspeed] : std::vector<std::pair<const char*, double>>{{"0.5", 4}, {"1", -4}}) {
    SCOPED_TRACE(against);
    On("x = 100; y = 100; hspeed = 4; vspeed = 0");
    Perform({Act("action_bounce", {"0", against})});
    EXPECT_EQ(self->hspeed, hspeed);
  }
}

TEST_F(ActionTest, InstancesAndSprites) {
  const int32_t made = AddObject(block_);
  On(std::string("global.made = ") + std::to_string(made));
  // The create event sees the motion that the action gives.
  Event(made, EV_CREATE, 0, "global.seen = speed; global.dir = direction;");
  // Relative creation places the new instance at 100 + 5, 100 + 6, and its create event must
  // already see speed 3 and direction 180.
  Perform({Act("action_create_object_motion", {"global.made", "5", "6", "3", "180"}, true)});
  EXPECT_EQ(Text("string(global.seen) + ' ' + string(global.dir)"), "3 180");
  EXPECT_EQ(Text("string(instance_number(global.made))"), "1");
  // with runs on the one made instance to read back its position, 105,106.
  EXPECT_EQ(On("with (global.made) { global.at = string(x) + ',' + string(y) }; return global.at;").str.Str(), "105,106");

  Perform({Act("action_create_object", {"global.made", "1", "2"})});
  EXPECT_EQ(Text("string(instance_number(global.made))"), "2");

  // Only the objects that exist are chosen; none at all creates nothing.
  for (int i = 0; i < 20; ++i) Perform({Act("action_create_object_random", {"-1", "global.made", "99", "-5", "0", "0"})});
  // Of the four candidates only global.made is an object, so each of the 20 calls creates one: 2 +
  // 20 = 22. The call that follows has no existing candidate, so it creates nothing and shows no
  // message.
  EXPECT_EQ(Text("string(instance_number(global.made))"), "22");
  Perform({Act("action_create_object_random", {"-1", "77", "99", "-5", "0", "0"})});
  EXPECT_EQ(Text("string(instance_number(global.made))"), "22");
  EXPECT_TRUE(ShownMessages().empty());

  // Both failures show their messages in order, and the pair is read together by one ShownMessages
  // call.
  Perform({Act("action_create_object", {"55", "0", "0"})});
  Perform({Act("action_set_sprite", {"99", "1"})});
  EXPECT_EQ(ShownMessages(),
            (std::vector<std::string>{"Creating instance for non-existing object: 55",
                                      "Setting instance to non-existing sprite: 99"}));

  // image_index is set to 0 first, so the -1 passed to action_sprite_set below is checked to leave
  // it at 0 while image_speed becomes 0.5.
  On("image_index = 0");
  Perform({Act("action_set_sprite", {std::to_string(block_), "2"})});
  EXPECT_EQ(Text("string(image_xscale) + ' ' + string(image_yscale)"), "2 2");
  Perform({Act("action_sprite_set", {std::to_string(block_), "-1", "0.5"})});
  EXPECT_EQ(Text("string(image_index) + ' ' + string(image_speed)"), "0 0.50");
  // Mirror 3 negates both scales after setting them.
  Perform({Act("action_sprite_transform", {"2", "3", "45", "3"})});
  EXPECT_EQ(Text("string(image_xscale) + ' ' + string(image_yscale) + ' ' + string(image_angle)"), "-2 -3 45");
  // The blend reads back as 255 from 255.4, and the alpha as 0.5.
  Perform({Act("action_sprite_color", {"255.4", "0.5"})});
  EXPECT_EQ(Text("string(image_blend) + ' ' + string(image_alpha)"), "255 0.50");

  Event(object_, EV_DESTROY, 0, "global.destroyed = 1;");
  // Killing runs the destroy event at once, as global.destroyed shows, and leaves self only marked
  // as deleted.
  Perform({Act("action_kill_object", {})});
  EXPECT_TRUE(self->marked_deleted);
  EXPECT_EQ(Text("string(global.destroyed)"), "1");
}

TEST_F(ActionTest, AlarmsAndTimeLines) {
  // The non-relative cases fit rounding half to even: 29.5 gives alarm 30, the timeline index 3.4
  // gives 3 and the position 2.5 gives 2. Relative timeline_position adds 2 to 4.
  const std::vector<Case> cases = {
      // Relative adds only to an alarm that runs.
      {"alarm[2] = -1", Act("action_set_alarm", {"30", "2"}, true), "string(alarm[2])", "30"},
      {"alarm[2] = 5", Act("action_set_alarm", {"30", "2"}, true), "string(alarm[2])", "35"},
      {"alarm[2] = 5", Act("action_set_alarm", {"29.5", "2"}), "string(alarm[2])", "30"},
      {"timeline_index = -1", Act("action_set_timeline", {"3.4", "2.5"}),
       "string(timeline_index) + ' ' + string(timeline_position)", "3 2"},
      {"timeline_position = 4", Act("action_set_timeline_position", {"2"}, true), "string(timeline_position)", "6"},
  };
  RunCases(cases);
}

TEST_F(ActionTest, Questions) {
  const int32_t other = AddObject(block_);
  Place(other, 200, 100);
  // The target object has one instance, at 200,100; self's score, lives and health are set for the
  // comparison questions.
  On(std::string("global.target = ") + std::to_string(other) + "; score = 10; lives = 3; health = 50;");
  struct Question {
    const char* call;
    double answer;
  };
  // Placed at 190,100, a 16-wide self overlaps the target at 200 but not at 100. Alignment is
  // checked against x = 96 and y = 100: 96 is a multiple of 16 and 100 of 4, but 100 leaves 4 over
  // 8, so the grid (16, 8) fails. action_if returns its 0.5 unchanged.
  const std::vector<Question> questions = {
      {"action_if_object(global.target, 190, 100)", 1},
      {"action_if_object(global.target, 100, 100)", 0},
      {"action_if_empty(190, 100, 1)", 0},
      {"action_if_empty(190, 100, 0)", 1},  // not solid: free, though not empty
      {"action_if_collision(190, 100, 1)", 1},
      {"action_if_number(global.target, 1, 0)", 1},
      {"action_if_number(global.target, 2, 1)", 1},
      {"action_if_number(global.target, 1, 2)", 0},
      {"action_if_score(10, 0)", 1},
      {"action_if_score(11, 1)", 1},
      {"action_if_life(2, 2)", 1},
      {"action_if_health(50, 1)", 0},
      {"action_if_variable('abc', 'abd', 1)", 1},
      {"action_if_variable('b', 'abc', 2)", 1},
      {"action_if_variable('b', 'b', 0)", 1},
      {"action_if_variable(2, 3, 2)", 0},
      {"action_if_variable(3, 3, 7)", 1},
      {"action_if_aligned(16, 4)", 1},
      {"action_if_aligned(16, 8)", 0},
      {"action_if(0.5)", 0.5},
      {"action_if_dice(1)", 1},
      {"action_if_dice(0)", 1},
      {"action_if_mouse(0)", 1},
      {"action_if_mouse(1)", 0},
      {"action_if_sound(3)", 0},
  };
  // The alignment questions read this position, so it must be set before the loop.
  On("x = 96; y = 100");
  for (const Question& q : questions) {
    SCOPED_TRACE(q.call);
    EXPECT_EQ(On(std::string("return ") + q.call + ";").real, q.answer);
  }
  EXPECT_TRUE(ShownMessages().empty());
  // A text compared with a number gives 0 and the message; this runs after the first message check
  // so that message stands alone.
  EXPECT_EQ(On("return action_if_variable('3', 3, 0);").real, 0);
  EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Cannot compare arguments."});
}

TEST_F(ActionTest, MouseQuestionHoldsInTheStepOfTheRelease) {
  // While button 1 is down, asking for button 1 holds and asking for 5 does not. The release still
  // holds for the rest of that step, and only after the next ClearStepInput does 0 (no button)
  // hold.
  g_Input.MouseDown(1);
  EXPECT_EQ(On("return action_if_mouse(1);").real, 1);
  EXPECT_EQ(On("return action_if_mouse(5);").real, 0);
  ClearStepInput();
  g_Input.MouseUp(1);
  EXPECT_EQ(On("return action_if_mouse(1);").real, 1);
  EXPECT_EQ(On("return action_if_mouse(2);").real, 0);
  ClearStepInput();
  EXPECT_EQ(On("return action_if_mouse(1);").real, 0);
  EXPECT_EQ(On("return action_if_mouse(0);").real, 1);
}

TEST_F(ActionTest, DiceOfTwoSidesHoldsJustOverHalfTheTime) {
  int yes = 0;
  // With 40000 throws the standard deviation of the share is sqrt(0.25 / 40000) = 0.0025, so the
  // 0.01 tolerance is four deviations.
  const int throws = 40000;
  for (int i = 0; i < throws; ++i) yes += On("return action_if_dice(2);").real == 1 ? 1 : 0;
  // 1001 / 2000 of the throws, well within the spread of this many.
  EXPECT_NEAR(yes / double(throws), 1001.0 / 2000, 0.01);
}

TEST_F(ActionTest, ThePerformerTurnsAnswersWithNotBlocksAndElse) {
  On("score = 10; global.log = ''");
  const auto log = [](const char* what) { return Code(std::string("global.log += '") + what + "';"); };
  // The log shows which actions ran. After the true score question, a and b run and c after the
  // Control(3) does not. When not turns the second answer false, d is skipped and e after the
  // Control(3) runs. f runs on the answer 0.5, and g under not does not, giving abef.
  Perform({
      Ask("action_if_score", {"10", "0"}), Control(1), log("a"), log("b"), Control(2), Control(3), log("c"),
      Ask("action_if_score", {"10", "0"}, true), log("d"), Control(3), log("e"),
      Ask("action_if", {"0.5"}), log("f"),
      Ask("action_if", {"0.5"}, true), log("g"),
  });
  // The log is a global string that starts empty in the setup above, so it holds only what this
  // run appended.
  EXPECT_EQ(Text("global.log"), "abef");
}

TEST_F(ActionTest, ScoreLivesAndHealth) {
  Event(object_, EV_OTHER, kEventNoMoreLives, "global.nolives += 1;");
  Event(object_, EV_OTHER, kEventNoMoreHealth, "global.nohealth += 1;");
  On("score = 10; lives = 1; health = 5; global.nolives = 0; global.nohealth = 0;");
  // Relative score adds 2.5 to 10; the global score reads 12.
  Perform({Act("action_set_score", {"2.5"}, true)});
  EXPECT_EQ(g_Score, 12);
  Perform({Act("action_set_score", {"7"})});
  EXPECT_EQ(g_Score, 7);
  // Lives go 1, 0, -1, and health goes from 5 to 0; each no-more event runs once, as the line
  // after the health check verifies.
  Perform({Act("action_set_life", {"-1"}, true)});
  Perform({Act("action_set_life", {"-1"}, true)});
  EXPECT_EQ(g_Lives, -1);
  Perform({Act("action_set_health", {"-5"}, true)});
  EXPECT_EQ(g_Health, 0);
  // Each event once: the value passed through zero once.
  EXPECT_EQ(Text("string(global.nolives) + ' ' + string(global.nohealth)"), "1 1");
  Perform({Act("action_set_health", {"100"})});
  EXPECT_EQ(g_Health, 100);

  // The shown flags come from the first, third and fifth arguments; 1 and 1.4 show score and
  // health, and 1.6 leaves lives hidden.
  Perform({Act("action_set_caption", {"1", "Points: ", "1.6", "L: ", "1.4", "H: "}, false, {0, 1, 0, 1, 0, 1})});
  EXPECT_TRUE(g_CaptionDisplay.showScore);
  EXPECT_FALSE(g_CaptionDisplay.showLives);
  EXPECT_TRUE(g_CaptionDisplay.showHealth);
  EXPECT_EQ(g_CaptionDisplay.captionScore, "Points: ");
  EXPECT_TRUE(g_CaptionDisplay.scoreDisplaySet);
  // The caption display is global, so it is put back to its defaults for the tests that follow.
  g_CaptionDisplay = CCaptionDisplay{};
}

TEST_F(ActionTest, ParticlesShareOneSystemWithSlots) {
  // A system at depth -10, particle type slot 3, emitter slot 15 over a 0..10 rectangle, and a
  // burst of 25 of type 3 from that emitter.
  Perform({
      Act("action_partsyst_create", {"-10"}),
      Act("action_parttype_create_old", {"3", "pt_shape_pixel", "1", "2", "c_red", "c_blue"}),
      Act("action_parttype_life", {"3", "50", "60"}),
      Act("action_partemit_create", {"15", "ps_shape_rectangle", "0", "10", "0", "10"}),
      Act("action_partemit_burst", {"15", "3", "25"}),
  });
  EXPECT_TRUE(ShownMessages().empty());
  // All 25 burst particles sit in system 0, the one system the actions share.
  EXPECT_EQ(On("return part_particles_count(0);").real, 25);
  EXPECT_EQ(particles::System(0)->depth, -10);

  // An emitter slot that holds nothing.
  Perform({Act("action_partemit_stream", {"4", "3", "1"})});
  EXPECT_EQ(ShownMessages(), std::vector<std::string>{"The particle emitter must first be created."});

  Perform({Act("action_partsyst_clear", {})});
  EXPECT_EQ(On("return part_particles_count(0);").real, 0);
  // Making the system again empties the slots.
  Perform({Act("action_partsyst_create", {"0"}), Act("action_partemit_burst", {"15", "3", "25"})});
  // The emitter made in slot 15 is gone after the system is made again, so the burst only gives
  // the message.
  EXPECT_EQ(ShownMessages(), std::vector<std::string>{"The particle emitter must first be created."});
  Perform({Act("action_partsyst_destroy", {})});
  EXPECT_EQ(On("return part_system_exists(0);").real, 0);
}

TEST_F(ActionTest, ScriptsAndVariablesFromActions) {
  // Five arguments 1 to 5 sum to 15. The scripts must be compiled before action_execute_script can
  // run one.
  AddScript("scr_sum", "return argument0 + argument1 + argument2 + argument3 + argument4;");
  CompileAllScripts();
  EXPECT_EQ(On("return action_execute_script(scr_sum, 1, 2, 3, 4, 5);").real, 15);
  // 42 is not a script id here, so nothing runs and only the message is shown.
  On("action_execute_script(42, 0, 0, 0, 0, 0);");
  EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Trying to execute non-existing script."});
}

TEST_F(ActionTest, MissingResourcesGiveTheirMessages) {
  // Ids 50 and 5 name nothing in the fresh tables. block_ is an existing sprite, so replacing it
  // with a missing file reaches the file check instead.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"action_sound(5, 0)", "Trying to play non-existing sound."},
      {"action_end_sound(5)", "Trying to stop non-existing sound."},
      {"action_replace_sprite(50, 'x.png', 1)", "Trying to replace non-existing resource."},
      {"action_replace_sound(50, 'x.wav')", "Trying to replace non-existing resource."},
      {"action_replace_background(50, 'x.png')", "Trying to replace non-existing resource."},
      {"action_replace_sprite(" + std::to_string(block_) + ", 'missing.png', 1)", "File does not exist."},
      {"action_draw_sprite(50, 0, 0, 0)", "Trying to draw a non-existing sprite."},
      {"action_draw_background(50, 0, 0, 0)", "Trying to draw a non-existing background."},
      {"action_snapshot('')", "Trying to save screen to empty image file name."},
  };
  for (const auto& [call, message] : cases) {
    SCOPED_TRACE(call);
    // Each call runs from a fresh read of the messages and must leave exactly its own one.
    On(call + ";");
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{message});
  }
}

// Every action with no arguments, and with texts where numbers belong:
// messages at most, never a crash. The ones that leave the test (room
// changes, the store, windows and the desktop) are left out.
TEST_F(ActionTest, EveryActionTakesWrongArguments) {
  // Actions that change rooms, show windows or dialogs, sleep, or touch files or the desktop are
  // skipped by name.
  const std::set<std::string> outside = {"action_previous_room", "action_next_room",   "action_current_room",
                                         "action_another_room",  "action_highscore_show", "action_highscore_clear",
                                         "action_webpage",       "action_sleep",       "action_message",
                                         "action_if_question",   "action_show_info",   "action_show_video",
                                         "action_save_game",     "action_load_game",   "action_fullscreen",
                                         "action_snapshot"};
  int seen = 0;
  for (int32_t id = 0; id < FunctionCount(); ++id) {
    const std::string& name = FunctionName(id);
    // rfind with position 0 only matches at the start, so this keeps the names that begin with
    // action_.
    if (name.rfind("action_", 0) != 0 || outside.count(name)) continue;
    ++seen;
    SCOPED_TRACE(name);
    // none keeps default-constructed values; it is passed with a count of 0, so no argument should
    // be read from it.
    RValue none[kMaxArguments];
    RValue texts[kMaxArguments];
    for (RValue& t : texts) t = RValue(RString("text"));
    RValue result;
    FunctionHandler(id)(self, self, 0, result, none);
    // The second call gives the function its declared count, with every argument the text "text",
    // where numbers are expected.
    FunctionHandler(id)(self, self, FunctionArgCount(id), result, texts);
    // Read only to empty the messages, so they do not pile up across functions.
    ShownMessages();
  }
  // A lower bound on the functions seen, so the loop cannot pass by matching nothing.
  EXPECT_GT(seen, 100);
}

}  // namespace
