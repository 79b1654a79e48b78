#include "motion/Motion_Planning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "functions/Function_Math.h"
#include "graphics/Graphics_Draw.h"
#include "motion/Motion_Collision.h"
#include "motion/Motion_Shape.h"
#include "resources/Path_Main.h"
#include "run/Instance_Class.h"

RPotentialSettings g_PotentialSettings;

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// The speed factor of every planned point: the instance's own speed.
constexpr double kFullSpeed = 100;
// The colours of mp_grid_draw (c_red and c_green).
constexpr int32_t kForbiddenColour = 255;
constexpr int32_t kFreeColour = 32768;

double Distance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// An angle in degrees within 0 <= a < 360.
double Reduce(double a) {
  a -= std::floor(a / 360.0) * 360.0;
  return a >= 360.0 ? a - 360.0 : a;
}

// The angle between two directions, 0 to 180 degrees.
double AngleBetween(double a, double b) {
  const double d = std::fabs(Reduce(a) - Reduce(b));
  return d > 180 ? 360 - d : d;
}

bool Finite(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// The position and motion of the instance that plans a path, put back when
// the planning is done. The speed components are put back as they were
// rather than recomputed from the direction, so that the motion is exactly
// the one before.
class CMotionMemory {
public:
  explicit CMotionMemory(CInstance& self)
      : self_(self), x_(self.x), y_(self.y), direction_(self.direction), speed_(self.speed),
        hspeed_(self.hspeed), vspeed_(self.vspeed) {}
  ~CMotionMemory() {
    self_.SetPosition(x_, y_);
    self_.direction = direction_;
    self_.speed = speed_;
    self_.hspeed = hspeed_;
    self_.vspeed = vspeed_;
  }
  CMotionMemory(const CMotionMemory&) = delete;
  CMotionMemory& operator=(const CMotionMemory&) = delete;

private:
  CInstance& self_;
  double x_, y_, direction_, speed_, hspeed_, vspeed_;
};

// The points of a route as it is planned, with the length of the straight
// open path through them, summed as the path sums it.
class CRoute {
public:
  void Add(double x, double y) {
    if (!points_.empty()) length_ += Distance(x - points_.back().x, y - points_.back().y);
    points_.push_back({x, y, kFullSpeed});
  }
  bool Full() const { return points_.size() >= kMaxPlannedPoints; }
  double Length() const { return length_; }
  // Replaces the path's points; the path becomes straight and open.
  void WriteInto(CPath& path) {
    path.points = std::move(points_);
    path.kind = 0;
    path.closed = false;
    path.Recompute();
  }

private:
  std::vector<records::PathPoint> points_;
  double length_ = 0;
};

}  // namespace

bool RObstacles::FreeAt(CInstance& self, double x, double y) const {
  if (object == object_arg::kAll) return all ? PlaceEmpty(self, x, y) : PlaceFree(self, x, y);
  return AtPlace(self, x, y, [&] {
    return !FindCandidate(&self, other, object, true,
                          [&](const CInstance& i) { return CollidesInstance(self, i, true); });
  });
}

void SetPotentialSettings(double maxrot, double rotstep, double ahead, bool onspot) {
  // Written so that NaN becomes 1 too.
  auto atLeastOne = [](double v) { return v >= 1 ? v : 1.0; };
  g_PotentialSettings = {atLeastOne(maxrot), atLeastOne(rotstep), atLeastOne(ahead), onspot};
}

// ---------------------------------------------------------------------------
// Steps

bool LinearStep(CInstance& self, double x, double y, double stepsize, const RObstacles& obstacles) {
  if (!Finite(x, y, stepsize)) return false;
  if (self.x == x && self.y == y) return true;
  const double dx = x - self.x, dy = y - self.y, d = Distance(dx, dy);
  double tx = x, ty = y;
  bool reached = true;
  if (d > stepsize) {
    tx = self.x + dx * stepsize / d;
    ty = self.y + dy * stepsize / d;
    reached = false;
  }
  if (obstacles.FreeAt(self, tx, ty)) {
    self.SetDirection(PointDirection(self.x, self.y, tx, ty));
    self.SetPosition(tx, ty);
  }
  return reached;
}

bool PotentialStep(CInstance& self, double x, double y, double stepsize, const RObstacles& obstacles) {
  if (!Finite(x, y, stepsize)) return false;
  if (self.x == x && self.y == y) return true;
  if (Distance(x - self.x, y - self.y) <= stepsize) {
    if (obstacles.FreeAt(self, x, y)) {
      self.SetDirection(PointDirection(self.x, self.y, x, y));
      self.SetPosition(x, y);
    }
    return true;
  }
  const RPotentialSettings& settings = g_PotentialSettings;
  const double goal = PointDirection(self.x, self.y, x, y);
  const double current = self.direction;
  // A direction will do when it turns little enough and both the place one
  // step along it and the place `ahead` steps along it are free.
  auto take = [&](double t) {
    if (!(AngleBetween(t, current) <= settings.maxrot)) return false;
    const double c = std::cos(t * kDegree), s = std::sin(t * kDegree);
    if (!obstacles.FreeAt(self, self.x + c * stepsize * settings.ahead, self.y - s * stepsize * settings.ahead))
      return false;
    const double nx = self.x + c * stepsize, ny = self.y - s * stepsize;
    if (!obstacles.FreeAt(self, nx, ny)) return false;
    self.SetDirection(t);
    self.SetPosition(nx, ny);
    return true;
  };
  // Directions ever further from the goal's, first on the one side, then
  // on the other.
  for (int32_t n = 0;; ++n) {
    const double k = n == 0 ? 0 : n * settings.rotstep;
    if (!(k < 180)) break;
    if (take(goal - k) || (n > 0 && take(goal + k))) return false;
  }
  if (settings.onspot) self.SetDirection(self.direction + settings.maxrot);
  return false;
}

// ---------------------------------------------------------------------------
// Paths

bool LinearPath(CInstance& self, CPath& path, double xg, double yg, double stepsize, const RObstacles& obstacles) {
  if (!(stepsize > 0) || !Finite(xg, yg, stepsize)) return false;
  CMotionMemory memory(self);
  CRoute route;
  bool reached = false;
  while (!route.Full()) {
    route.Add(self.x, self.y);
    const double oldX = self.x, oldY = self.y;
    if (LinearStep(self, xg, yg, stepsize, obstacles)) {
      reached = true;
      break;
    }
    if (self.x == oldX && self.y == oldY) break;
  }
  if (reached) route.Add(xg, yg);
  route.WriteInto(path);
  return reached;
}

bool PotentialPath(CInstance& self, CPath& path, double xg, double yg, double stepsize, double factor,
                   const RObstacles& obstacles) {
  if (!(factor >= 1) || !(stepsize > 0) || !Finite(xg, yg, stepsize)) return false;
  // An instance that no longer moves would be stepped for ever. Standing
  // with the same direction as before, it stands for good. Turning on the
  // spot, within ceil(360 / maxrot) steps it has faced close enough to
  // every direction it could take; once it takes one without moving (a
  // step too small to count), each further direction it takes comes
  // earlier in the order of trial than the last, and there are at most
  // 2 ceil(180 / rotstep) of them. Past that many steps without moving
  // (with a little to spare) it is stuck.
  const RPotentialSettings& settings = g_PotentialSettings;
  const double stillLimit = std::ceil(360 / settings.maxrot) + 2 * std::ceil(180 / settings.rotstep) + 4;
  CMotionMemory memory(self);
  CRoute route;
  route.Add(self.x, self.y);
  const double limit = factor * Distance(xg - self.x, yg - self.y);
  bool reached = false;
  double still = 0;
  while (!route.Full()) {
    const double oldX = self.x, oldY = self.y, oldDirection = self.direction;
    if (PotentialStep(self, xg, yg, stepsize, obstacles)) {
      reached = true;
      break;
    }
    route.Add(self.x, self.y);
    if (route.Length() > limit) break;
    if (self.x == oldX && self.y == oldY) {
      if (self.direction == oldDirection || ++still > stillLimit) break;
    } else {
      still = 0;
    }
  }
  if (reached) route.Add(xg, yg);
  route.WriteInto(path);
  return reached;
}

// ---------------------------------------------------------------------------
// Grids

namespace {

// The cells visited by the search under way, in the order of their visit:
// a queue shared by all grids, since one search runs at a time. It keeps
// the size of the largest grid searched.
std::vector<uint32_t> g_SearchQueue;

}  // namespace

CGrid::CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight)
    : left_(left), top_(top), columns_(hcells), rows_(vcells), cellWidth_(cellWidth), cellHeight_(cellHeight),
      stride_(int64_t{vcells} + 2), cells_((static_cast<size_t>(hcells) + 2) * static_cast<size_t>(stride_), kBorder) {
  ClearAll();
}

bool CGrid::Forbidden(int64_t h, int64_t v) const {
  return h >= 0 && h < columns_ && v >= 0 && v < rows_ && cells_[Index(h, v)] == kForbidden;
}

void CGrid::ClearAll() {
  for (int64_t h = 0; h < columns_; ++h) {
    const auto column = cells_.begin() + static_cast<ptrdiff_t>(Index(h, 0));
    std::fill(column, column + rows_, kFree);
  }
}

void CGrid::SetCell(int64_t h, int64_t v, bool forbidden) {
  if (h >= 0 && h < columns_ && v >= 0 && v < rows_) cells_[Index(h, v)] = forbidden ? kForbidden : kFree;
}

CGrid::RRange CGrid::CellRange(int64_t low, int64_t high, int32_t origin, int32_t size, int32_t count) {
  // Far coordinates are cut to where the subtraction cannot overflow; the
  // division truncates toward zero, as the grid always has.
  constexpr int64_t kFar = int64_t{1} << 60;
  low = std::clamp(low, -kFar, kFar);
  high = std::clamp(high, -kFar, kFar);
  return {std::max<int64_t>((low - origin) / size, 0), std::min<int64_t>((high - origin) / size, count - 1)};
}

void CGrid::SetRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool forbidden) {
  const RRange cols = CellRange(std::min(x1, x2), std::max(x1, x2), left_, cellWidth_, columns_);
  const RRange rows = CellRange(std::min(y1, y2), std::max(y1, y2), top_, cellHeight_, rows_);
  const int32_t value = forbidden ? kForbidden : kFree;
  for (int64_t h = cols.first; h <= cols.last; ++h)
    for (int64_t v = rows.first; v <= rows.last; ++v) cells_[Index(h, v)] = value;
}

void CGrid::AddInstances(CInstance* self, CInstance* other, int64_t object, bool prec) {
  FindCandidate(self, other, object, true, [&](const CInstance& instance) {
    const RRange cols = CellRange(instance.bbox_left, instance.bbox_right, left_, cellWidth_, columns_);
    const RRange rows = CellRange(instance.bbox_top, instance.bbox_bottom, top_, cellHeight_, rows_);
    for (int64_t h = cols.first; h <= cols.last; ++h) {
      for (int64_t v = rows.first; v <= rows.last; ++v) {
        int32_t& cell = cells_[Index(h, v)];
        if (cell == kForbidden) continue;
        if (prec) {
          const double x = static_cast<double>(h * cellWidth_ + left_), y = static_cast<double>(v * cellHeight_ + top_);
          if (!CollidesRectangle(instance, x, y, x + cellWidth_ - 1, y + cellHeight_ - 1, true)) continue;
        }
        cell = kForbidden;
      }
    }
    return false;  // on to the next instance
  });
}

bool CGrid::CellOf(double x, double y, int64_t& h, int64_t& v) const {
  const double right = static_cast<double>(left_) + static_cast<double>(columns_) * cellWidth_;
  const double bottom = static_cast<double>(top_) + static_cast<double>(rows_) * cellHeight_;
  // Written so that NaN lies outside.
  if (!(x >= left_ && x < right && y >= top_ && y < bottom)) return false;
  // The whole pixels from the corner, divided by the cell size: never past
  // the last cell, which dividing the reals might round onto.
  h = static_cast<int64_t>(std::floor(x - left_)) / cellWidth_;
  v = static_cast<int64_t>(std::floor(y - top_)) / cellHeight_;
  return true;
}

bool CGrid::FindPath(CPath& path, double xstart, double ystart, double xgoal, double ygoal, bool diagonal) {
  int64_t sh, sv, gh, gv;
  if (!CellOf(xstart, ystart, sh, sv) || !CellOf(xgoal, ygoal, gh, gv)) return false;
  const uint32_t start = static_cast<uint32_t>(Index(sh, sv)), goal = static_cast<uint32_t>(Index(gh, gv));
  if (cells_[start] == kForbidden || cells_[goal] == kForbidden) return false;

  // Breadth first: every cell gets its distance from the start plus one
  // when it is first reached, so the queue holds the cells by distance.
  // Each cell enters the queue once; the search takes time in proportion
  // to the cells it reaches. Whether a neighbour is free is as good as
  // random on a grid with scattered obstacles, so marking it is done
  // without branches: the cell gets its value added only when it was free,
  // and the queue's end moves on only then.
  std::vector<uint32_t>& storage = g_SearchQueue;
  // Room for every cell and for the entries written past the end.
  if (storage.size() < cells_.size() + 8) storage.resize(cells_.size() + 8);
  uint32_t* const queue = storage.data();
  size_t tail = 0;
  cells_[start] = 1;
  queue[tail++] = start;
  const uint32_t stride = static_cast<uint32_t>(stride_);
  int32_t* const cells = cells_.data();
  bool found = false;
  for (size_t head = 0; head < tail; ++head) {
    const uint32_t c = queue[head];
    if (c == goal) {
      found = true;
      break;
    }
    const int32_t next = cells[c] + 1;
    // Which neighbours are free and not reached yet, all decided before
    // any of them is marked. The border is never free.
    const bool l = cells[c - stride] == 0;
    const bool r = cells[c + stride] == 0;
    const bool u = cells[c - 1] == 0;
    const bool d = cells[c + 1] == 0;
    auto mark = [&](bool free, uint32_t cell) {
      cells[cell] += next & -static_cast<int32_t>(free);
      queue[tail] = cell;
      tail += free;
    };
    mark(l, c - stride);
    mark(r, c + stride);
    mark(u, c - 1);
    mark(d, c + 1);
    if (diagonal) {
      // Only past two open sides: never round a forbidden corner, nor
      // across a side that was reached before this cell.
      mark(l & d & (cells[c - stride + 1] == 0), c - stride + 1);
      mark(l & u & (cells[c - stride - 1] == 0), c - stride - 1);
      mark(r & d & (cells[c + stride + 1] == 0), c + stride + 1);
      mark(r & u & (cells[c + stride - 1] == 0), c + stride - 1);
    }
  }

  if (found) {
    // Backwards from the goal, each time to a neighbour one step nearer to
    // the start, the first in a fixed order of preference.
    auto previous = [&](uint32_t c) -> uint32_t {
      const int32_t want = cells_[c] - 1;
      const uint32_t order[8] = {c - stride,     c + stride,     c - 1,          c + 1,
                                 c - stride + 1, c + stride + 1, c - stride - 1, c + stride - 1};
      for (int k = 0; k < (diagonal ? 8 : 4); ++k)
        if (cells_[order[k]] == want) return order[k];
      return start;  // not reached: every reached cell has such a neighbour
    };
    std::vector<records::PathPoint> points{{xgoal, ygoal, kFullSpeed}};
    // The centres of the cells walked to; the start cell, the only one
    // holding 1, ends the walk.
    for (uint32_t c = goal; cells_[c] > 1;) {
      c = previous(c);
      if (cells_[c] == 1) break;
      const int64_t h = c / stride - 1, v = c % stride - 1;
      points.push_back({static_cast<double>(h * cellWidth_ + left_ + cellWidth_ / 2),
                        static_cast<double>(v * cellHeight_ + top_ + cellHeight_ / 2), kFullSpeed});
    }
    points.push_back({xstart, ystart, kFullSpeed});
    std::reverse(points.begin(), points.end());
    path.points = std::move(points);
    path.kind = 0;
    path.closed = false;
    path.Recompute();
  }

  for (size_t k = 0; k < tail; ++k) cells[queue[k]] = kFree;
  return found;
}

void CGrid::Draw() const {
  // Neighbouring cells of one column that look alike are drawn as one
  // rectangle: the same pixels, far fewer shapes.
  for (int64_t h = 0; h < columns_; ++h) {
    const double x1 = static_cast<double>(h * cellWidth_ + left_), x2 = x1 + cellWidth_;
    for (int64_t v = 0; v < rows_;) {
      const bool forbidden = cells_[Index(h, v)] == kForbidden;
      int64_t end = v + 1;
      while (end < rows_ && (cells_[Index(h, end)] == kForbidden) == forbidden) ++end;
      const int32_t colour = forbidden ? kForbiddenColour : kFreeColour;
      const int32_t colours[4] = {colour, colour, colour, colour};
      DrawRectangle(x1, static_cast<double>(v * cellHeight_ + top_), x2, static_cast<double>(end * cellHeight_ + top_),
                    colours, false);
      v = end;
    }
  }
}

// ---------------------------------------------------------------------------
// The grid table

namespace {

// The grids of the game by id; a destroyed grid leaves its slot empty.
std::vector<std::unique_ptr<CGrid>> g_Grids;
// No slot below this one is empty.
size_t g_FirstEmpty = 0;
// What all grids keep, counted as for kMaxCellsInAll.
int64_t g_CellsKept = 0;

int64_t CellsKept(int64_t hcells, int64_t vcells) { return (hcells + 2) * (vcells + 2) + 256; }

}  // namespace

int32_t CreateGrid(int32_t left, int32_t top, int64_t hcells, int64_t vcells, int64_t cellWidth, int64_t cellHeight) {
  if (hcells < 0 || vcells < 0 || hcells > kMaxGridSide || vcells > kMaxGridSide) return -1;
  if (cellWidth < 1 || cellHeight < 1 || cellWidth > INT32_MAX || cellHeight > INT32_MAX) return -1;
  const int64_t kept = CellsKept(hcells, vcells);
  if (hcells * vcells > kMaxGridCells || g_CellsKept + kept > kMaxCellsInAll) return -1;
  auto grid = std::make_unique<CGrid>(left, top, static_cast<int32_t>(hcells), static_cast<int32_t>(vcells),
                                      static_cast<int32_t>(cellWidth), static_cast<int32_t>(cellHeight));
  g_CellsKept += kept;
  while (g_FirstEmpty < g_Grids.size() && g_Grids[g_FirstEmpty]) ++g_FirstEmpty;
  if (g_FirstEmpty == g_Grids.size()) g_Grids.emplace_back();
  g_Grids[g_FirstEmpty] = std::move(grid);
  return static_cast<int32_t>(g_FirstEmpty++);
}

bool DestroyGrid(int64_t id) {
  CGrid* grid = FindGrid(id);
  if (!grid) return false;
  g_CellsKept -= CellsKept(grid->Columns(), grid->Rows());
  g_Grids[static_cast<size_t>(id)].reset();
  g_FirstEmpty = std::min(g_FirstEmpty, static_cast<size_t>(id));
  return true;
}

CGrid* FindGrid(int64_t id) {
  if (id < 0 || id >= static_cast<int64_t>(g_Grids.size())) return nullptr;
  return g_Grids[static_cast<size_t>(id)].get();
}

void ResetMotionPlanning() {
  g_Grids.clear();
  g_Grids.shrink_to_fit();
  g_CellsKept = 0;
  g_FirstEmpty = 0;
  g_SearchQueue = {};
  g_PotentialSettings = RPotentialSettings{};
}
