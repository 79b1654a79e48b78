// Motion planning: linear and potential steps and paths around other
// instances, and grids with their cells, rectangles, instances, searches
// and drawing; bad grids, ids, paths and coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "gfx_util.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "motion/Motion_Collision.h"
#include "motion/Motion_Planning.h"
#include "motion_util.h"

namespace {

using namespace motion_test;
using lang_test::Visible;
using Point = std::pair<double, double>;
using Points = std::vector<Point>;

constexpr const char* kNoPath = "Trying to assign to a non-existing path.";

class PlanningTest : public MotionTest {
protected:
  void SetUp() override {
    MotionTest::SetUp();
    ResetMotionPlanning();
    block_ = AddBlock(4, 4);
    mover_ = AddObject(block_);
    wall_ = AddObject(block_, true);
    marker_ = AddObject(block_, false);
  }
  void TearDown() override {
    ResetMotionPlanning();
    MotionTest::TearDown();
  }

  // An empty path resource, or one holding the points.
  static int32_t NewPath(const Points& points = {}) {
    auto path = std::make_unique<CPath>();
    for (const auto& [x, y] : points) path->points.push_back({x, y, 100});
    path->Recompute();
    return g_Paths.Append(std::move(path), "pth");
  }
  static Points PointsOf(int32_t path) {
    Points out;
    for (const records::PathPoint& p : g_Paths.Get(path)->points) out.emplace_back(p.x, p.y);
    return out;
  }
  double Run(CInstance* self, const std::string& program) { return RunFor(self, self, program).value.real; }
  // The mover at (x, y) heading `direction` in an empty room.
  CInstance* Mover(double x, double y, double direction = 0) {
    g_Room->Clear();
    CInstance* self = Place(mover_, x, y);
    self->SetDirection(direction);
    return self;
  }
  static std::string Shown() { return g_Error.errorLast.Str(); }
  // The display of an error of a function run by the tests' code.
  static std::string Error(const std::string& message) {
    return "ERROR in\r\naction number 1\r\nof Create Event\r\nfor object obj0:\r\n\r\n" + message;
  }

  int32_t block_ = -1, mover_ = -1, wall_ = -1, marker_ = -1;
};

// ---------------------------------------------------------------------------
// Linear steps

TEST_F(PlanningTest, LinearStepsGoStraightAndStopWhereBlocked) {
  const double down = 360 - std::atan2(4.0, 3.0) * 180 / std::numbers::pi;  // towards (3, 4), y pointing down
  struct Case {
    const char* what;
    int32_t blocker;  // an instance of this object at (4, 0), or -1
    const char* program;
    double result, x, y, direction;
  };
  const int32_t none = -1;
  const Case cases[] = {
      {"a far goal: one step", none, "mp_linear_step(10, 0, 3, false)", 0, 3, 0, 0},
      {"at an angle", none, "mp_linear_step(30, 40, 5, false)", 0, 3, 4, down},
      {"a goal within reach", none, "mp_linear_step(2.5, 0, 3, false)", 1, 2.5, 0, 0},
      {"a goal within reach but blocked", wall_, "mp_linear_step(2.5, 0, 3, false)", 1, 0, 0, 45},
      {"a blocked step", wall_, "mp_linear_step(10, 0, 3, false)", 0, 0, 0, 45},
      {"already there", none, "mp_linear_step(0, 0, 3, false)", 1, 0, 0, 45},
      {"a non-solid instance is no obstacle", marker_, "mp_linear_step(10, 0, 3, false)", 0, 3, 0, 0},
      {"unless all are checked", marker_, "mp_linear_step(10, 0, 3, true)", 0, 0, 0, 45},
      {"an object's instances block, solid or not", marker_, "mp_linear_step_object(10, 0, 3, 2)", 0, 0, 0, 45},
      {"others do not", wall_, "mp_linear_step_object(10, 0, 3, 2)", 0, 3, 0, 0},
      {"self is no obstacle to itself", none, "mp_linear_step_object(10, 0, 3, self)", 0, 3, 0, 0},
      {"a goal that is not a number", none, "mp_linear_step(sqrt(-1), 0, 3, false)", 0, 0, 0, 45},
      {"an infinite step", none, "mp_linear_step(10, 0, power(10, 300) * power(10, 300), false)", 0, 0, 0, 45},
  };
  ASSERT_EQ(marker_, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CInstance* self = Mover(0, 0, 45);
    if (c.blocker >= 0) Place(c.blocker, 4, 0);
    EXPECT_EQ(Run(self, std::string("return ") + c.program), c.result);
    EXPECT_DOUBLE_EQ(self->x, c.x);
    EXPECT_DOUBLE_EQ(self->y, c.y);
    EXPECT_DOUBLE_EQ(self->direction, c.direction);
  }
}

// ---------------------------------------------------------------------------
// Potential steps

TEST_F(PlanningTest, PotentialStepsTurnAwayFromWhatLiesAhead) {
  constexpr double kDeg = std::numbers::pi / 180;
  struct Case {
    const char* what;
    double direction;  // the mover's, at (100, 100)
    std::vector<Point> walls;
    const char* program;
    double result, direction2, x, y;
  };
  const Case cases[] = {
      {"straight on when free", 0, {}, "mp_potential_step(200, 100, 4, false)", 0, 0, 104, 100},
      // The place 12 ahead is blocked straight on and 10 degrees to either
      // side; 20 degrees to the right clears the wall.
      {"round a wall 12 ahead", 0, {{112, 100}}, "mp_potential_step(200, 100, 4, false)", 0, 340,
       100 + 4 * std::cos(20 * kDeg), 100 + 4 * std::sin(20 * kDeg)},
      // A goal straight behind: only directions within 30 degrees of the
      // current one will do; the first tried is goal - 150.
      {"a goal behind", 0, {}, "mp_potential_step(0, 100, 4, false)", 0, 30, 100 + 4 * std::cos(30 * kDeg), 98},
      {"a goal behind, that way blocked", 0, {{110, 92}}, "mp_potential_step(0, 100, 4, false)", 0, 330,
       100 + 4 * std::cos(30 * kDeg), 102},
      {"boxed in: turns on the spot", 0, {{104, 100}, {96, 100}, {100, 104}, {100, 96}, {104, 104}, {96, 96}, {104, 96}, {96, 104}},
       "mp_potential_step(200, 100, 4, false)", 0, 30, 100, 100},
      {"within reach: onto the goal", 90, {}, "mp_potential_step(103, 100, 4, false)", 1, 0, 103, 100},
      {"within reach but blocked: stays", 90, {{105, 100}}, "mp_potential_step(103, 100, 4, false)", 1, 90, 100, 100},
      {"not a number", 90, {}, "mp_potential_step(sqrt(-1), 100, 4, false)", 0, 90, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CInstance* self = Mover(100, 100, c.direction);
    for (const auto& [x, y] : c.walls) Place(wall_, x, y);
    EXPECT_EQ(Run(self, std::string("return ") + c.program), c.result);
    EXPECT_DOUBLE_EQ(self->direction, c.direction2);
    EXPECT_NEAR(self->x, c.x, 1e-9);
    EXPECT_NEAR(self->y, c.y, 1e-9);
  }
}

TEST_F(PlanningTest, PotentialSettingsShapeTheSearch) {
  CInstance* self = Mover(100, 100);
  for (const auto& [x, y] : Points{{104, 100}, {96, 100}, {100, 104}, {100, 96}, {104, 104}, {96, 96}, {104, 96}, {96, 104}})
    Place(wall_, x, y);
  // Without turning on the spot a boxed-in instance keeps its direction.
  Run(self, "mp_potential_settings(45, 15, 2, false); mp_potential_step(200, 100, 4, false)");
  EXPECT_EQ(self->direction, 0);
  Run(self, "mp_potential_settings(45, 15, 2, true); mp_potential_step(200, 100, 4, false)");
  EXPECT_EQ(self->direction, 45);
  // Each value is at least 1.
  Run(self, "mp_potential_settings(0, -5, 0.5, 1)");
  EXPECT_EQ(g_PotentialSettings.maxrot, 1);
  EXPECT_EQ(g_PotentialSettings.rotstep, 1);
  EXPECT_EQ(g_PotentialSettings.ahead, 1);
  Run(self, "mp_potential_settings(sqrt(-1), 2.5, 7, 0)");
  EXPECT_EQ(g_PotentialSettings.maxrot, 1);
  EXPECT_EQ(g_PotentialSettings.rotstep, 2.5);
  EXPECT_EQ(g_PotentialSettings.ahead, 7);
  EXPECT_FALSE(g_PotentialSettings.onspot);

  // A look-ahead of 1 sees only the next step: the wall 12 ahead is
  // nothing yet.
  CInstance* near = Mover(100, 100);
  Place(wall_, 112, 100);
  Run(near, "mp_potential_settings(30, 10, 1, true); mp_potential_step(200, 100, 4, false)");
  EXPECT_EQ(near->x, 104);
  EXPECT_EQ(near->direction, 0);
}

// ---------------------------------------------------------------------------
// Linear and potential paths

TEST_F(PlanningTest, LinearPathsListTheStepsAndEndOnTheGoal) {
  struct Case {
    const char* what;
    std::vector<Point> walls;
    const char* call;  // with the path, the goal (10, 0) and step 3
    double result;
    Points points;
  };
  const Case cases[] = {
      {"free", {}, "mp_linear_path(p, 10, 0, 3, false)", 1, {{0, 0}, {3, 0}, {6, 0}, {9, 0}, {10, 0}}},
      {"blocked on the way", {{9, 0}}, "mp_linear_path(p, 10, 0, 3, false)", 0, {{0, 0}, {3, 0}}},
      // Within reach of a goal that is blocked counts as reached.
      {"the goal blocked", {{13, 0}}, "mp_linear_path(p, 10, 0, 3, false)", 1, {{0, 0}, {3, 0}, {6, 0}, {9, 0}, {10, 0}}},
      {"other objects do not block", {{9, 0}}, "mp_linear_path_object(p, 10, 0, 3, 2)", 1,
       {{0, 0}, {3, 0}, {6, 0}, {9, 0}, {10, 0}}},
      {"already there", {}, "mp_linear_path(p, 0, 0, 3, false)", 1, {{0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CInstance* self = Mover(0, 0, 45);
    self->SetSpeed(2);
    const double hspeed = self->hspeed, vspeed = self->vspeed;
    for (const auto& [x, y] : c.walls) Place(wall_, x, y);
    const int32_t p = NewPath({{7, 7}});
    g_Paths.Get(p)->kind = 1;
    EXPECT_EQ(Run(self, "p = " + std::to_string(p) + "; return " + c.call), c.result);
    EXPECT_EQ(PointsOf(p), c.points);
    EXPECT_EQ(g_Paths.Get(p)->kind, 0);
    EXPECT_FALSE(g_Paths.Get(p)->closed);
    EXPECT_EQ(g_Paths.Get(p)->points.front().speed, 100);
    // Self is back where it was, moving as it did.
    EXPECT_EQ(self->x, 0);
    EXPECT_EQ(self->y, 0);
    EXPECT_EQ(self->direction, 45);
    EXPECT_EQ(self->hspeed, hspeed);
    EXPECT_EQ(self->vspeed, vspeed);
  }
}

TEST_F(PlanningTest, PotentialPathsGoRoundObstaclesAndGiveUpPastTheirLength) {
  // In the open: steps of 4 and the goal last.
  CInstance* self = Mover(0, 0);
  int32_t p = NewPath();
  EXPECT_EQ(Run(self, "return mp_potential_path(" + std::to_string(p) + ", 10, 0, 4, 2, false)"), 1);
  EXPECT_EQ(PointsOf(p), (Points{{0, 0}, {4, 0}, {8, 0}, {10, 0}}));

  // Round a wall 40 high across the way: every point is free, every step
  // is 4 long or a turn on the spot, and the route ends on the goal.
  self = Mover(0, 50);
  const int32_t tall = AddObject(AddBlock(8, 40), true);
  Place(tall, 100, 30);
  p = NewPath();
  EXPECT_EQ(Run(self, "return mp_potential_path(" + std::to_string(p) + ", 200, 50, 4, 4, false)"), 1);
  const Points route = PointsOf(p);
  ASSERT_GT(route.size(), 50u);
  // Straight on until the wall is 12 ahead; no direction within 30 degrees
  // will do there, so it turns on the spot, then goes up at 50 degrees.
  for (size_t k = 0; k < 23; ++k) EXPECT_EQ(route[k], (Point{4.0 * static_cast<double>(k), 50})) << k;
  EXPECT_EQ(route[23], (Point{88, 50}));
  EXPECT_NEAR(route[24].first, 88 + 4 * std::cos(50 * std::numbers::pi / 180), 1e-9);
  EXPECT_NEAR(route[24].second, 50 - 4 * std::sin(50 * std::numbers::pi / 180), 1e-9);
  EXPECT_EQ(route.front(), (Point{0, 50}));
  EXPECT_EQ(route.back(), (Point{200, 50}));
  for (size_t k = 0; k < route.size(); ++k) {
    EXPECT_TRUE(PlaceFree(*self, route[k].first, route[k].second)) << k;
    if (k > 0 && k + 1 < route.size()) {
      const double step = std::hypot(route[k].first - route[k - 1].first, route[k].second - route[k - 1].second);
      EXPECT_TRUE(step == 0 || std::fabs(step - 4) < 1e-9) << k << ": " << step;
    }
  }
  EXPECT_EQ(self->x, 0);
  EXPECT_EQ(self->y, 50);
  EXPECT_EQ(self->direction, 0);

  // A goal inside a block: the route is given up once it is longer than
  // twice the straight distance (100).
  self = Mover(0, 0);
  Place(AddObject(AddBlock(40, 40), true), 30, -20);
  p = NewPath();
  EXPECT_EQ(Run(self, "return mp_potential_path(" + std::to_string(p) + ", 50, 0, 4, 2, false)"), 0);
  const CPath& given = *g_Paths.Get(p);
  ASSERT_GE(given.points.size(), 2u);
  const auto& last = given.points.back();
  const auto& before = given.points[given.points.size() - 2];
  EXPECT_GT(given.Length(), 100);
  EXPECT_LE(given.Length() - std::hypot(last.x - before.x, last.y - before.y), 100);
}

TEST_F(PlanningTest, PlanningThatCannotGoOnEnds) {
  const Points box{{104, 100}, {96, 100}, {100, 104}, {100, 96}, {104, 104}, {96, 96}, {104, 96}, {96, 104}};
  // Boxed in and not turning: the one step that fails is the last.
  CInstance* self = Mover(100, 100);
  for (const auto& [x, y] : box) Place(wall_, x, y);
  int32_t p = NewPath();
  EXPECT_EQ(Run(self, "mp_potential_settings(30, 10, 3, false); return mp_potential_path(" + std::to_string(p) +
                          ", 300, 100, 4, 100, false)"),
            0);
  EXPECT_EQ(PointsOf(p), (Points{{100, 100}, {100, 100}}));
  // Turning on the spot: it has faced every way after 12 turns of 30
  // degrees, and gives up soon after.
  Run(self, "mp_potential_settings(30, 10, 3, true)");
  EXPECT_EQ(Run(self, "return mp_potential_path(" + std::to_string(p) + ", 300, 100, 4, 100, false)"), 0);
  EXPECT_GE(PointsOf(p).size(), 13u);
  EXPECT_LE(PointsOf(p).size(), 60u);
  EXPECT_EQ(self->direction, 0);

  // A straight route longer than a path may hold is cut off at the limit.
  self = Mover(0, 0);
  p = NewPath();
  EXPECT_EQ(Run(self, "return mp_linear_path(" + std::to_string(p) + ", 3000000, 0, 1, false)"), 0);
  const CPath& cut = *g_Paths.Get(p);
  ASSERT_EQ(cut.points.size(), kMaxPlannedPoints);
  EXPECT_EQ(cut.points.back().x, static_cast<double>(kMaxPlannedPoints - 1));
  EXPECT_EQ(self->x, 0);
}

TEST_F(PlanningTest, PathsWithBadArgumentsStayAsTheyWere) {
  CInstance* self = Mover(0, 0);
  const int32_t p = NewPath({{7, 7}});
  const std::string id = std::to_string(p);
  const char* calls[] = {
      "mp_linear_path(p, 10, 0, 0, false)",          "mp_linear_path(p, 10, 0, -3, false)",
      "mp_linear_path(p, sqrt(-1), 0, 3, false)",    "mp_linear_path_object(p, 10, power(10, 300) * power(10, 300), 3, all)",
      "mp_linear_path(p, 10, 0, sqrt(-1), false)",   "mp_potential_path(p, 10, 0, 4, 0.99, false)",
      "mp_potential_path(p, 10, 0, 0, 2, false)",    "mp_potential_path(p, 10, 0, 4, sqrt(-1), false)",
      "mp_potential_path_object(p, sqrt(-1), 0, 4, 2, all)",
  };
  for (const char* call : calls) {
    EXPECT_EQ(Run(self, "p = " + id + "; return " + call), 0) << call;
    EXPECT_EQ(PointsOf(p), (Points{{7, 7}})) << call;
  }
  EXPECT_FALSE(g_Error.errorOccurred);
  // A path that does not exist is reported, by every path function.
  for (const char* call : {"mp_linear_path(99, 10, 0, 3, false)", "mp_linear_path_object(-1, 10, 0, 3, all)",
                           "mp_potential_path(99, 10, 0, 4, 2, false)", "mp_potential_path_object(99, 10, 0, 4, 2, 0)"}) {
    g_Error.errorOccurred = false;
    g_Error.errorLast = RString();
    EXPECT_EQ(Run(self, std::string("return ") + call), 0) << call;
    EXPECT_EQ(Visible(Shown()), Visible(Error(kNoPath))) << call;
  }
}

// ---------------------------------------------------------------------------
// Grids

// A grid at (100, 50) with cells of 10 x 8 made from rows of text, '#'
// forbidden.
CGrid& GridOf(const std::vector<std::string>& rows) {
  const int32_t id = CreateGrid(100, 50, static_cast<int64_t>(rows[0].size()), static_cast<int64_t>(rows.size()), 10, 8);
  CGrid& grid = *FindGrid(id);
  for (size_t v = 0; v < rows.size(); ++v)
    for (size_t h = 0; h < rows[v].size(); ++h)
      if (rows[v][h] == '#') grid.SetCell(static_cast<int64_t>(h), static_cast<int64_t>(v), true);
  return grid;
}

// The centre of cell (h, v) of those grids.
Point Centre(int h, int v) { return {105 + 10 * h, 54 + 8 * v}; }

TEST_F(PlanningTest, GridPathsTakeTheShortestRouteWithTheTiesBrokenInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    bool diagonal;
    Point start, goal;
    Points route;  // empty: no route
  };
  const Case cases[] = {
      // Walking back from the goal prefers left, right, up, down: the
      // route runs down first, then right.
      {"ties, corner to corner", {"...", "...", "..."}, false, {102, 51}, {127.5, 70},
       {{102, 51}, Centre(0, 1), Centre(0, 2), Centre(1, 2), {127.5, 70}}},
      {"the other way: up first, then left", {"...", "...", "..."}, false, {127.5, 70}, {102, 51},
       {{127.5, 70}, Centre(2, 1), Centre(2, 0), Centre(1, 0), {102, 51}}},
      {"round a wall: the left side wins", {"...", ".#.", "..."}, false, {115, 51}, {115, 70},
       {{115, 51}, Centre(0, 0), Centre(0, 1), Centre(0, 2), {115, 70}}},
      {"diagonally", {"...", "...", "..."}, true, {102, 51}, {127.5, 70}, {{102, 51}, Centre(1, 1), {127.5, 70}}},
      // Never past the corner of a forbidden cell.
      {"no corner cutting", {".#", ".."}, true, {102, 51}, {112, 60}, {{102, 51}, Centre(0, 1), {112, 60}}},
      // (0, 1) is reached from (0, 2) before (1, 1) is expanded, so the
      // diagonal from (1, 1) to the goal is not taken: one step longer.
      {"no diagonal past a side reached before", {"..#", "...", ".#.", "..."}, true, {125, 78}, {100, 50},
       {{125, 78}, Centre(2, 2), Centre(2, 1), Centre(1, 1), Centre(1, 0), {100, 50}}},
      {"start and goal in one cell", {"..", ".."}, true, {101, 51}, {109, 57}, {{101, 51}, {109, 57}}},
      {"the goal in a forbidden cell", {"..", ".#"}, false, {101, 51}, {115, 60}, {}},
      {"the start in a forbidden cell", {"#.", ".."}, false, {101, 51}, {115, 60}, {}},
      {"walled off", {".#.", "##.", "..."}, true, {101, 51}, {125, 66}, {}},
      {"the start on the far edge", {"..", ".."}, false, {120, 51}, {101, 51}, {}},
      {"the goal above the grid", {"..", ".."}, false, {101, 51}, {101, 49.5}, {}},
      {"not a number", {"..", ".."}, false, {std::nan(""), 51}, {101, 51}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGrid& grid = GridOf(c.rows);
    const int32_t p = NewPath({{7, 7}});
    CPath& path = *g_Paths.Get(p);
    // Twice: the search leaves the grid as it found it.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(grid.FindPath(path, c.start.first, c.start.second, c.goal.first, c.goal.second, c.diagonal),
                !c.route.empty());
      EXPECT_EQ(PointsOf(p), c.route.empty() ? (Points{{7, 7}}) : c.route);
    }
    for (size_t v = 0; v < c.rows.size(); ++v)
      for (size_t h = 0; h < c.rows[v].size(); ++h)
        EXPECT_EQ(grid.Forbidden(static_cast<int64_t>(h), static_cast<int64_t>(v)), c.rows[v][h] == '#');
    ResetMotionPlanning();
  }
}

TEST_F(PlanningTest, GridRoutesThroughTheLanguage) {
  const int32_t straight = NewPath(), diagonal = NewPath();
  // A wall down from the top with the way round it below.
  EXPECT_EQ(Run(&self_, "g = mp_grid_create(0, 0, 4, 3, 16, 16); mp_grid_add_rectangle(g, 16, 0, 31, 20);"
                        "return mp_grid_path(g, " + std::to_string(straight) + ", 8, 8, 56, 8, false) * 10 + "
                        "mp_grid_path(g, " + std::to_string(diagonal) + ", 8, 8, 56, 8, true)"),
            11);
  EXPECT_EQ(PointsOf(straight), (Points{{8, 8}, {8, 24}, {8, 40}, {24, 40}, {40, 40}, {40, 24}, {40, 8}, {56, 8}}));
  EXPECT_EQ(PointsOf(diagonal), (Points{{8, 8}, {8, 24}, {8, 40}, {24, 40}, {40, 40}, {56, 24}, {56, 8}}));
  EXPECT_EQ(Run(&self_, "return mp_grid_path(0, " + std::to_string(straight) + ", 8, 8, 24, 8, false)"), 0);
  EXPECT_EQ(Run(&self_, "return mp_grid_path(0, " + std::to_string(straight) + ", 8, 8, 56.4, 8.6, 0.5)"), 1);
  EXPECT_EQ(PointsOf(straight).back(), (Point{56.4, 8.6}));
}

TEST_F(PlanningTest, RectanglesAndCellsChangeTheCellsTheyTouch) {
  // 5 x 4 cells of 10 x 8 at (100, 50).
  struct Case {
    const char* program;
    std::vector<std::string> rows;  // the grid afterwards
  };
  const Case cases[] = {
      {"mp_grid_add_rectangle(g, 100, 50, 100, 50)", {"#....", ".....", ".....", "....."}},
      {"mp_grid_add_rectangle(g, 119, 57, 120, 58)", {".##..", ".##..", ".....", "....."}},
      {"mp_grid_add_rectangle(g, 120, 58, 119, 57)", {".##..", ".##..", ".....", "....."}},
      // Coordinates are rounded first: 109.5 to 110 and 110.4 to 110.
      {"mp_grid_add_rectangle(g, 109.5, 50, 110.4, 50)", {".#...", ".....", ".....", "....."}},
      // The division truncates: less than a cell outside still touches
      // the first cell, a cell or more does not.
      {"mp_grid_add_rectangle(g, 95, 50, 99, 50); mp_grid_add_rectangle(g, 80, 60, 90, 60)", {"#....", ".....", ".....", "....."}},
      {"mp_grid_add_rectangle(g, -power(10, 300), 66, power(10, 300), 66)", {".....", ".....", "#####", "....."}},
      {"mp_grid_add_rectangle(g, 0, 0, 1000, 1000); mp_grid_clear_rectangle(g, 130, 60, 131, 66)", {"#####", "###.#", "###.#", "#####"}},
      {"mp_grid_add_cell(g, 4, 3); mp_grid_add_cell(g, 1.5, 0.5)", {"..#..", ".....", ".....", "....#"}},
      // Cells outside the grid are ignored: a row equal to the row count too.
      {"mp_grid_add_cell(g, 0, 4); mp_grid_add_cell(g, 5, 0); mp_grid_add_cell(g, -1, 0)", {".....", ".....", ".....", "....."}},
      {"mp_grid_add_rectangle(g, 0, 0, 1000, 1000); mp_grid_clear_cell(g, 0, 0); mp_grid_clear_cell(g, 9, 9)", {".####", "#####", "#####", "#####"}},
      {"mp_grid_add_rectangle(g, 0, 0, 1000, 1000); mp_grid_clear_all(g)", {".....", ".....", ".....", "....."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Run(&self_, std::string("g = mp_grid_create(100, 50, 5, 4, 10, 8); ") + c.program);
    const CGrid& grid = *FindGrid(0);
    for (int64_t v = 0; v < 4; ++v)
      for (int64_t h = 0; h < 5; ++h)
        EXPECT_EQ(grid.Forbidden(h, v), c.rows[static_cast<size_t>(v)][static_cast<size_t>(h)] == '#') << h << "," << v;
    ResetMotionPlanning();
  }
}

TEST_F(PlanningTest, InstancesForbidTheCellsTheyTouch) {
  // A 20 x 20 sprite set only in its top-left and bottom-right 5 x 5
  // corners: its box covers four cells of 10, its pixels two.
  std::vector<std::string> rows(20, std::string(20, '.'));
  for (int k = 0; k < 5; ++k) {
    rows[static_cast<size_t>(k)].replace(0, 5, "#####");
    rows[static_cast<size_t>(15 + k)].replace(15, 5, "#####");
  }
  const int32_t corners = AddObject(AddSprite(rows, true));
  const int32_t plain = AddObject(block_);
  struct Case {
    const char* what;
    const char* call;
    std::vector<std::string> cells;  // 4 x 3 cells of 10 at (0, 0)
  };
  const Case cases[] = {
      {"by box", "mp_grid_add_instances(g, corners, false)", {"##..", "##..", "...."}},
      {"precisely", "mp_grid_add_instances(g, corners, true)", {"#...", ".#..", "...."}},
      {"all", "mp_grid_add_instances(g, all, false)", {"##..", "##.#", "..#."}},
      {"one by id", "mp_grid_add_instances(g, global.blockid, true)", {"....", "...#", "...."}},
      {"self", "mp_grid_add_instances(g, self, false)", {"....", "....", "..#."}},
      {"other", "mp_grid_add_instances(g, other, false)", {"....", "...#", "...."}},
      {"noone", "mp_grid_add_instances(g, noone, false)", {"....", "....", "...."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Room->Clear();
    Place(corners, 0, 0);
    CInstance* block = Place(plain, 32, 12);  // box 32..35 x 12..15: cell (3, 1)
    CInstance* self = Place(mover_, 22, 22);  // cell (2, 2)
    CInstance* gone = Place(plain, 2, 22);
    gone->marked_deleted = true;
    Place(AddObject(-1), 0, 25);  // no sprite: a box far away
    Run(self, "global.blockid = " + std::to_string(block->id) + "; corners = " + std::to_string(corners));
    RunFor(self, block, std::string("g = mp_grid_create(0, 0, 4, 3, 10, 10); ") + c.call);
    const CGrid& grid = *FindGrid(0);
    for (int64_t v = 0; v < 3; ++v)
      for (int64_t h = 0; h < 4; ++h)
        EXPECT_EQ(grid.Forbidden(h, v), c.cells[static_cast<size_t>(v)][static_cast<size_t>(h)] == '#') << h << "," << v;
    ResetMotionPlanning();
  }
}

TEST_F(PlanningTest, GridIdsAndBadGrids) {
  // Ids take the lowest empty slot.
  EXPECT_EQ(Run(&self_, "a = mp_grid_create(0, 0, 2, 2, 8, 8); b = mp_grid_create(0, 0, 2, 2, 8, 8);"
                        "c = mp_grid_create(0, 0, 2, 2, 8, 8); mp_grid_destroy(b); mp_grid_destroy(a);"
                        "return a * 100 + b * 10 + c"),
            12);
  EXPECT_EQ(Run(&self_, "return mp_grid_create(0, 0, 2, 2, 8, 8)"), 0);
  EXPECT_EQ(Run(&self_, "return mp_grid_create(0, 0, 2, 2, 8, 8)"), 1);
  EXPECT_EQ(Run(&self_, "return mp_grid_create(0, 0, 2, 2, 8, 8)"), 3);
  EXPECT_FALSE(g_Error.errorOccurred);

  // Ids without a grid: nothing happens, no path is found, nothing is said.
  const int32_t p = NewPath({{7, 7}});
  Run(&self_, "mp_grid_destroy(1); p = " + std::to_string(p));
  for (const char* call : {"mp_grid_destroy(1)", "mp_grid_clear_all(1)", "mp_grid_add_cell(1, 0, 0)",
                           "mp_grid_clear_cell(-1, 0, 0)", "mp_grid_add_rectangle(99, 0, 0, 9, 9)",
                           "mp_grid_clear_rectangle(sqrt(-1), 0, 0, 9, 9)", "mp_grid_add_instances(4, all, true)",
                           "mp_grid_draw(1)", "return mp_grid_path(1, p, 1, 1, 9, 9, true)",
                           "return mp_grid_path(power(10, 300), 99, 1, 1, 9, 9, true)"}) {
    EXPECT_EQ(Run(&self_, call), 0) << call;
  }
  EXPECT_FALSE(g_Error.errorOccurred);
  EXPECT_EQ(PointsOf(p), (Points{{7, 7}}));

  // A grid with a missing path is reported.
  EXPECT_EQ(Run(&self_, "return mp_grid_path(0, 99, 1, 1, 9, 9, true)"), 0);
  EXPECT_EQ(Visible(Shown()), Visible(Error(kNoPath)));

  // Sizes that make no grid are refused with a message and -1.
  const std::string refused = Error(
      "Cannot create a grid of that size: cell counts from 0 to 65536, cell sizes from 1, at most 16777216 cells in a "
      "grid and 67108864 in all grids.");
  for (const char* call : {"mp_grid_create(0, 0, -1, 10, 16, 16)", "mp_grid_create(0, 0, 10, -1, 16, 16)",
                           "mp_grid_create(0, 0, 1, 65537, 16, 16)", "mp_grid_create(0, 0, 65537, 0, 16, 16)",
                           "mp_grid_create(0, 0, 100000, 100000, 1, 1)", "mp_grid_create(0, 0, 1000000000, 1, 1, 1)",
                           "mp_grid_create(0, 0, power(10, 300), power(10, 300), 1, 1)",
                           "mp_grid_create(0, 0, 4097, 4096, 1, 1)", "mp_grid_create(0, 0, 10, 10, 0, 16)",
                           "mp_grid_create(0, 0, 10, 10, 16, -16)", "mp_grid_create(0, 0, 10, 10, 16, sqrt(-1))",
                           "mp_grid_create(0, 0, 10, 10, power(10, 10), 16)"}) {
    g_Error.errorLast = RString();
    EXPECT_EQ(Run(&self_, std::string("return ") + call), -1) << call;
    EXPECT_EQ(Visible(Shown()), Visible(refused)) << call;
  }
  EXPECT_EQ(FindGrid(4), nullptr);

  EXPECT_EQ(Run(&self_, "g = mp_grid_create(0, 0, 65536, 1, 16, 16); mp_grid_destroy(g); return g"), 1);
  // A grid without cells is a grid, with no room for a route.
  EXPECT_EQ(Run(&self_, "return mp_grid_create(0, 0, 0, 5, 16, 16)"), 1);
  EXPECT_EQ(Run(&self_, "return mp_grid_path(1, p, 0, 0, 0, 0, false)"), 0);
  // The largest grid there may be, and far-off corners.
  EXPECT_EQ(Run(&self_, "return mp_grid_create(-power(10, 300), power(10, 300), 4096, 4096, 1, 1)"), 4);
  const CGrid& big = *FindGrid(4);
  EXPECT_EQ(big.Left(), INT32_MIN);
  EXPECT_EQ(big.Top(), INT32_MAX);
  EXPECT_EQ(Run(&self_, "mp_grid_add_rectangle(4, -power(10, 300), -power(10, 300), power(10, 300), power(10, 300));"
                        "return mp_grid_path(4, p, -2147483648, 2147483647, -2147483647, 2147483647, true)"),
            0);
  EXPECT_TRUE(big.Forbidden(4095, 4095));
  EXPECT_EQ(PointsOf(p), (Points{{7, 7}}));
}

TEST_F(PlanningTest, GridsTogetherKeepNoMoreThanTheirShare) {
  // Even grids without cells count: there is no making them without end.
  int32_t last = -1;
  for (int32_t id; (id = CreateGrid(0, 0, 0, 0, 1, 1)) >= 0;) last = id;
  EXPECT_GT(last, 65536);
  EXPECT_EQ(Run(&self_, "return mp_grid_create(0, 0, 1, 1, 1, 1)"), -1);
  EXPECT_TRUE(g_Error.errorOccurred);
  // Destroying one makes room for one.
  EXPECT_EQ(Run(&self_, "mp_grid_destroy(1234); return mp_grid_create(0, 0, 0, 0, 1, 1)"), 1234);
  EXPECT_EQ(CreateGrid(0, 0, 0, 0, 1, 1), -1);
}

// ---------------------------------------------------------------------------
// Drawing a grid

class GfxPlanning : public PlanningTest {
protected:
  void SetUp() override {
    PlanningTest::SetUp();
    gfx_test::OpenDevice(96, 64);
  }
  void TearDown() override {
    ReleaseDevice();
    PlanningTest::TearDown();
  }
};

TEST_F(GfxPlanning, GridsDrawTheirCellsRedWhereForbiddenGreenWhereFree) {
  Run(&self_, "draw_clear(c_black); g = mp_grid_create(8, 8, 4, 3, 16, 16); mp_grid_add_cell(g, 1, 1);"
              "mp_grid_add_cell(g, 1, 2); mp_grid_draw(g)");
  SetViewport(0, 0, DrawingWidth(), DrawingHeight());
  const CBitmap32 f = Capture(0, 0, DrawingWidth(), DrawingHeight());
  constexpr uint32_t kRed = 0xFF0000, kGreen = 0x008000, kBlack = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 96; ++x) {
      uint32_t expected = kBlack;
      if (x >= 8 && x < 72 && y >= 8 && y < 56) expected = (x >= 24 && x < 40 && y >= 24) ? kRed : kGreen;
      ASSERT_EQ(f.At(x, y) & 0xFFFFFF, expected) << x << "," << y;
    }
  }
}

}  // namespace
