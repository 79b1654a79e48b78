// Instances: the coupled setters reached from code, the bounding box,
// friction and gravity, and the room's arrays and lists of instances.
#include <gtest/gtest.h>

#include <cmath>

#include "lang_util.h"
#include "resources/Object_Main.h"
#include "resources/Sprite_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Instances.h"
#include "runner/Support_Stream.h"

namespace {

using namespace lang_test;

// Each test starts and ends with empty global sprite and object tables, cleared inside the base
// fixture's setup and teardown, so resources added by one test cannot leak into the next.
class InstanceTest : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    g_Sprites.Clear();
    g_Objects.Clear();
  }
  void TearDown() override {
    g_Sprites.Clear();
    g_Objects.Clear();
    LanguageTest::TearDown();
  }
  // A sprite of w x h with its box and origin, and `frames` frames.
  static int32_t AddSprite(int32_t w, int32_t h, std::array<int32_t, 4> ltrb, int32_t ox = 0, int32_t oy = 0,
                           int32_t frames = 1) {
    auto s = std::make_unique<CSprite>();
    s->width = w;
    s->height = h;
    s->bboxLeft = ltrb[0];
    s->bboxTop = ltrb[1];
    s->bboxRight = ltrb[2];
    s->bboxBottom = ltrb[3];
    s->xOrigin = ox;
    s->yOrigin = oy;
    // The frames are only counted: three frames give image_number 3, and image_index 2 is in range
    // only when there are at least three.
    s->frames.resize(static_cast<size_t>(frames));
    return g_Sprites.Append(std::move(s), "spr");
  }
  // Both arguments default to -1; the instance test of a missing object shows an instance ends up
  // with sprite_index -1 when no sprite is given.
  static int32_t AddObject(int32_t parent = -1, int32_t sprite = -1) {
    auto o = std::make_unique<CObject>();
    o->parent = parent;
    o->sprite = sprite;
    return g_Objects.Append(std::move(o), "obj");
  }
};

// Setting one side recomputes the other, with y growing downward: hspeed 3 and vspeed -3 give
// direction 45 and speed sqrt(18), about 4.243, and direction 90 with speed 5 gives vspeed -5.
// Directions wrap into 0..360, so 450 becomes 90 and -90 becomes 270.
TEST_F(InstanceTest, SpeedAndDirectionFollowTheirComponents) {
  struct Case {
    const char* program;
    double expected;
  };
  const Case cases[] = {
      {"hspeed = 3; vspeed = -3; return direction", 45},
      {"hspeed = 3; vspeed = -3; return speed", std::sqrt(18.0)},
      {"direction = 450; return direction", 90},
      {"direction = -90; return direction", 270},
      {"direction = 90; speed = 5; return hspeed", 0},
      {"direction = 90; speed = 5; return vspeed", -5},
      {"vspeed = 2; return direction", 270},
      {"hspeed = -4; return direction", 180},
      {"speed = 2; direction = 180; return hspeed", -2},
  };
  for (const Case& c : cases) {
    // A fresh instance for every case keeps the components set by one program out of the next.
    self_ = CInstance(100001, 0, 0, 0);
    RValue v = Value(c.program);
    EXPECT_DOUBLE_EQ(v.real, c.expected) << c.program;
  }
}

TEST_F(InstanceTest, FrictionStopsAtZeroAndGravityPullsAlongItsDirection) {
  struct Case {
    double speed, friction, expected;
  };
  for (Case c : {Case{0.3, 0.5, 0}, Case{-2, 0.5, -1.5}, Case{4, 1, 3}, Case{0, 1, 0}}) {
    CInstance i(1, 0, 0, 0);
    i.SetSpeed(c.speed);
    i.friction = c.friction;
    i.ApplyFrictionAndGravity();
    EXPECT_DOUBLE_EQ(i.speed, c.expected) << c.speed << " " << c.friction;
  }
  // With only gravity set, each step adds 0.5 downward, so two steps give vspeed 1, speed 1 and
  // direction 270.
  CInstance falling(1, 0, 0, 0);
  falling.gravity = 0.5;
  falling.ApplyFrictionAndGravity();
  falling.ApplyFrictionAndGravity();
  EXPECT_DOUBLE_EQ(falling.vspeed, 1);
  EXPECT_DOUBLE_EQ(falling.direction, 270);
  EXPECT_DOUBLE_EQ(falling.speed, 1);
}

// Each edge is x or y plus (box edge minus origin) times the scale. For the masked case, left is
// 100 + (2 - 8) * 2 = 88, right is 100 + (13 - 8) * 2 = 110, and top and bottom are 100 - 6 = 94
// and 100 + 5 = 105.
TEST_F(InstanceTest, TheBoxFollowsSpriteMaskScaleAndAngle) {
  int32_t wide = AddSprite(32, 16, {0, 0, 31, 15});
  int32_t centred = AddSprite(16, 16, {2, 2, 13, 13}, 8, 8);
  // Gathers the edges in left, top, right, bottom order so a whole box compares in one
  // expectation.
  auto box = [](const CInstance& i) { return std::array{i.bbox_left, i.bbox_top, i.bbox_right, i.bbox_bottom}; };

  CInstance i(1, 0, 100, 100);
  EXPECT_EQ(box(i), (std::array{kNoBox, kNoBox, kNoBox, kNoBox}));  // no sprite, no mask
  i.SetSpriteIndex(wide);
  EXPECT_EQ(box(i), (std::array{100, 100, 131, 115}));
  // At 90 degrees the 31-pixel width turns upward from the origin: y runs from 100 - 31 = 69 to
  // 100, and x from 100 to 100 + 15.
  i.SetImageAngle(90);
  EXPECT_EQ(box(i), (std::array{100, 69, 115, 100}));
  i.SetImageAngle(0);
  i.SetImageXScale(-1);  // mirrored: left and right swap back into order
  EXPECT_EQ(box(i), (std::array{69, 100, 100, 115}));
  i.SetMaskIndex(centred);  // the mask decides, the sprite stays drawn
  i.SetImageXScale(2);
  EXPECT_EQ(box(i), (std::array{88, 94, 110, 105}));
  EXPECT_EQ(i.sprite_index, wide);
  // Moving the instance refreshes the box: 0 + (2 - 8) * 2 = -12.
  i.SetX(0);
  EXPECT_EQ(i.bbox_left, -12);
}

// Each variable's setter shapes the value it stores. A new sprite resets image_index to 0.
// image_single 2 gives image_speed 0 and image_index 2, and -1 gives image_speed 1. alarm[12]
// lands on alarm[0], and 5.6 rounds to 6. Unset alarms read -1. solid rounds 0.6 to 1 and 0.4 to
// 0. The path positions clamp into 0..1. depth alone keeps its fraction.
TEST_F(InstanceTest, SettersRoundClampAndRefuseAsTheVariableSays) {
  int32_t three = AddSprite(8, 8, {0, 0, 7, 7}, 0, 0, 3);
  int32_t one = AddSprite(8, 8, {0, 0, 7, 7});
  struct Case {
    std::string program;
    double expected;
  };
  const Case cases[] = {
      {"sprite_index = " + std::to_string(three) + "; image_index = 2; sprite_index = " + std::to_string(one) +
           "; return image_index",
       0},
      {"sprite_index = " + std::to_string(three) + "; image_index = 2.5; return image_number", 3},
      {"image_single = 2; return image_speed * 10 + image_index", 2},
      {"image_single = -1; return image_speed", 1},
      {"image_speed = 0.5; return image_single", -1},
      {"alarm[12] = 5.6; return alarm[0]", 6},
      {"alarm[3] = 7; return alarm[3] + alarm[5]", 7 - 1},
      {"solid = 0.6; return solid", 1},
      {"solid = 0.4; return solid", 0},
      {"visible = 0; return visible", 0},
      {"path_position = 1.5; return path_position", 1},
      {"path_positionprevious = -2; return path_positionprevious", 0},
      {"timeline_index = 2.5; return timeline_index", 2},
      {"image_blend = 255.4; return image_blend", 255},
      {"depth = -3.5; return depth", -3.5},
  };
  for (const Case& c : cases) {
    self_ = CInstance(100001, 0, 0, 0);
    EXPECT_DOUBLE_EQ(Value(c.program).real, c.expected) << c.program;
  }
  // Read-only variables refuse the assignment with a runtime error that carries this phrase.
  for (const char* readOnly : {"id = 3", "object_index = 1", "bbox_left = 0", "path_index = 0", "image_number = 2"})
    EXPECT_EQ(RunError(readOnly).find("Cannot assign to the variable") != std::string::npos, true) << readOnly;
}

// The box comes from the object's sprite at 40,50 with origin 5,10: left 40 + 1 - 5 = 36, top 50 +
// 2 - 10 = 42, right 40 + 8 - 5 = 43, bottom 50 + 18 - 10 = 58.
TEST_F(InstanceTest, ConstructionTakesTheObjectsProperties) {
  int32_t sprite = AddSprite(10, 20, {1, 2, 8, 18}, 5, 10);
  auto o = std::make_unique<CObject>();
  o->sprite = sprite;
  o->depth = -7;
  o->solid = true;
  o->visible = false;
  o->persistent = true;
  int32_t object = g_Objects.Append(std::move(o), "obj_player");
  CInstance i(100005, object, 40, 50);
  EXPECT_EQ(i.sprite_index, sprite);
  EXPECT_EQ(i.depth, -7);
  EXPECT_TRUE(i.solid);
  EXPECT_FALSE(i.visible);
  EXPECT_TRUE(i.persistent);
  EXPECT_EQ(i.xstart, 40);
  EXPECT_EQ(i.yprevious, 50);
  EXPECT_EQ((std::array{i.bbox_left, i.bbox_top, i.bbox_right, i.bbox_bottom}), (std::array{36, 42, 43, 58}));
  EXPECT_EQ(i.alarm[11], -1);
  EXPECT_EQ(i.ObjectRef(), g_Objects.Get(object));
  // Object 77 was never added, so there is no object to refer to and no sprite to take.
  CInstance missing(1, 77, 0, 0);
  EXPECT_EQ(missing.ObjectRef(), nullptr);
  EXPECT_EQ(missing.sprite_index, -1);
}

// OfObject counts descendants through any number of parent links and keeps append order, while
// ExactlyOf takes only that object. An index no object has gives an empty list.
TEST_F(InstanceTest, RoomListsFollowParentsAndChanges) {
  int32_t parent = AddObject();
  int32_t child = AddObject(parent);
  int32_t grandchild = AddObject(child);
  CRoomInstances room;
  // The room takes ownership of each instance and hands back the pointer it keeps, which the later
  // comparisons rely on.
  auto add = [&](int32_t id, int32_t object, double depth) {
    auto i = std::make_unique<CInstance>(id, object, 0, 0);
    i->depth = depth;
    return room.Append(std::move(i));
  };
  CInstance* a = add(1, parent, 5);
  CInstance* b = add(2, grandchild, 10);
  CInstance* c = add(3, child, 5);
  CInstance* d = add(4, parent, 20);
  EXPECT_EQ(room.OfObject(parent), (std::vector<CInstance*>{a, b, c, d}));
  EXPECT_EQ(room.OfObject(child), (std::vector<CInstance*>{b, c}));
  EXPECT_EQ(room.ExactlyOf(parent), (std::vector<CInstance*>{a, d}));
  EXPECT_TRUE(room.OfObject(99).empty());

  // Sorting by depth is stable and leaves the lists alone.
  room.SortByDepth();
  // Higher depth comes first (20, 10, 5, 5), and a keeps its place ahead of c because both share
  // depth 5.
  EXPECT_EQ(room.active, (std::vector<CInstance*>{d, b, a, c}));
  EXPECT_EQ(room.ExactlyOf(parent), (std::vector<CInstance*>{a, d}));

  // Deactivated ones go to the end of the inactive array; activated ones
  // come back at the end of the active array.
  b->deactivated = true;
  d->deactivated = true;
  room.ApplyActivation();
  EXPECT_EQ(room.active, (std::vector<CInstance*>{a, c}));
  // Deactivated instances move across in their active order, which is why d, sorted ahead of b,
  // comes first.
  EXPECT_EQ(room.inactive, (std::vector<CInstance*>{d, b}));
  EXPECT_EQ(room.OfObject(parent), (std::vector<CInstance*>{a, c}));
  d->deactivated = false;
  room.ApplyActivation();
  EXPECT_EQ(room.active, (std::vector<CInstance*>{a, c, d}));
  EXPECT_EQ(room.FindById(4), d);
  EXPECT_EQ(room.FindById(2), nullptr);  // inactive instances are not found

  c->marked_deleted = true;
  EXPECT_EQ(room.FindById(3), c);  // until removal, marked ones are still there
  // It reports whether anything was removed, so a second call with nothing marked returns false.
  EXPECT_TRUE(room.RemoveMarked());
  EXPECT_FALSE(room.RemoveMarked());
  EXPECT_EQ(room.active, (std::vector<CInstance*>{a, d}));
  EXPECT_EQ(room.FindById(3), nullptr);
  EXPECT_TRUE(room.OfObject(child).empty());

  // Copies are deep and keep ids; a saved room reads back the same.
  CRoomInstances copy;
  copy.CopyFrom(room);
  ASSERT_EQ(copy.active.size(), 2u);
  EXPECT_NE(copy.active[0], a);
  EXPECT_EQ(copy.active[1]->id, 4);
  EXPECT_EQ(copy.inactive.size(), 1u);
  a->variables.SetValue(VariableId("hp"), 0, RValue(3.0));
  CStream s;
  room.Write(s);
  s.Seek(0);
  CRoomInstances loaded;
  loaded.Read(s);
  ASSERT_EQ(loaded.active.size(), 2u);
  EXPECT_EQ(loaded.inactive.size(), 1u);
  EXPECT_EQ(loaded.active[0]->variables.Find(VariableId("hp"))->value.real, 3);
  EXPECT_EQ(loaded.OfObject(parent).size(), 2u);
}

}  // namespace
