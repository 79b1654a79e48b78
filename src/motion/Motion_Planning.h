// Motion planning: moving an instance towards a goal around other
// instances, or working out a route for it into a path resource without
// moving it. Three families:
//
// - straight-line stepping, which stops where the way is blocked;
// - a potential field that turns away from obstacles, a few degrees at a
//   time, looking some steps ahead;
// - grids of free and forbidden cells with a breadth-first search for the
//   shortest route of cells.
//
// The step functions move the instance by one step per call; the path
// functions compute a whole route into a path and put the instance back
// where it was. What blocks the way is decided by the collision tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
class CPath;

// What stands in the way of the instance that plans.
struct RObstacles {
  // -3 (all): the solid instances, or every instance when `all` is set.
  // Any other object argument (-1 self, -2 other, an object with its
  // descendants, an instance id): the instances it names, solid or not.
  int64_t object = -3;
  bool all = false;
  CInstance* other = nullptr;  // what -2 names

  // Whether `self`, moved to (x, y), meets none of them; self is put back.
  bool FreeAt(CInstance& self, double x, double y) const;
};

// The settings of the potential field, shared by the whole run.
struct RPotentialSettings {
  double maxrot = 30;   // the largest turn in one step, in degrees from the current direction
  double rotstep = 10;  // the angle between two directions tried
  double ahead = 3;     // a direction is taken only when the place this many steps ahead is free too
  bool onspot = true;   // when no direction will do, turn on the spot by maxrot
};
extern RPotentialSettings g_PotentialSettings;
// Each of the three numbers is taken as at least 1.
void SetPotentialSettings(double maxrot, double rotstep, double ahead, bool onspot);

// One step of at most `stepsize` straight towards (x, y), taken only when
// the place it leads to is free; the direction then points along it. True
// when the goal was within reach, whether or not the instance could go
// there. A goal or step size that is not a finite number makes no step.
bool LinearStep(CInstance& self, double x, double y, double stepsize, const RObstacles& obstacles);
// One step of the potential field: straight onto the goal when it is
// within reach, otherwise along the free direction nearest to the goal's
// that turns no more than maxrot from the current direction. True when the
// goal was within reach.
bool PotentialStep(CInstance& self, double x, double y, double stepsize, const RObstacles& obstacles);

// The most points a planned path gets. A route that needs more is given
// up: the path keeps the part worked out and the result is false.
constexpr size_t kMaxPlannedPoints = 1000000;

// The route that linear steps take from where the instance stands until
// they reach the goal or are blocked, into `path` (straight and open, all
// speeds 100, the goal last when reached). The instance ends where it
// started, moving as before. False, leaving the path as it was, for a step
// size that is not positive or a goal or step size that is not finite;
// otherwise whether the goal was reached.
bool LinearPath(CInstance& self, CPath& path, double xg, double yg, double stepsize, const RObstacles& obstacles);
// The route of potential steps, given up once it is longer than `factor`
// times the straight distance to the goal; a factor below 1 leaves the
// path as it was. An instance that no longer moves at all gives up too.
bool PotentialPath(CInstance& self, CPath& path, double xg, double yg, double stepsize, double factor,
                   const RObstacles& obstacles);

// A grid of cells over the room, each free or forbidden, stored column by
// column. During a search the visited cells hold their distance from the
// start plus one; the search leaves every cell free or forbidden again.
class CGrid {
public:
  // The cell values outside a search.
  static constexpr int32_t kFree = 0;
  static constexpr int32_t kForbidden = -1;

  CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);

  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }
  int32_t CellWidth() const { return cellWidth_; }
  int32_t CellHeight() const { return cellHeight_; }
  // Whether cell (h, v) is forbidden; false outside the grid.
  bool Forbidden(int64_t h, int64_t v) const;

  void ClearAll();
  // Cells outside the grid are ignored.
  void SetCell(int64_t h, int64_t v, bool forbidden);
  // Every cell touched by the room rectangle between the two corners.
  void SetRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool forbidden);
  // Forbids the cells that the instances named by `object` touch (-1
  // self, -2 other, -3 all, an object, an id): every cell their boxes
  // touch, or with `prec` only those whose room rectangle their shape
  // meets.
  void AddInstances(CInstance* self, CInstance* other, int64_t object, bool prec);

  // The shortest route of cells from the start to the goal, moving to the
  // four neighbours and, with `diagonal`, to the four diagonal ones past
  // no visited or forbidden corner. On success `path` is replaced by the
  // start point, the centres of the cells between and the goal point
  // (straight, open, speeds 100) and the result is true. Start and goal
  // must lie in the grid's area in free cells; otherwise, or when the goal
  // cannot be reached, the path is left as it was.
  bool FindPath(CPath& path, double xstart, double ystart, double xgoal, double ygoal, bool diagonal);

  // Draws the cells as filled rectangles, red where forbidden and green
  // where free, in the drawing alpha.
  void Draw() const;

private:
  // The cells are kept column by column inside a border one cell wide that
  // is never free, so that a search needs no tests for the grid's edges.
  static constexpr int32_t kBorder = -2;
  size_t Index(int64_t h, int64_t v) const { return static_cast<size_t>((h + 1) * stride_ + v + 1); }
  // The cell range that room coordinates from `low` to `high` touch along
  // one axis, or an empty range.
  struct RRange {
    int64_t first, last;
  };
  static RRange CellRange(int64_t low, int64_t high, int32_t origin, int32_t size, int32_t count);
  // The cell of a point inside the grid's area, or false outside it.
  bool CellOf(double x, double y, int64_t& h, int64_t& v) const;

  int32_t left_, top_, columns_, rows_, cellWidth_, cellHeight_;
  int64_t stride_;  // the cells of a column with its border
  std::vector<int32_t> cells_;
};

// The most cells a grid may have along each side and in all (4096 x 4096),
// and the most that all grids together may keep: a grid keeps its cells
// with their border, four bytes each, and counts as 256 more besides (a
// search takes up to four bytes a cell more, once).
constexpr int64_t kMaxGridSide = 65536;
constexpr int64_t kMaxGridCells = int64_t{1} << 24;
constexpr int64_t kMaxCellsInAll = int64_t{1} << 26;

// A new grid with every cell free; its id is the lowest free slot of the
// table. The corner is a whole room position. -1, creating nothing, when a
// count is negative or above kMaxGridSide, a cell size is below 1 or
// beyond 32 bits, the grid would have more than kMaxGridCells cells, or
// all grids would keep more than kMaxCellsInAll.
int32_t CreateGrid(int32_t left, int32_t top, int64_t hcells, int64_t vcells, int64_t cellWidth, int64_t cellHeight);
// False when the id names no grid.
bool DestroyGrid(int64_t id);
// The grid with this id, or null.
CGrid* FindGrid(int64_t id);

// Frees every grid and puts the potential settings back to their
// defaults, as for a fresh game.
void ResetMotionPlanning();
