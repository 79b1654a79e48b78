// Collisions: the shape tests by box and by mask (under scale and
// rotation), the collision phase with its event order and solid handling,
// the boundary events, and the collision, place and position functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "motion/Motion_BoxIndex.h"
#include "motion/Motion_Collision.h"
#include "motion/Motion_Main.h"
#include "motion_util.h"

namespace {

using namespace motion_test;

// A right triangle: row r has its first r + 1 pixels set.
const std::vector<std::string> kTriangle = {
    "#....",
    "##...",
    "###..",
    "####.",
    "#####",
};

class CollisionTest : public MotionTest {
protected:
  // The triangle at (10, 10): its box is (10, 10, 14, 14), its top right
  // half transparent.
  CInstance* Triangle(bool precise = true) { return Place(AddObject(AddSprite(kTriangle, precise)), 10, 10); }
};

TEST_F(CollisionTest, PointsRoundHalfToEvenAndReadTheMaskWhenPrecise) {
  const CInstance& t = *Triangle();
  struct Case {
    double x, y;
    bool byBox, precise;
  };
  const Case cases[] = {
      {10, 14, true, true},     // opaque corner
      {14, 10, true, false},    // transparent corner, inside the box
      {15, 10, false, false},   // outside the box
      {10.5, 11, true, true},   // 10.5 rounds to 10: column 0 is set
      {11.5, 11, true, false},  // 11.5 rounds to 12: column 2 of row 1 is not
      {9.5, 10, true, true},    // 9.5 rounds to 10
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CollidesPoint(t, c.x, c.y, false), c.byBox) << c.x << "," << c.y;
    EXPECT_EQ(CollidesPoint(t, c.x, c.y, true), c.precise) << c.x << "," << c.y;
  }
}

TEST_F(CollisionTest, RectanglesEllipsesAndLinesMeetTheBoxAndThenTheMask) {
  const CInstance& t = *Triangle();
  struct Case {
    const char* what;
    bool (*test)(const CInstance&, double, double, double, double, bool);
    double x1, y1, x2, y2;
    bool byBox, precise;
  };
  const Case cases[] = {
      {"rectangle over the transparent corner", CollidesRectangle, 13, 10, 14, 11, true, false},
      {"rectangle over the opaque corner, corners given reversed", CollidesRectangle, 20, 20, 13, 13, true, true},
      {"rectangle beside the box", CollidesRectangle, 15, 0, 20, 20, false, false},
      // The ellipse's rectangle overlaps the box at (14, 14) only, and that
      // corner lies outside the ellipse.
      {"ellipse whose rectangle only grazes the box", CollidesEllipse, 14, 14, 24, 24, false, false},
      {"rectangle with that corner", CollidesRectangle, 14, 14, 24, 24, true, true},
      {"ellipse across the box's columns", CollidesEllipse, 10, 0, 14, 20, true, true},
      {"ellipse over the transparent corner only", CollidesEllipse, 13, 5, 20, 11, true, false},
      {"diagonal line along the opaque edge", CollidesLine, 10, 10, 14, 14, true, true},
      {"diagonal line above it", CollidesLine, 11, 10, 14, 13, true, false},
      {"steep line through the opaque part", CollidesLine, 11, 0, 12, 20, true, true},
      {"horizontal line through the transparent part", CollidesLine, 12, 10, 30, 10, true, false},
      {"horizontal line through the opaque part", CollidesLine, 0, 14, 30, 14, true, true},
      {"line whose clipped part passes below the box", CollidesLine, 0, 30, 20, 10, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.test(t, c.x1, c.y1, c.x2, c.y2, false), c.byBox) << c.what;
    EXPECT_EQ(c.test(t, c.x1, c.y1, c.x2, c.y2, true), c.precise) << c.what;
  }
}

TEST_F(CollisionTest, ALineIsClippedToTheBoxBeforeItsHeightIsCompared) {
  // The bounding rectangles overlap, but clipped to x 80..100 the line
  // runs at y 80..100, below the box (80, 0, 100, 10).
  CInstance* block = Place(AddObject(AddBlock(21, 11)), 80, 0);
  EXPECT_EQ(Box(*block), (std::array{80, 0, 100, 10}));
  EXPECT_FALSE(CollidesLine(*block, 0, 0, 100, 100, false));
  EXPECT_TRUE(CollidesLine(*block, 0, 0, 100, 5, false));
  // A vertical line less than half a pixel left of the box.
  EXPECT_TRUE(CollidesLine(*block, 79.6, -5, 79.6, 50, false));
}

TEST_F(CollisionTest, MasksFollowRotationAndScale) {
  // A bar of 8 x 1 turned by 45 degrees runs from (100, 100) up to the
  // right; its box is the square around that diagonal.
  int32_t bar = AddSprite({"########"}, true);
  CInstance* turned = Place(AddObject(bar), 100, 100);
  turned->SetImageAngle(45);
  EXPECT_EQ(Box(*turned), (std::array{100, 95, 105, 100}));
  EXPECT_TRUE(CollidesPoint(*turned, 103, 98, true));
  EXPECT_FALSE(CollidesPoint(*turned, 100, 95, true));  // box corner off the diagonal
  EXPECT_TRUE(CollidesPoint(*turned, 100, 95, false));

  // A 2 x 2 checker scaled by 3 covers 6 x 6 pixels in four 3 x 3 cells.
  CInstance* checker = Place(AddObject(AddSprite({"#.", ".#"}, true)), 200, 200);
  checker->SetImageXScale(3);
  checker->SetImageYScale(3);
  EXPECT_EQ(Box(*checker), (std::array{200, 200, 203, 203}));  // the opaque box (0, 0, 1, 1) scaled
  EXPECT_TRUE(CollidesPoint(*checker, 202, 202, true));
  EXPECT_FALSE(CollidesPoint(*checker, 203, 202, true));  // column 1, row 0
  EXPECT_TRUE(CollidesPoint(*checker, 203, 203, true));

  // Two precise instances: a dot meets the turned bar only on its pixels.
  int32_t dot = AddObject(AddSprite({"#"}, true));
  CInstance* onBar = Place(dot, 103, 98);
  CInstance* offBar = Place(dot, 100, 95);
  EXPECT_TRUE(CollidesInstance(*turned, *onBar, true));
  EXPECT_TRUE(CollidesInstance(*turned, *offBar, false));
  EXPECT_FALSE(CollidesInstance(*turned, *offBar, true));
}

TEST_F(CollisionTest, InstancesMeetByBoxUnlessEitherIsPrecise) {
  CInstance* t = Triangle();
  int32_t block = AddObject(AddBlock(4, 4, false));
  CInstance* below = Place(block, 14, 20);
  EXPECT_FALSE(CollidesInstance(*t, *below, false));
  // Boxes that share one corner pixel meet; (14, 14) is opaque in the
  // triangle.
  CInstance* touching = Place(block, 14, 14);
  EXPECT_TRUE(CollidesInstance(*t, *touching, true));
  // A non-precise block meeting the precise triangle is tested precisely:
  // over the triangle's transparent corner it misses.
  CInstance* corner = Place(block, 14, 7);
  EXPECT_TRUE(BoxesOverlap(*t, *corner));
  EXPECT_FALSE(CollidesInstance(*t, *corner, true));
  EXPECT_TRUE(CollidesInstance(*t, *corner, false));
  // Without a precise one the box decides.
  CInstance* plain = Place(AddObject(AddSprite(kTriangle, false)), 10, 10);
  EXPECT_TRUE(CollidesInstance(*plain, *corner, true));
  // An instance never meets itself, and marked ones meet nothing.
  EXPECT_FALSE(CollidesInstance(*t, *t, false));
  touching->marked_deleted = true;
  EXPECT_FALSE(CollidesInstance(*t, *touching, false));
  EXPECT_FALSE(CollidesPoint(*touching, 15, 15, false));
  // Without a collision sprite the box lies far outside.
  CInstance* none = Place(AddObject(-1), 10, 10);
  EXPECT_FALSE(CollidesInstance(*t, *none, false));
}

TEST_F(CollisionTest, ABoxWiderThanItsImageIsSolidOnlyOverTheImage) {
  // A manual box beyond the image: the box meets, the image does not.
  int32_t s = AddBlock(4, 4, true);
  g_Sprites.Get(s)->bboxRight = 9;
  CInstance* wide = Place(AddObject(s), 0, 0);
  CInstance* dot = Place(AddObject(AddSprite({"#"}, false)), 8, 2);
  EXPECT_TRUE(CollidesInstance(*wide, *dot, false));
  EXPECT_FALSE(CollidesInstance(*wide, *dot, true));
}

// ---------------------------------------------------------------------------
// The collision phase

TEST_F(CollisionTest, MutualEventsRunTwiceForOneMeetingInPairOrder) {
  int32_t block = AddBlock(8, 8);
  int32_t a = AddObject(block), b = AddObject(block), c = AddObject(block);
  On(a, EV_COLLISION, b, "test_log(1)");
  On(b, EV_COLLISION, a, "test_log(2)");
  On(c, EV_COLLISION, c, "test_log(3)");
  CInstance* ia = Place(a, 0, 0);
  CInstance* ib = Place(b, 4, 4);
  Place(a, 100, 100);  // meets nothing
  CInstance* c1 = Place(c, 200, 0);
  CInstance* c2 = Place(c, 204, 0);
  CollisionPhase();
  const std::vector<LogEntry> want = {
      {ia->id, ib->id, 1}, {ib->id, ia->id, 2},  // pair (a, b)
      {ib->id, ia->id, 2}, {ia->id, ib->id, 1},  // pair (b, a)
      {c1->id, c2->id, 3}, {c2->id, c1->id, 3},  // pair (c, c): c1 with c2
      {c2->id, c1->id, 3}, {c1->id, c2->id, 3},  // and c2 with c1
  };
  EXPECT_EQ(Log(), want);
}

TEST_F(CollisionTest, ACrowdMeetsInTheOrderOfAWalkOverEveryPair) {
  // Enough instances for the phase to search through a grid of boxes, and
  // events that move the other instance away, so that the grid goes stale
  // in the middle of the walk. The order of meetings must be that of the
  // plain walk, which the test works out on its own.
  int32_t block = AddBlock(8, 8);
  int32_t mover = AddObject(block), target = AddObject(block);
  On(mover, EV_COLLISION, target, "test_log(1); if (other.x < 300) other.x += 9;");
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>((seed >> 8) % n);
  };
  std::vector<CInstance*> movers, targets;
  for (int i = 0; i < 200; ++i) movers.push_back(Place(mover, next(320), next(320)));
  for (int i = 0; i < 200; ++i) targets.push_back(Place(target, next(320), next(320)));

  std::vector<LogEntry> want;
  std::vector<std::pair<double, double>> at;
  for (CInstance* t : targets) at.emplace_back(t->x, t->y);
  for (CInstance* m : movers)
    for (size_t k = 0; k < targets.size(); ++k) {
      // 8 x 8 boxes meet when their corners lie within 7 pixels.
      if (std::abs(m->x - at[k].first) > 7 || std::abs(m->y - at[k].second) > 7) continue;
      want.push_back({m->id, targets[k]->id, 1});
      if (at[k].first < 300) at[k].first += 9;
    }
  ASSERT_GT(want.size(), 10u);
  CollisionPhase();
  EXPECT_EQ(Log(), want);
}

TEST_F(CollisionTest, TheOtherObjectsAncestorServesAndEventNumberIsItsOwn) {
  int32_t block = AddBlock(8, 8);
  int32_t parent = AddObject(block);
  int32_t a = AddObject(block), child = AddObject(block, false, parent);
  On(a, EV_COLLISION, parent, "test_log(event_number)");
  CInstance* ia = Place(a, 0, 0);
  CInstance* ic = Place(child, 4, 0);
  CollisionPhase();
  EXPECT_EQ(Log(), (std::vector<LogEntry>{{ia->id, ic->id, static_cast<double>(child)}}));
}

TEST_F(CollisionTest, SolidInstancesGoBackAndMoveOnByTheirNewSpeed) {
  int32_t ball = AddObject(AddBlock(8, 8));
  int32_t wall = AddObject(AddBlock(8, 64), true);
  On(ball, EV_COLLISION, wall, "if (bounce) hspeed = -hspeed");
  struct Case {
    bool bounce;
    double x;
  };
  // The ball came from 90 at speed 4 into the wall at 100: bouncing, it
  // leaves from 90 by -4; without a bounce it would meet the wall again
  // and stays at 90.
  for (Case c : {Case{true, 86}, Case{false, 90}}) {
    g_Room->Clear();
    CInstance* w = Place(wall, 100, 0);
    CInstance* b = Place(ball, 94, 0);
    b->xprevious = 90;
    b->SetHspeed(4);
    RunFor(b, b, c.bounce ? "bounce = 1" : "bounce = 0");
    CollisionPhase();
    EXPECT_DOUBLE_EQ(b->x, c.x) << c.bounce;
    EXPECT_DOUBLE_EQ(w->x, 100) << c.bounce;
  }
}

TEST_F(CollisionTest, ASolidWallStopsAnInstanceOnItsPathWhereItWas) {
  records::PathData data;
  data.closed = false;
  data.points = {{0, 0, 100}, {256, 0, 100}};
  int32_t path = g_Paths.Append(std::make_unique<CPath>(data), "path");
  int32_t ball = AddObject(AddBlock(8, 8));
  int32_t wall = AddObject(AddBlock(8, 64), true);
  On(ball, EV_COLLISION, wall, "test_log(x)");
  CInstance* w = Place(wall, 100, 0);
  CInstance* b = Place(ball, 80, 0);
  StartPath(*b, path, 4, kPathStop, false);
  for (int step = 0; step < 6; ++step) {
    b->xprevious = b->x;
    b->path_positionprevious = b->path_position;
    MotionPhase();
    CollisionPhase();
  }
  // At 96 the ball meets the wall: back to 92, and the path step after the
  // events takes it into the wall again, so back once more.
  EXPECT_DOUBLE_EQ(b->x, 92);
  EXPECT_DOUBLE_EQ(b->path_position, 12.0 / 256);
  EXPECT_EQ(Log(), (std::vector<LogEntry>(3, LogEntry{b->id, w->id, 92})));
}

TEST_F(CollisionTest, APendingRoomChangeStopsTheEventsButNotTheSolidHandling) {
  int32_t block = AddBlock(8, 8);
  int32_t a = AddObject(block, true), b = AddObject(block), c = AddObject(block, true), d = AddObject(block);
  On(a, EV_COLLISION, b, "test_log(1); test_request_room();");
  On(b, EV_COLLISION, a, "test_log(2)");
  On(c, EV_COLLISION, d, "test_log(3)");
  CInstance* ia = Place(a, 4, 0);
  ia->xprevious = 0;
  CInstance* ib = Place(b, 8, 0);
  // A later pair still meets and its solid instance still goes back.
  CInstance* ic = Place(c, 104, 0);
  ic->xprevious = 100;
  Place(d, 108, 0);
  CollisionPhase();
  EXPECT_EQ(Log(), (std::vector<LogEntry>{{ia->id, ib->id, 1}}));
  EXPECT_DOUBLE_EQ(ia->x, 0);
  EXPECT_DOUBLE_EQ(ic->x, 100);
}

TEST_F(CollisionTest, MarkedInstancesAreSkippedAndDestroyedOnesGetNoEvent) {
  int32_t block = AddBlock(8, 8);
  int32_t a = AddObject(block), b = AddObject(block);
  On(a, EV_COLLISION, b, "test_log(1); with (other) instance_destroy();");
  On(b, EV_COLLISION, a, "test_log(2)");
  CInstance* ia = Place(a, 0, 0);
  CInstance* ib = Place(b, 4, 0);
  CInstance* gone = Place(b, 2, 0);
  gone->marked_deleted = true;
  CollisionPhase();
  EXPECT_EQ(Log(), (std::vector<LogEntry>{{ia->id, ib->id, 1}}));
  EXPECT_TRUE(ib->marked_deleted);
}

// ---------------------------------------------------------------------------
// Boundary events

TEST_F(CollisionTest, BoundaryEventsFollowTheBoxInEveryStep) {
  int32_t block = AddBlock(32, 8);
  int32_t watcher = AddObject(block);
  On(watcher, EV_OTHER, kEventOutsideRoom, "test_log(0)");
  On(watcher, EV_OTHER, kEventIntersectBoundary, "test_log(1)");
  struct Case {
    double x, y;
    std::vector<double> tags;
  };
  const Case cases[] = {
      {609, 0, {}},        // box 609..640: 640 is not beyond the width
      {610, 0, {1}},       // box 610..641
      {-31, 0, {1}},       // box -31..0
      {-32, 0, {0, 1}},    // box -32..-1: outside and across
      {641, 0, {0, 1}},
      {100, 474, {1}},     // bottom 481
      {100, 473, {}},      // bottom 480 is not beyond the height
  };
  for (const Case& c : cases) {
    g_Room->Clear();
    Log().clear();
    Place(watcher, c.x, c.y);
    BoundaryPhase();
    BoundaryPhase();  // not only when the condition starts to hold
    std::vector<double> tags, twice = c.tags;
    for (const LogEntry& e : Log()) tags.push_back(e.tag);
    twice.insert(twice.end(), c.tags.begin(), c.tags.end());
    EXPECT_EQ(tags, twice) << c.x << "," << c.y;
  }
  // Without a sprite the box is far outside: both events, always.
  g_Room->Clear();
  Log().clear();
  g_Objects.Get(watcher)->sprite = -1;
  Place(watcher, 100, 100);
  BoundaryPhase();
  EXPECT_EQ(Log().size(), 2u);
}

// ---------------------------------------------------------------------------
// The functions

TEST_F(CollisionTest, CollisionFunctionsFindTheFirstCandidateOfTheirObject) {
  int32_t block = AddBlock(8, 8);
  int32_t a = AddObject(block), b = AddObject(block);
  CInstance* me = Place(a, 0, 0);
  CInstance* other = Place(b, 4, 4);
  CInstance* far = Place(b, 100, 100);
  auto value = [&](const std::string& code) { return RunFor(me, other, "return " + code).value.real; };
  EXPECT_EQ(value("collision_point(5, 5, all, false, false)"), me->id);
  EXPECT_EQ(value("collision_point(5, 5, all, false, true)"), other->id);  // notme
  EXPECT_EQ(value("collision_point(5, 5, " + std::to_string(b) + ", false, false)"), other->id);
  EXPECT_EQ(value("collision_point(5, 5, -1, false, false)"), -4);  // self and other name nothing here
  EXPECT_EQ(value("collision_point(5, 5, -2, false, false)"), -4);
  EXPECT_EQ(value("collision_point(5, 5, " + std::to_string(far->id) + ", false, false)"), -4);
  EXPECT_EQ(value("collision_rectangle(90, 90, 100, 100, all, false, false)"), far->id);
  EXPECT_EQ(value("collision_circle(104, 104, 0, all, false, false)"), far->id);
  EXPECT_EQ(value("collision_ellipse(20, 20, 60, 60, all, false, false)"), -4);
  EXPECT_EQ(value("collision_line(0, 150, 150, 0, all, false, true)"), -4);
  EXPECT_EQ(value("collision_line(0, 0, 200, 200, " + std::to_string(b) + ", false, false)"), other->id);
}

TEST_F(CollisionTest, PlacesTestSelfMovedAndPutBack) {
  int32_t block = AddBlock(8, 8);
  int32_t a = AddObject(block), wall = AddObject(block, true), rug = AddObject(block);
  CInstance* me = Place(a, 0, 0);
  CInstance* w = Place(wall, 50, 0);
  CInstance* r = Place(rug, 0, 50);
  struct Case {
    std::string program;
    double expected;
  };
  const std::string wallIndex = std::to_string(wall), rugIndex = std::to_string(rug);
  const Case cases[] = {
      {"return place_free(45, 0)", 0},
      {"return place_free(0, 45)", 1},  // the rug is not solid
      {"return place_empty(0, 45)", 0},
      {"return place_empty(20, 20)", 1},
      {"return place_meeting(45, 0, " + wallIndex + ")", 1},
      {"return place_meeting(45, 0, " + rugIndex + ")", 0},
      {"return place_meeting(0, 45, other)", 1},
      {"return place_meeting(0, 0, self)", 0},
      {"return instance_place(45, 0, all)", static_cast<double>(w->id)},
      {"return instance_place(20, 20, all)", -4},
      {"x = 32.0004; y = 15; return place_snapped(16, 0)", 1},
      {"x = 32.002; return place_snapped(16, 0)", 0},
      {"x = 32; y = 7; return place_snapped(16, 8)", 0},
  };
  for (const Case& c : cases) {
    me->SetPosition(0, 0);
    EXPECT_EQ(RunFor(me, r, c.program).value.real, c.expected) << c.program;
  }
  // The tests put self back where it was.
  me->SetPosition(0, 0);
  RunFor(me, r, "place_free(45, 0)");
  EXPECT_EQ(Box(*me), (std::array{0, 0, 7, 7}));
}

TEST_F(CollisionTest, PositionsFindDestroyAndChange) {
  int32_t dotSprite = AddSprite({"#.", ".#"}, true);
  int32_t a = AddObject(dotSprite), b = AddObject(dotSprite), target = AddObject(AddBlock(2, 2));
  On(a, EV_DESTROY, 0, "test_log(1)");
  CInstance* ia = Place(a, 10, 10);
  CInstance* ib = Place(b, 10, 10);
  auto value = [&](const std::string& code) { return RunFor(ia, ib, "return " + code).value.real; };
  EXPECT_EQ(value("position_empty(11, 10)"), 1);  // inside both boxes, on no set pixel
  EXPECT_EQ(value("position_empty(11, 11)"), 0);
  EXPECT_EQ(value("position_meeting(11, 11, other)"), 1);
  EXPECT_EQ(value("position_meeting(11, 10, other)"), 0);
  EXPECT_EQ(value("instance_position(10, 10, " + std::to_string(b) + ")"), ib->id);
  EXPECT_EQ(value("instance_position(10, 10, all)"), ia->id);

  value("position_change(10, 10, " + std::to_string(target) + ", false)");
  EXPECT_TRUE(ia->marked_deleted);
  EXPECT_TRUE(ib->marked_deleted);
  EXPECT_TRUE(Log().empty());  // no events were asked for
  ASSERT_EQ(g_Room->active.size(), 4u);
  EXPECT_EQ(g_Room->active[2]->object_index, target);
  EXPECT_EQ(g_Room->active[2]->id, ia->id);

  g_Room->Clear();
  ia = Place(a, 10, 10);
  CInstance* away = Place(a, 40, 40);
  RunFor(ia, ia, "position_destroy(11, 11)");
  EXPECT_TRUE(ia->marked_deleted);
  EXPECT_FALSE(away->marked_deleted);
  EXPECT_EQ(Log(), (std::vector<LogEntry>{{ia->id, ia->id, 1}}));
}

}  // namespace

namespace {

TEST_F(CollisionTest, ExtremeValuesNeitherCrashNorHang) {
  CInstance* t = Triangle();
  CInstance* wall = Place(AddObject(AddBlock(8, 8, true), true), 30, 10);
  const char* programs[] = {
      "collision_rectangle(-100000000000, -100000000000, 100000000000, 100000000000, all, true, false)",
      "collision_line(-100000000000, 5, 100000000000, 7, all, true, false)",
      "collision_ellipse(0, 0, 100000000000, 100000000000, all, true, false)",
      "image_xscale = 0; return place_free(30, 10)",
      "image_angle = 100000000000; image_index = -100000000000; return collision_point(12, 12, all, true, false)",
      "x = 100000000000; return place_meeting(100000000000, 0, all)",
      "move_contact_solid(0, 100000000000)",
      "move_outside_all(0, 100000000000)",
      "move_random(-5, 100000000000)",
      "move_snap(0.000000001, -1)",
      "return distance_to_object(all)",
  };
  for (const char* program : programs) {
    t->SetPosition(10, 10);
    t->SetImageXScale(1);
    t->SetImageAngle(0);
    Outcome o = RunFor(t, wall, program);
    EXPECT_TRUE(o.compiled && o.ran) << program << ": " << o.error;
  }
  // NaN coordinates and positions give answers, whatever they are.
  const double nan = std::nan("");
  EXPECT_FALSE(CollidesPoint(*t, nan, 5, true));
  CollidesLine(*t, nan, nan, 14, 14, true);
  t->SetPosition(nan, 10);
  CollidesInstance(*t, *wall, true);
  MoveContact(*t, 0, 10, true);
  MoveBounce(*t, true, true);
}

// A small pseudo-random source for the grid tests: 0 to n - 1.
struct BoxRandom {
  uint32_t seed;
  int32_t operator()(uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int32_t>((seed >> 8) % n);
  }
};

// The positions from `from` on whose boxes overlap `box`, by a plain walk.
std::vector<uint32_t> WalkOverlaps(const std::vector<CInstance*>& list, const RRect& box, size_t from) {
  std::vector<uint32_t> out;
  for (size_t k = from; k < list.size(); ++k) {
    const CInstance& b = *list[k];
    if (!(b.bbox_right < box.left || b.bbox_left > box.right || b.bbox_bottom < box.top || b.bbox_top > box.bottom))
      out.push_back(static_cast<uint32_t>(k));
  }
  return out;
}

TEST(BoxIndexTest, AnswersWhatAWalkOverEveryBoxFinds) {
  // Crowded small boxes, a few large, empty and far ones and boxes at the
  // ends of the range; queries of every kind, from every start position.
  BoxRandom next{11};
  std::vector<std::unique_ptr<CInstance>> store;
  std::vector<CInstance*> list;
  auto add = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
    store.push_back(std::make_unique<CInstance>());
    CInstance& i = *store.back();
    i.bbox_left = l;
    i.bbox_top = t;
    i.bbox_right = r;
    i.bbox_bottom = b;
    list.push_back(&i);
  };
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  for (int k = 0; k < 600; ++k) {
    const int32_t x = next(400) - 50, y = next(400) - 50;
    switch (next(20)) {
      case 0: add(x, y, x + next(300), y + next(300)); break;
      case 1: add(x, y, x - 1 - next(5), y + 4); break;
      case 2: add(kNoBox, kNoBox, kNoBox, kNoBox); break;
      case 3: add(kMin, y, kMin + next(9), y + 3); break;
      case 4: add(x, kMax - next(9), x + 2, kMax); break;
      case 5: add(kMin, kMin, kMax, kMax); break;
      default: add(x, y, x + next(12), y + next(12)); break;
    }
  }
  CBoxIndex index;
  index.Build(list, 1);
  ASSERT_EQ(index.Size(), list.size());
  std::vector<uint32_t> got;
  for (int q = 0; q < 400; ++q) {
    const int64_t x = next(500) - 100, y = next(500) - 100;
    RRect box{x, y, x + next(16), y + next(16)};
    if (q % 10 == 1) box = {x, y, x - 3, y + 5};
    if (q % 10 == 2) box = {kMin, kMin, kMin + next(20), kMin + next(20)};
    if (q % 10 == 3) box = {x, kMax - 4, x + 4, int64_t{kMax} + 1000};
    if (q % 10 == 4) box = {-100000000000, y, 100000000000, y + 1};
    if (q % 10 == 5) box = {kNoBox, kNoBox, kNoBox, kNoBox};
    const size_t from = static_cast<size_t>(next(static_cast<uint32_t>(list.size()) + 1));
    index.Query(box, from, got);
    EXPECT_EQ(got, WalkOverlaps(list, box, from)) << "query " << q;
  }
}

// Boxes that change after the build are taken in from the log of changes;
// the answers then hold every position whose box overlaps now, in
// increasing order (and may hold some whose old box did).
TEST(BoxIndexTest, TakesInChangedBoxes) {
  BoxRandom next{5};
  std::vector<std::unique_ptr<CInstance>> store;
  std::vector<CInstance*> list;
  auto place = [&](CInstance& i) {
    const int32_t x = next(300), y = next(300);
    const int32_t kind = next(10);
    i.bbox_left = x;
    i.bbox_top = y;
    i.bbox_right = kind == 0 ? x + 200 : kind == 1 ? x - 2 : x + next(10);
    i.bbox_bottom = y + next(10);
  };
  for (int k = 0; k < 500; ++k) {
    store.push_back(std::make_unique<CInstance>());
    place(*store.back());
    list.push_back(store.back().get());
  }
  CBoxIndex index;
  index.Build(list, 1);
  g_BoxChanges.Clear();
  g_BoxChanges.logging = true;
  std::vector<uint32_t> got;
  for (int round = 0; round < 40; ++round) {
    // Some boxes move, some more than once; an instance of no list too.
    CInstance stranger;
    stranger.BoxChanged();
    for (int m = next(20); m > 0; --m) {
      CInstance& i = *list[static_cast<size_t>(next(static_cast<uint32_t>(list.size())))];
      place(i);
      i.BoxChanged();
    }
    ASSERT_FALSE(index.Current());
    ASSERT_TRUE(index.CatchUp(g_BoxChanges)) << "round " << round;
    g_BoxChanges.Clear();
    ASSERT_TRUE(index.Current());
    for (int q = 0; q < 30; ++q) {
      const int64_t x = next(320) - 10, y = next(320) - 10;
      const RRect box{x, y, x + next(20), y + next(20)};
      const size_t from = static_cast<size_t>(next(static_cast<uint32_t>(list.size())));
      index.Query(box, from, got);
      ASSERT_TRUE(std::is_sorted(got.begin(), got.end()));
      ASSERT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end());
      const std::vector<uint32_t> want = WalkOverlaps(list, box, from);
      ASSERT_TRUE(std::includes(got.begin(), got.end(), want.begin(), want.end())) << "round " << round;
      for (uint32_t k : got) ASSERT_GE(k, from);
    }
  }
  // A log that overflowed cannot be taken in.
  for (size_t k = 0; k <= CBoxChanges::kMaxLogged; ++k) list[k % list.size()]->BoxChanged();
  EXPECT_TRUE(g_BoxChanges.overflowed);
  EXPECT_FALSE(index.CatchUp(g_BoxChanges));
  g_BoxChanges.logging = false;
  g_BoxChanges.Clear();
}

}  // namespace
