// Motion: the motion phase, path following with its end actions and
// starts, and the motion functions (setting motion, bouncing, moving to
// contact and outside, random places, wrapping, snapping, distances).
#include <gtest/gtest.h>

#include <cmath>

#include "functions/Support_Random.h"
#include "motion/Motion_Main.h"
#include "motion_util.h"

namespace {

using namespace motion_test;

class MotionFunctionsTest : public MotionTest {
protected:
  // A straight open path through the points.
  static int32_t AddPath(const std::vector<records::PathPoint>& points) {
    // Kind 0 and closed false; Append registers the path under the name path and returns the index
    // that StartPath and path_start take.
    records::PathData data;
    data.kind = 0;
    data.closed = false;
    data.points = points;
    return g_Paths.Append(std::make_unique<CPath>(data), "path");
  }
  // Runs program with self as both instance arguments and returns the real part of its result.
  double Value(CInstance* self, const std::string& program) { return RunFor(self, self, program).value.real; }
};

// ---------------------------------------------------------------------------
// The motion phase and paths

TEST_F(MotionFunctionsTest, APathOf256PixelsAtSpeed4EndsInStep64) {
  int32_t follower = AddObject(AddBlock(4, 4));
  On(follower, EV_OTHER, kEventEndOfPath, "test_log(x)");
  // A 256 pixel path at speed 4 advances 4 / 256 = 0.015625 per step, so it ends on step 64. The
  // relative start puts the first point at (50, 50), so the end-of-path event logs x = 50 + 256 =
  // 306.
  int32_t path = AddPath({{0, 0, 100}, {256, 0, 100}});
  CInstance* i = Place(follower, 50, 50);
  StartPath(*i, path, 4, kPathStop, false);
  MotionPhase();
  EXPECT_DOUBLE_EQ(i->path_position, 0.015625);
  EXPECT_DOUBLE_EQ(i->x, 54);
  for (int step = 2; step < 64; ++step) MotionPhase();
  EXPECT_TRUE(Log().empty());
  MotionPhase();
  EXPECT_EQ(Log(), (std::vector<LogEntry>{{i->id, i->id, 306}}));
  EXPECT_EQ(i->path_index, -1);
  EXPECT_DOUBLE_EQ(i->path_position, 1);
  MotionPhase();  // the velocity the path left behind is 0
  EXPECT_DOUBLE_EQ(i->x, 306);
  EXPECT_EQ(Log().size(), 1u);

  // Twice the scale: half the advance, twice the shape.
  CInstance* big = Place(follower, 0, 0);
  // Scale 2 doubles the path to 512 pixels, halving the advance to 0.0078125 while each step still
  // moves 4 pixels; 128 steps reach x 512.
  StartPath(*big, path, 4, kPathStop, false, 0, 2);
  PathStep(*big);
  EXPECT_DOUBLE_EQ(big->path_position, 0.0078125);
  EXPECT_DOUBLE_EQ(big->x, 4);
  for (int step = 1; step < 128; ++step) PathStep(*big);
  EXPECT_DOUBLE_EQ(big->x, 512);
}

TEST_F(MotionFunctionsTest, FollowingAPathShowsSpeed0AndTheDirectionOfTravel) {
  CInstance* i = Place(AddObject(-1), 0, 0);
  // The path runs from (0, 0) to (0, -100), upward with y falling. While following it, speed reads
  // 0 and direction gives the way of travel, 90; one step at speed 2 puts y at -2.
  StartPath(*i, AddPath({{0, 0, 100}, {0, -100, 100}}), 2, kPathStop, false);
  MotionPhase();
  EXPECT_EQ(Value(i, "return speed"), 0);
  EXPECT_EQ(Value(i, "return direction"), 90);
  EXPECT_EQ(Value(i, "return y"), -2);
}

TEST_F(MotionFunctionsTest, EndActionsStopRestartContinueAndReverse) {
  // 256 pixels; speed 5.12 advances 0.02 per step.
  int32_t path = AddPath({{0, 0, 100}, {256, 0, 100}});
  struct Case {
    const char* what;
    int32_t action;
    double from, speed;
    double position, pathSpeed, x;
    int32_t index;
  };
  // Each case starts at position from and steps 0.02. Restart wraps an overshoot to the other end:
  // 1.02 becomes 0.02, and -0.01 becomes 0.99, x 0.99 * 256 = 253.44. Reverse reflects it and
  // negates the speed: 1.02 becomes 0.98, x 250.88, and -0.01 becomes 0.01, x 2.56. Stop and
  // unknown end actions clear path_index to -1.
  const Case cases[] = {
      {"stop", kPathStop, 1, 5.12, 1, 5.12, 256, -1},
      {"stop going backwards", kPathStop, 0.01, -5.12, 1, -5.12, 256, -1},
      {"any other value stops", 7, 1, 5.12, 1, 5.12, 256, -1},
      {"restart", kPathRestart, 1, 5.12, 0.02, 5.12, 5.12, path},
      {"restart going backwards", kPathRestart, 0.01, -5.12, 0.99, -5.12, 253.44, path},
      {"reverse", kPathReverse, 1, 5.12, 0.98, -5.12, 250.88, path},
      {"reverse at the start", kPathReverse, 0.01, -5.12, 0.01, 5.12, 2.56, path},
      // Landing exactly on the start going backwards is the start.
      {"reverse landing on the start", kPathReverse, 0.02, -5.12, 0, 5.12, 0, path},
      {"restart landing on the start", kPathRestart, 0.02, -5.12, 1, -5.12, 256, path},
  };
  for (const Case& c : cases) {
    CInstance* i = Place(AddObject(-1), 0, 0);
    // Absolute start, so the path keeps its drawn coordinates and x is position * 256.
    StartPath(*i, path, c.speed, c.action, true);
    i->path_position = c.from;
    // PathStep returns true in each case, each step here reaching an end.
    EXPECT_TRUE(PathStep(*i)) << c.what;
    EXPECT_NEAR(i->path_position, c.position, 1e-9) << c.what;
    EXPECT_DOUBLE_EQ(i->path_speed, c.pathSpeed) << c.what;
    EXPECT_NEAR(i->x, c.x, 1e-9) << c.what;
    EXPECT_EQ(i->path_index, c.index) << c.what;
  }
}

TEST_F(MotionFunctionsTest, ContinuingShiftsThePathByOneLapTurnedByItsOrientation) {
  CInstance* i = Place(AddObject(-1), 0, 0);
  // The 100 pixel path at speed 25 takes four steps a lap. Orientation 90 turns it upward, so each
  // lap moves the y origin by -100. After ten steps, two and a half laps, the origin is -200, y is
  // -250 and x stays 0.
  StartPath(*i, AddPath({{0, 0, 100}, {100, 0, 100}}), 25, kPathContinue, false, 90, 1);
  for (int step = 0; step < 4; ++step) PathStep(*i);
  EXPECT_DOUBLE_EQ(i->path_yorigin, -100);  // one lap, upwards
  EXPECT_DOUBLE_EQ(i->path_position, 0);
  EXPECT_DOUBLE_EQ(i->y, -100);
  for (int step = 0; step < 6; ++step) PathStep(*i);
  EXPECT_DOUBLE_EQ(i->path_yorigin, -200);
  EXPECT_NEAR(i->y, -250, 1e-9);
  EXPECT_NEAR(i->x, 0, 1e-9);
}

TEST_F(MotionFunctionsTest, RelativeStartsPlaceTheFirstPointAtTheInstanceAbsoluteOnesFollowThePath) {
  int32_t path = AddPath({{10, 10, 100}, {110, 10, 100}});
  int32_t o = AddObject(-1);
  CInstance* relative = Place(o, 50, 50);
  // A relative start shifts the path so its first point, (10, 10), lies on the instance at (50,
  // 50); a step then moves it 4 to the right.
  StartPath(*relative, path, 4, kPathStop, false);
  EXPECT_DOUBLE_EQ(relative->x, 50);
  PathStep(*relative);
  EXPECT_DOUBLE_EQ(relative->x, 54);
  EXPECT_DOUBLE_EQ(relative->y, 50);

  CInstance* absolute = Place(o, 50, 50);
  // An absolute start moves the instance onto the path's first point.
  StartPath(*absolute, path, 4, kPathStop, true);
  EXPECT_DOUBLE_EQ(absolute->x, 10);
  EXPECT_DOUBLE_EQ(absolute->y, 10);
  // Backwards from the last point, the path still lies where it was drawn.
  CInstance* backwards = Place(o, 50, 50);
  // With negative speed an absolute start begins at the last point, (110, 10), and steps back 4.
  StartPath(*backwards, path, -4, kPathStop, true);
  EXPECT_DOUBLE_EQ(backwards->x, 110);
  PathStep(*backwards);
  EXPECT_DOUBLE_EQ(backwards->x, 106);
  EXPECT_DOUBLE_EQ(backwards->y, 10);
}

TEST_F(MotionFunctionsTest, StartsThatFailLeaveNoPath) {
  int32_t path = AddPath({{0, 0, 100}, {100, 0, 100}});
  int32_t point = AddPath({{5, 5, 100}});
  CInstance* i = Place(AddObject(-1), 0, 0);
  // A one-point path, an index past the end and -1 each fail, and the failing start also ends the
  // path started just before.
  for (int32_t missing : {point, path + 10, -1}) {
    StartPath(*i, path, 3, kPathStop, false);
    StartPath(*i, missing, 3, kPathStop, false);
    EXPECT_EQ(i->path_index, -1) << missing;
  }
  // A negative scale has set speed, position and scale before it fails.
  StartPath(*i, path, -3, kPathRestart, false, 45, -1);
  EXPECT_EQ(i->path_index, -1);
  EXPECT_EQ(i->path_speed, -3);
  EXPECT_EQ(i->path_position, 1);
  EXPECT_EQ(i->path_scale, -1);
  // Orientation and end action keep the values of the earlier starts, 0 and stop.
  EXPECT_EQ(i->path_orientation, 0);
  EXPECT_EQ(i->path_endaction, kPathStop);
  // From code: path_start and path_end.
  EXPECT_EQ(Value(i, "path_start(" + std::to_string(path) + ", 2, 3, false); return path_index"), path);
  EXPECT_EQ(Value(i, "return path_endaction"), kPathReverse);
  // path_end clears path_index but leaves path_speed at the 2 that path_start set.
  EXPECT_EQ(Value(i, "path_end(); return path_index"), -1);
  EXPECT_EQ(Value(i, "return path_speed"), 2);
}

TEST_F(MotionFunctionsTest, ScaleZeroPassesThePathInOneStep) {
  CInstance* i = Place(AddObject(-1), 0, 0);
  // Scale 0 gives the path zero length, so one step reaches the end and restart puts the instance
  // back at position 0, x 0.
  StartPath(*i, AddPath({{0, 0, 100}, {100, 0, 100}}), 4, kPathRestart, false, 0, 0);
  EXPECT_TRUE(PathStep(*i));
  EXPECT_DOUBLE_EQ(i->path_position, 0);
  EXPECT_DOUBLE_EQ(i->x, 0);
}

TEST_F(MotionFunctionsTest, TheMotionPhaseAppliesFrictionThenMovesEveryInstanceMarkedOnesToo) {
  int32_t o = AddObject(-1);
  On(o, EV_OTHER, kEventEndOfPath, "test_log(1)");
  CInstance* slowing = Place(o, 0, 0);
  slowing->SetHspeed(2);
  slowing->friction = 0.5;
  CInstance* falling = Place(o, 0, 0);
  falling->gravity = 1;
  CInstance* marked = Place(o, 0, 0);
  marked->SetVspeed(3);
  marked->marked_deleted = true;
  StartPath(*marked, AddPath({{0, 0, 100}, {1, 0, 100}}), 4, kPathStop, false);
  // Friction takes hspeed 2 to 1.5 before the move, and gravity gives vspeed 1 before the move, so
  // both show after one phase. The marked instance still moves along its 1 pixel path to x 1, but
  // no end-of-path event runs.
  MotionPhase();
  EXPECT_DOUBLE_EQ(slowing->x, 1.5);
  EXPECT_DOUBLE_EQ(falling->y, 1);
  EXPECT_DOUBLE_EQ(marked->x, 1);  // moved along its path, with no event
  EXPECT_TRUE(Log().empty());
}

// ---------------------------------------------------------------------------
// Motion functions

TEST_F(MotionFunctionsTest, SettingAndAddingMotion) {
  // Each program runs on a fresh instance at (0, 0). Wraps use the 640 by 480 room: -5 becomes 635
  // and 645 becomes 5. With margin 10, -11 gains 640 + 2 * 10 to reach 649. A vertical-only wrap
  // leaves x alone and takes y 490 to 10.
  struct Case {
    const char* program;
    double expected;
  };
  // Directions are degrees with y pointing down, so 90 at speed 5 is vspeed -5, and adding (3, 0)
  // to (0, -3) gives direction 45, speed sqrt(18). move_towards_point scales the offset (3, 4),
  // length 5, to length 10: (6, 8). move_snap rounds half to even per axis, and grid size 0 leaves
  // that axis: y 13 / 8 = 1.625 rounds to 2, giving 16, and x stays 5.
  const Case cases[] = {
      {"motion_set(90, 5); return vspeed", -5},
      {"motion_set(90, 5); return hspeed", 0},
      {"motion_set(90, 3); motion_add(0, 3); return direction", 45},
      {"motion_set(90, 3); motion_add(0, 3); return speed", std::sqrt(18.0)},
      {"motion_set(0, 2); motion_add(180, 2); return speed", 0},
      {"x = 10; y = 10; move_towards_point(13, 14, 10); return hspeed", 6},
      {"x = 10; y = 10; move_towards_point(13, 14, 10); return vspeed", 8},
      {"x = 24; move_snap(16, 0); return x", 32},  // 1.5 rounds to 2
      {"x = 40; move_snap(16, 0); return x", 32},  // 2.5 rounds to 2
      {"x = 5; y = 13; move_snap(0, 8); return x + y * 1000", 16005},
      {"x = -5; move_wrap(true, false, 0); return x", 635},
      {"x = 645; move_wrap(true, false, 0); return x", 5},
      {"x = -11; move_wrap(true, false, 10); return x", 649},
      {"x = -5; move_wrap(false, true, 0); return x", -5},
      {"y = 490; move_wrap(false, true, 0); return y", 10},
  };
  for (const Case& c : cases) {
    CInstance* i = Place(AddObject(-1), 0, 0);
    EXPECT_DOUBLE_EQ(Value(i, c.program), c.expected) << c.program;
  }
}

TEST_F(MotionFunctionsTest, TheWrapActionFollowsTheMotionAndTheSpriteSize) {
  int32_t o = AddObject(AddBlock(10, 20));
  struct Case {
    int32_t which;
    double x, y, hspeed, vspeed, wantX, wantY;
  };
  // which 0 wraps horizontally, 1 vertically, 2 both, only in the direction of motion and past the
  // 10 by 20 sprite. Leaving left at -1 gives -1 + 640 + 10 = 649, leaving right at 640 gives -10,
  // and y 480 moving down gives 480 - 480 - 20 = -20.
  const Case cases[] = {
      {0, -1, 5, -2, 0, 649, 5},    // left out on the left, in 640 + 10 further on
      {0, -1, 5, 2, 0, -1, 5},      // moving back in: no wrap
      {0, 640, 5, 2, 0, -10, 5},
      {1, 5, 480, 0, 1, 5, -20},
      {0, 5, 480, 0, 1, 5, 480},    // vertical wrap not asked for
      {2, -1, 500, -1, 1, 649, 0},
  };
  for (const Case& c : cases) {
    CInstance* i = Place(o, c.x, c.y);
    i->SetHspeed(c.hspeed);
    i->SetVspeed(c.vspeed);
    ActionWrap(*i, c.which);
    EXPECT_DOUBLE_EQ(i->x, c.wantX) << c.which << " " << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(i->y, c.wantY) << c.which << " " << c.x << "," << c.y;
  }
}

TEST_F(MotionFunctionsTest, SimpleBouncesReverseOnlyTheBlockedComponents) {
  int32_t ball = AddObject(AddBlock(8, 8));
  int32_t wall = AddObject(AddBlock(8, 8), true);
  // Walls are 8 x 8 blocks, the ball 8 x 8 at (90, 90) moving by (4, 4).
  struct XY {
    double x, y;
  };
  struct Case {
    const char* what;
    std::vector<XY> walls;
    double hspeed, vspeed;
  };
  // A wall to the right flips hspeed, one below flips vspeed, both flip both, and a wall only
  // diagonally ahead flips neither.
  const Case cases[] = {
      {"wall on the right", {{100, 90}}, -4, 4},
      {"floor below", {{90, 100}}, 4, -4},
      {"corner", {{100, 90}, {90, 100}}, -4, -4},
      {"only the diagonal is blocked", {{100, 100}}, 4, 4},
      {"nothing near", {}, 4, 4},
  };
  for (const Case& c : cases) {
    // Clears the room so walls from the previous case are gone.
    g_Room->Clear();
    for (auto [x, y] : c.walls) Place(wall, x, y);
    CInstance* b = Place(ball, 90, 90);
    b->SetHspeed(4);
    b->SetVspeed(4);
    Value(b, "move_bounce_solid(false)");
    EXPECT_DOUBLE_EQ(b->hspeed, c.hspeed) << c.what;
    EXPECT_DOUBLE_EQ(b->vspeed, c.vspeed) << c.what;
  }
  // A ball inside a wall goes back to where it was first; non-solid
  // instances count only for move_bounce_all.
  g_Room->Clear();
  int32_t rug = AddObject(AddBlock(8, 8));
  Place(rug, 100, 90);
  CInstance* b = Place(ball, 95, 90);
  b->xprevious = 91;
  b->SetHspeed(4);
  // move_bounce ignores the non-solid rug the ball overlaps, leaving speed and position;
  // move_bounce_all counts it, puts the ball back at xprevious 91 and flips hspeed.
  Value(b, "move_bounce(false)");
  EXPECT_DOUBLE_EQ(b->hspeed, 4);
  EXPECT_DOUBLE_EQ(b->x, 95);
  Value(b, "move_bounce_all(false)");
  EXPECT_DOUBLE_EQ(b->x, 91);
  EXPECT_DOUBLE_EQ(b->hspeed, -4);
}

TEST_F(MotionFunctionsTest, AdvancedBouncesMirrorTheDirectionBetweenTheFreeOnes) {
  int32_t ball = AddObject(AddBlock(8, 8));
  // A solid wall 200 high at x 100 blocks the ball moving right at speed 4; the advanced bounce
  // turns direction 0 into 180 and keeps the speed.
  Place(AddObject(AddBlock(8, 200), true), 100, 0);
  CInstance* b = Place(ball, 90, 100);
  b->SetHspeed(4);
  Value(b, "move_bounce_solid(true)");
  EXPECT_DOUBLE_EQ(b->direction, 180);
  EXPECT_DOUBLE_EQ(b->speed, 4);
  // Free, with free directions on either side: the direction stays.
  CInstance* free = Place(ball, 300, 100);
  free->SetDirection(33);
  free->SetSpeed(4);
  Value(free, "move_bounce_solid(true)");
  EXPECT_DOUBLE_EQ(free->direction, 33);
}

TEST_F(MotionFunctionsTest, ContactAndOutsideMovesGoInUnitSteps) {
  int32_t ball = AddObject(AddBlock(8, 8));
  Place(AddObject(AddBlock(8, 8), true), 100, 100);
  // The solid wall covers x 100 to 107 and this block x 70 to 77; the 8 pixel ball touches the
  // wall from the left at x 92.
  Place(AddObject(AddBlock(8, 8)), 70, 100);  // not solid
  struct Case {
    const char* program;
    double startX, x;
  };
  // Distance -1 moves at most 1000 pixels, so going left from 50 with nothing in the way ends at
  // -950. 10 stops at 60, and 0 here stops at the wall like -1. The _all variants stop at the
  // non-solid block, at 62. Outside moves leave the wall leftward until free at 92, or go at most
  // 2 pixels, to 94.
  const Case cases[] = {
      {"move_contact_solid(0, -1)", 50, 92},
      {"move_contact_solid(0, 10)", 50, 60},
      {"move_contact_solid(0, 0)", 50, 92},
      {"move_contact_all(0, -1)", 50, 62},
      {"move_contact_solid(0, -1)", 94, 94},  // already touching: no move
      {"move_contact_solid(180, -1)", 50, -950},
      {"move_outside_solid(180, -1)", 96, 92},
      {"move_outside_solid(180, 2)", 96, 94},
      {"move_outside_all(180, -1)", 64, 62},
      {"move_contact(0)", 50, 92},
      {"move_contact(180)", 96, 92},
  };
  for (const Case& c : cases) {
    CInstance* b = Place(ball, c.startX, 100);
    Value(b, c.program);
    EXPECT_DOUBLE_EQ(b->x, c.x) << c.program << " from " << c.startX;
    EXPECT_DOUBLE_EQ(b->y, 100) << c.program;
    b->marked_deleted = true;  // out of the way of the next case
  }
}

TEST_F(MotionFunctionsTest, AFarContactMoveWithNothingInTheWayEndsAtItsLimit) {
  CInstance* b = Place(AddObject(AddBlock(8, 8)), 0, 0);
  // With nothing in the way the move covers the full 1e15 pixels.
  Value(b, "move_contact_solid(0, 1000000000000000)");
  EXPECT_DOUBLE_EQ(b->x, 1e15);
  MoveContact(*b, std::nan(""), 10, true);  // no direction: no move
  EXPECT_DOUBLE_EQ(b->x, 1e15);
}

TEST_F(MotionFunctionsTest, RandomPlacesAreFreeSnappedAndInsideTheRoom) {
  // A fixed seed makes the twenty placements repeatable.
  random_gen::Seed(12345);
  int32_t ball = AddObject(AddBlock(8, 8));
  CInstance* b = Place(ball, 50, 50);
  for (int k = 0; k < 20; ++k) {
    Value(b, "move_random(16, 8)");
    // Each place lies on the 16 by 8 grid and keeps the bounding box within the 640 by 480 room.
    EXPECT_EQ(std::fmod(b->x, 16), 0);
    EXPECT_EQ(std::fmod(b->y, 8), 0);
    EXPECT_GE(b->bbox_left, 0);
    EXPECT_LE(b->bbox_right, 640);
    EXPECT_GE(b->bbox_top, 0);
    EXPECT_LE(b->bbox_bottom, 480);
  }
  // A room filled by a solid instance has no free place: no move.
  Place(AddObject(AddBlock(700, 500), true), -10, -10);
  b->SetPosition(33, 44);
  Value(b, "move_random(1, 1)");
  EXPECT_DOUBLE_EQ(b->x, 33);
  EXPECT_DOUBLE_EQ(b->y, 44);
}

TEST_F(MotionFunctionsTest, DistancesAreMeasuredBetweenBoxes) {
  int32_t block = AddBlock(8, 8);
  int32_t a = AddObject(block), b = AddObject(block);
  CInstance* me = Place(a, 0, 0);
  Place(b, 20, 0);
  Place(b, 0, 14);
  CInstance* gone = Place(b, 9, 0);
  gone->marked_deleted = true;
  struct Case {
    std::string program;
    double expected;
  };
  // Distances run from the caller's box, x 0 to 7 and y 0 to 7. (10, 3) is 3 to the right, (3, 3)
  // inside gives 0, and (10, 11) is 3 across and 4 down, 5. The nearest b is the one at (0, 14),
  // 14 - 7 = 7 below, since the one at (9, 0) is marked deleted. With only self or no instance,
  // the result is 1000000.
  const Case cases[] = {
      {"return distance_to_point(10, 3)", 3},
      {"return distance_to_point(-2, 3)", 2},
      {"return distance_to_point(3, 3)", 0},
      {"return distance_to_point(10, 11)", 5},
      {"return distance_to_object(" + std::to_string(b) + ")", 7},
      {"return distance_to_object(all)", 7},
      {"return distance_to_object(noone)", 1000000},
      {"return distance_to_object(self)", 1000000},
      {"return distance_to_object(" + std::to_string(a) + ")", 1000000},  // only self
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Value(me, c.program), c.expected) << c.program;
}

}  // namespace
