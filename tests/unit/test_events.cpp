// Events and the running game's requests: action lists with blocks,
// questions, repeats and exits; inheritance of events; the event lists;
// lives and health; the instance functions; saved games that cannot be
// loaded.
#include <gtest/gtest.h>

#include <fstream>

#include "lang_util.h"
#include "resources/Object_Main.h"
#include "resources/Room_Main.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Instance_Main.h"
#include "run/Run_Main.h"
#include "run/Run_Step.h"
#include "runner/Runner_Global.h"
#include "runner/Support_Stream.h"

namespace {

using namespace lang_test;

// Returns its first argument as a real, so a Question built with the text "1" answers yes and "0"
// answers no.
void F_TestAnswer(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) { SetReal(result, args[0].real); }

// Each test starts with no objects or rooms, a fresh CRoom as current room 0, the instance id
// counter set to 100000 and global.log holding an empty string.
class EventTest : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    // The static flag outlives each test in the process, so test_answer is registered on the first
    // SetUp only.
    static bool registered = false;
    if (!registered) RegisterFunction("test_answer", F_TestAnswer, 1);
    registered = true;
    g_Objects.Clear();
    g_Rooms.Clear();
    g_RuntimeRooms.clear();
    g_LastInstanceId = 100000;
    room_ = std::make_unique<CRoom>();
    SetCurrentRoom(0, room_.get());
    // Log actions append with +=, so global.log must already hold a string before any event runs.
    Run("global.log = '';");
  }
  void TearDown() override {
    // The current room is cleared before room_ is destroyed, so it never points at a freed room.
    SetCurrentRoom(-1, nullptr);
    room_.reset();
    g_RuntimeRooms.clear();
    g_Objects.Clear();
    g_Rooms.Clear();
    LanguageTest::TearDown();
  }

  // Only the kind is set, which is all the begin, end, else and exit markers need.
  static records::ActionData Kind(int32_t kind) {
    records::ActionData a;
    a.kind = kind;
    return a;
  }
  // A code action that appends `letter` to global.log.
  static records::ActionData Log(const std::string& letter) {
    // The single argument text is the code the action runs.
    records::ActionData a = Kind(ACTION_CODE);
    a.executionType = EXECUTE_CODE;
    a.argumentCount = 1;
    a.argumentKinds = {1};
    a.argumentTexts = {"global.log += '" + letter + "';"};
    return a;
  }
  static records::ActionData Code(const std::string& code) {
    // Starts from Log's code action with an empty letter and swaps in the given code.
    records::ActionData a = Log("");
    a.argumentTexts = {code};
    return a;
  }
  // Calls test_answer with the answer text as its argument; when appliesTo is given, such as 7 in
  // the first test, the question is asked about that object's instances.
  static records::ActionData Question(const std::string& answer, int32_t appliesTo = -1) {
    records::ActionData a;
    a.executionType = EXECUTE_FUNCTION;
    a.functionName = "test_answer";
    a.isQuestion = true;
    a.mayApplyTo = true;
    a.appliesTo = appliesTo;
    a.argumentCount = 1;
    a.argumentKinds = {0};
    a.argumentTexts = {answer};
    return a;
  }
  // The count is argument text, so an expression works: "1+1" repeats twice.
  static records::ActionData Repeat(const std::string& count) {
    records::ActionData a = Kind(ACTION_REPEAT);
    a.argumentCount = 1;
    a.argumentKinds = {0};
    a.argumentTexts = {count};
    return a;
  }

  // A new object with the given parent and events (type, number, actions).
  struct EventSpec {
    int32_t type;
    int32_t number;
    std::vector<records::ActionData> actions;
  };
  // Each EventSpec becomes one EventData appended to that event of the new object, which is named
  // obj followed by the object count before the append; Prepare must succeed before the index is
  // returned.
  int32_t AddObject(int32_t parent, std::vector<EventSpec> events) {
    auto object = std::make_unique<CObject>();
    object->parent = parent;
    for (const EventSpec& e : events) object->Event(e.type, e.number)->Append(records::EventData{e.actions});
    int32_t index = g_Objects.Append(std::move(object), "obj" + std::to_string(g_Objects.Count()));
    EXPECT_TRUE(g_Objects.Get(index)->Prepare(index));
    return index;
  }
  CInstance* Place(int32_t object, double x = 0, double y = 0) {
    // Adds an instance with the next instance id to the current room.
    return g_Room->Append(std::make_unique<CInstance>(NextInstanceId(), object, x, y));
  }
  std::string LogText() { return std::string(Value("return global.log;").str.View()); }

  std::unique_ptr<CRoom> room_;
};

TEST_F(EventTest, ActionListsFollowBlocksQuestionsRepeatsAndExits) {
  using A = std::vector<records::ActionData>;
  const records::ActionData begin = Kind(ACTION_BEGIN), end = Kind(ACTION_END), otherwise = Kind(ACTION_ELSE),
                            exit = Kind(ACTION_EXIT);
  struct Case {
    const char* name;
    A actions;
    const char* log;
  };
  // A repeat applies to the action or block right after it, as "xaaa" shows; an exit ends the
  // whole list even inside a repeated block; and the question with appliesTo 7 runs its action
  // although test_answer would say no.
  const Case cases[] = {
      {"yes runs the action, not the else", {Question("1"), Log("a"), otherwise, Log("b")}, "a"},
      {"no runs the else", {Question("0"), Log("a"), otherwise, Log("b")}, "b"},
      {"yes with blocks", {Question("1"), begin, Log("a"), Log("c"), end, otherwise, begin, Log("b"), end, Log("d")},
       "acd"},
      {"no with blocks", {Question("0"), begin, Log("a"), end, otherwise, begin, Log("b"), Log("b"), end, Log("d")},
       "bbd"},
      {"nested blocks are skipped whole", {Question("0"), begin, begin, Log("a"), end, Log("a"), end, Log("d")}, "d"},
      {"the last action repeated", {Log("x"), Repeat("3"), Log("a")}, "xaaa"},
      {"a repeat of 0 skips the next action", {Repeat("0"), Log("a"), Log("b")}, "b"},
      {"a repeated block", {Repeat("1+1"), begin, Log("a"), Log("b"), end, Log("c")}, "ababc"},
      {"exit in the list", {Log("a"), exit, Log("b")}, "a"},
      {"exit in a block", {begin, Log("a"), exit, Log("b"), end, Log("c")}, "a"},
      {"exit in a repeated block", {Repeat("3"), begin, Log("a"), exit, end, Log("c")}, "a"},
      {"exit repeated", {Log("a"), Repeat("3"), exit, Log("c")}, "a"},
      {"a question about no instances is true", {Question("0", 7), Log("a")}, "a"},
      {"a game end stops the rest", {Log("a"), Code("game_end();"), Log("b")}, "a"},
  };
  for (const Case& c : cases) {
    g_Objects.Clear();
    // game_end() leaves a pending change, so it is reset before and after each case to keep it
    // from carrying into the next one.
    g_PendingChange = kPendingNone;
    Run("global.log = '';");
    // Object 7 exists and has no instances.
    int32_t object = AddObject(-1, {{EV_STEP, 0, c.actions}});
    // After the clear above, the event's object and these seven take indices up to 7.
    for (int i = 0; i < 7; ++i) AddObject(-1, {});
    // self_ serves as both self and other.
    PerformEvent(&self_, &self_, object, EV_STEP, 0);
    g_PendingChange = kPendingNone;
    EXPECT_EQ(LogText(), c.log) << c.name;
  }
}

TEST_F(EventTest, EventsAreInheritedAndNameWhereTheyWereFound) {
  int32_t parent = AddObject(-1, {{EV_STEP, 0, {Log("p"), Code("global.found = event_object;")}}});
  int32_t child = AddObject(parent, {{EV_STEP, 0, {Log("c"), Code("event_inherited();")}}});
  int32_t grandchild = AddObject(child, {{EV_STEP, 0, {Log("g"), Code("event_inherited();")}}});
  int32_t bare = AddObject(parent, {});
  // Each level logs its letter and then calls event_inherited, so the chain runs grandchild,
  // child, parent and logs "gcp".
  PerformEvent(&self_, &self_, grandchild, EV_STEP, 0);
  EXPECT_EQ(LogText(), "gcp");

  // A child without the event runs its parent's, which names the parent.
  Run("global.log = '';");
  // Saved to check that running an inherited event puts g_EventObject back.
  const int32_t running = g_EventObject;
  PerformEvent(&self_, &self_, bare, EV_STEP, 0);
  EXPECT_EQ(LogText(), "p");
  // event_object inside the parent's code names the parent, the object where the event was found,
  // not bare.
  EXPECT_EQ(Value("return global.found;").real, parent);
  EXPECT_EQ(g_EventObject, running);  // restored afterwards

  // The step list holds every object that has or inherits step event 0, bare included although it
  // has no events of its own, in index order.
  BuildEventLists();
  EXPECT_EQ(EventObjects(EV_STEP, 0), (std::vector<int32_t>{parent, child, grandchild, bare}));
  EXPECT_TRUE(EventObjects(EV_STEP, 1).empty());
  EXPECT_TRUE(EventObjects(EV_KEYBOARD, 200).empty());
}

TEST_F(EventTest, ACollisionWithAParentServesItsChildren) {
  int32_t wall = AddObject(-1, {});
  int32_t brick = AddObject(wall, {});
  // The ball's collision event is with wall, and brick has wall as its parent.
  int32_t ball = AddObject(-1, {{EV_COLLISION, wall, {Code("global.n = event_number; global.o = event_object;")}}});
  // Running it against brick finds the wall event; event_number still reports brick, and
  // event_object reports the ball that owns the event.
  PerformEvent(&self_, &other_, ball, EV_COLLISION, brick);
  EXPECT_EQ(Value("return global.n;").real, brick);
  EXPECT_EQ(Value("return global.o;").real, ball);
  BuildEventLists();
  // Two pairs: the ball with wall, and the ball with brick through wall's event, in that order.
  ASSERT_EQ(CollisionPairs().size(), 2u);
  EXPECT_EQ(CollisionPairs()[0].other, wall);
  EXPECT_EQ(CollisionPairs()[1].other, brick);
}

TEST_F(EventTest, LivesAndHealthRaiseTheirEventsOnceWhenTheyRunOut) {
  // Two instances of this object each receive the event, so every running-out adds two letters.
  int32_t object = AddObject(-1, {{EV_OTHER, kEventNoMoreLives, {Log("L")}}, {EV_OTHER, kEventNoMoreHealth, {Log("H")}}});
  Place(object);
  Place(object);
  g_Health = 100;
  // lives falling to 0 fires once and -1 does not fire again; health falling from 5 to 0 fires
  // once and -2 does not fire again; with two instances that gives "LLHH".
  Run("lives = 1; lives = 0; lives = -1; lives = 3; health = 5; health = 0; health = -2;");
  EXPECT_EQ(LogText(), "LLHH");
  // lives takes 2.6 as 3, rounded.
  EXPECT_EQ(Value("lives = 2.6; return lives;").real, 3);
}

TEST_F(EventTest, InstanceFunctionsFindCreateAndChange) {
  int32_t parent = AddObject(-1, {{EV_CREATE, 0, {Log("c")}}, {EV_DESTROY, 0, {Log("d")}}});
  int32_t child = AddObject(parent, {});
  CInstance* first = Place(parent, 10, 0);
  CInstance* second = Place(child, 30, 0);
  // A deleted instance at x 20, between the other two, which every function below must skip.
  Place(child, 20, 0)->marked_deleted = true;
  const std::string p = std::to_string(parent);
  struct Case {
    std::string program;
    double expected;
  };
  // second is index 1 of the parent's instances because the child's instance counts for the
  // parent; index 2 would be the deleted one, so the answer is -4, the value the missing-object
  // case below also gives. Near 25, first is 15 away and second 5; at 20 both are 10 away. An
  // instance id stands for a single instance, so its index 1 is -4.
  const Case cases[] = {
      {"return instance_find(" + p + ", 1);", static_cast<double>(second->id)},
      {"return instance_find(" + p + ", 2);", -4},
      {"return instance_number(" + p + ");", 2},
      {"return instance_number(" + std::to_string(child) + ");", 1},
      {"return instance_exists(" + std::to_string(second->id) + ");", 1},
      {"return instance_find(" + std::to_string(second->id) + ", 1);", -4},
      {"return instance_nearest(25, 0, " + p + ");", static_cast<double>(second->id)},
      {"return instance_nearest(20, 0, " + p + ");", static_cast<double>(first->id)},  // a tie keeps the first
      {"return instance_furthest(0, 0, " + p + ");", static_cast<double>(second->id)},
      {"return instance_nearest(0, 0, " + std::to_string(first->id) + ");", -4},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.program).real, c.expected) << c.program;

  // A missing object makes nothing, reports and answers noone.
  ui_.dialogs.clear();
  // With DisplayErrors set, the error becomes a dialog that ui_ records.
  g_Settings.DisplayErrors = true;
  EXPECT_EQ(Value("return instance_create(0, 0, 99);").real, -4);
  ASSERT_EQ(ui_.dialogs.size(), 1u);
  EXPECT_NE(ui_.dialogs[0].text.find("Creating instance for non-existing object: 99"), std::string::npos);

  // New instances take the next id and get their create event.
  g_LastInstanceId = 100500;
  Run("global.log = '';");
  // The new id is the last id plus one: 100500 gives 100501.
  EXPECT_EQ(Value("return instance_create(5, 6, " + p + ");").real, 100501);
  EXPECT_EQ(LogText(), "c");

  // Changing twice in one event leaves two new instances with the old id.
  Run("global.log = '';");
  size_t before = g_Room->active.size();
  const int32_t oldId = first->id;
  // The first change runs the destroy and create events, giving "dc"; the second, with false, runs
  // none; each call appends an instance of child that keeps the old id.
  RunFor(first, first, "instance_change(" + std::to_string(child) + ", true); instance_change(" +
                           std::to_string(child) + ", false);");
  EXPECT_EQ(LogText(), "dc");
  EXPECT_TRUE(first->marked_deleted);
  ASSERT_EQ(g_Room->active.size(), before + 2);
  for (size_t k = before; k < before + 2; ++k) {
    EXPECT_EQ(g_Room->active[k]->id, oldId);
    EXPECT_EQ(g_Room->active[k]->object_index, child);
    EXPECT_FALSE(g_Room->active[k]->marked_deleted);
  }
}

TEST_F(EventTest, DeactivationHidesInstancesUntilActivated) {
  int32_t object = AddObject(-1, {});
  CInstance* inside = Place(object, 10, 10);
  CInstance* outside = Place(object, 500, 500);
  // Bounding boxes are set by hand so the regions below have something to test: inside lies within
  // (0,0)-(100,100), outside does not.
  inside->bbox_left = inside->bbox_top = 10;
  inside->bbox_right = inside->bbox_bottom = 20;
  outside->bbox_left = outside->bbox_top = 500;
  outside->bbox_right = outside->bbox_bottom = 510;
  const std::string o = std::to_string(object);
  // With inside false, the instances outside the region are deactivated, and instance_number
  // counts only active ones.
  EXPECT_EQ(Value("instance_deactivate_region(0, 0, 100, 100, false, false); return instance_number(" + o + ");").real, 1);
  EXPECT_TRUE(outside->deactivated);
  EXPECT_EQ(Value("instance_deactivate_object(" + o + "); return instance_number(" + o + ");").real, 0);
  // Activating with inside true brings back only inside, which becomes index 0.
  EXPECT_EQ(Value("instance_activate_region(0, 0, 100, 100, true); return instance_find(" + o + ", 0);").real,
            inside->id);
  EXPECT_EQ(Value("instance_activate_all(); return instance_number(" + o + ");").real, 2);
  // A reactivated instance is appended at the end of the active list.
  EXPECT_EQ(g_Room->active.back(), outside);
}

TEST_F(EventTest, SavedGamesThatCannotBeLoadedLeaveTheGameAlone) {
  g_Game.gameId = 77;
  g_Settings.DisplayErrors = true;
  int32_t object = AddObject(-1, {});
  // The room moves into g_RuntimeRooms so the save has a runtime room to write; room_ is null
  // afterwards, and resetting a null unique_ptr in TearDown does nothing.
  g_RuntimeRooms.resize(1);
  g_RuntimeRooms[0] = std::move(room_);
  SetCurrentRoom(0, g_RuntimeRooms[0].get());
  Place(object, 3, 4);
  Run("global.v = 5;");
  SaveGame("good.sav");

  std::vector<uint8_t> good;
  {
    std::ifstream in("good.sav", std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Over 100 bytes, the half kept for cut.sav is a real but incomplete file.
  ASSERT_GT(good.size(), 100u);
  auto write = [](const char* name, std::vector<uint8_t> bytes) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  };
  std::vector<uint8_t> otherGame = good;
  // Byte 4 set to 78, one above gameId 77, is reported as a save of another game; byte 0 changed
  // below is reported as another version.
  otherGame[4] = 78;
  write("other.sav", otherGame);
  std::vector<uint8_t> otherVersion = good;
  otherVersion[0] = 30;
  write("version.sav", otherVersion);
  write("cut.sav", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));

  // Values changed after the save show whether a failed load touched the game.
  Run("global.v = 6; x = 1;");
  CInstance* before = g_Room->active[0];
  struct Case {
    const char* file;
    const char* message;
  };
  for (Case c : {Case{"other.sav", "This is a save file for a different game!"},
                 Case{"version.sav", "Cannot load game saved with other version."},
                 Case{"cut.sav", "Failed to load game from file cut.sav"}, Case{"missing.sav", nullptr}}) {
    ui_.dialogs.clear();
    // A missing file shows no dialog at all; every case must leave global.v at 6 and the same
    // instance first in the room.
    LoadGame(c.file);
    if (c.message) {
      ASSERT_EQ(ui_.dialogs.size(), 1u) << c.file;
      EXPECT_NE(ui_.dialogs[0].text.find(c.message), std::string::npos) << ui_.dialogs[0].text;
    } else {
      EXPECT_TRUE(ui_.dialogs.empty());
    }
    EXPECT_EQ(Value("return global.v;").real, 6) << c.file;
    EXPECT_EQ(g_Room->active[0], before) << c.file;
  }

  // The good file brings everything back.
  LoadGame("good.sav");
  EXPECT_EQ(Value("return global.v;").real, 5);
  // The loaded room holds exactly the one saved instance, at its saved x and of its saved object.
  ASSERT_EQ(g_Room->active.size(), 1u);
  EXPECT_EQ(g_Room->active[0]->x, 3);
  EXPECT_EQ(g_Room->active[0]->ObjectRef(), g_Objects.Get(object));
}

TEST_F(EventTest, RoomRequestsCheckTheRoomsAndTheOrder) {
  // Rooms 0 to 2 exist, but the order holds only 2 then 0, so room 1 is outside it and room 2
  // comes first.
  for (int i = 0; i < 3; ++i) g_Rooms.Append(std::make_unique<CRoom>(), "rm" + std::to_string(i));
  g_RoomOrder = {2, 0};
  g_Settings.DisplayErrors = true;
  SetCurrentRoom(2, room_.get());
  struct Case {
    const char* program;
    int32_t pending;
    const char* message;
  };
  // A pending change names the target room: goto(1) gives 1 even though 1 is not in the order,
  // assigning room gives 0, next from 2 gives 0 and restart gives 2; an unknown room, or a
  // previous before the first, stops with a fatal error.
  const Case cases[] = {
      {"room_goto(1);", 1, nullptr},
      {"room = 0;", 0, nullptr},
      {"room_goto_next();", 0, nullptr},
      {"room_restart();", 2, nullptr},
      {"room_goto(5);", kPendingFatalStop, "Unexisting room number: 5"},
      {"room_goto_previous();", kPendingFatalStop, "Moving to previous room before the first room."},
      {"game_restart();", kPendingRestart, nullptr},
  };
  for (const Case& c : cases) {
    g_PendingChange = kPendingNone;
    // Pending change, error state and dialogs are cleared before each program so none of them
    // carries over from the program before.
    g_Error.aborted = false;
    ui_.dialogs.clear();
    Run(c.program);
    EXPECT_EQ(g_PendingChange, c.pending) << c.program;
    if (c.message) {
      ASSERT_EQ(ui_.dialogs.size(), 1u) << c.program;
      EXPECT_NE(ui_.dialogs[0].text.find(c.message), std::string::npos) << ui_.dialogs[0].text;
    }
  }
  g_PendingChange = kPendingNone;
  // The next room after 2 is 0 and the one before 2 is -1, so 0 * 10 + -1 gives -1.
  EXPECT_EQ(Value("return room_next(2) * 10 + room_previous(2);").real, -1);
  // Room 0 is last in the order, so the room before it is 2; room 7 is not in the order, so its
  // next is -1.
  EXPECT_EQ(Value("return room_previous(0);").real, 2);
  EXPECT_EQ(Value("return room_next(7);").real, -1);
  SetCurrentRoom(0, room_.get());
  // From 0, the last room in the order, going on is fatal.
  Run("room_goto_next();");
  EXPECT_EQ(g_PendingChange, kPendingFatalStop);
  g_PendingChange = kPendingNone;
  // g_RoomOrder is global and the fixture does not reset it, so it is emptied here.
  g_RoomOrder.clear();
}

}  // namespace
