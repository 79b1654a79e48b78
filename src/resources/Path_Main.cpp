#include "resources/Path_Main.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "resources/Resource_Section.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Number.h"
#include "runner/Support_Stream.h"

CResourceTable<CPath> g_Paths;

namespace {

constexpr int32_t kMaxPrecision = 8;
// Control legs this long or shorter (squared, in pixels) are not split.
constexpr double kFlatLeg = 16;
// The most line-strip samples one path is drawn with, whatever its length.
constexpr int64_t kMaxDrawSamples = int64_t{1} << 20;

// A point of the curve computation: the speed is blended like x and y.
struct Vec {
  double x, y, speed;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.speed + b.speed}; }
Vec operator*(Vec a, double f) { return {a.x * f, a.y * f, a.speed * f}; }
Vec Mid(Vec a, Vec b) { return (a + b) * 0.5; }
double SquaredLeg(Vec a, Vec b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
Vec ToVec(const records::PathPoint& p) { return {p.x, p.y, p.speed}; }

class CCurveBuilder {
public:
  explicit CCurveBuilder(std::vector<PathComputedPoint>& out) : out_(out) {}

  void Emit(Vec v) { out_.push_back({v.x, v.y, v.speed, 0}); }

  // The quadratic curve from s to e with control k, split at its midpoint
  // until the control legs are short or the depth is used up; emits the
  // split points in curve order, not the ends themselves.
  void Subdivide(Vec s, Vec k, Vec e, int32_t depth) {
    if (depth <= 0) return;
    Vec m = (s + k * 2 + e) * 0.25;
    if (SquaredLeg(k, s) > kFlatLeg) Subdivide(s, Mid(s, k), m, depth - 1);
    Emit(m);
    if (SquaredLeg(k, e) > kFlatLeg) Subdivide(m, Mid(k, e), e, depth - 1);
  }

private:
  std::vector<PathComputedPoint>& out_;
};

}  // namespace

CPath::CPath(const records::PathData& data) : records::PathData(data) {}

void CPath::Compute() const {
  stale_ = false;
  computed_.clear();
  length_ = 0;
  const size_t n = points.size();
  if (kind == 1 && n > 0) {
    // Each piece runs from the midpoint of two neighbouring legs to the
    // next, bent towards the point between them. A stored precision outside
    // 0..8 is used clamped: the subdivision doubles with every level.
    int32_t depth = std::clamp(precision, 0, kMaxPrecision);
    const size_t pieces = closed ? n : (n >= 3 ? n - 2 : 0);
    // A piece emits at most 2^depth - 1 points; a curve of so many pieces
    // that they would not fit the limit is computed less deeply.
    while (depth > 0 && pieces * ((size_t{1} << depth) - 1) + 2 > kMaxComputedPathPoints) --depth;
    CCurveBuilder curve(computed_);
    if (!closed) curve.Emit(ToVec(points[0]));
    for (size_t k = 0; k < pieces; ++k) {
      Vec a = ToVec(points[k]), b = ToVec(points[(k + 1) % n]), c = ToVec(points[(k + 2) % n]);
      curve.Subdivide(Mid(a, b), b, Mid(b, c), depth);
    }
    // A closed curve without any split point (precision 0) has nothing to
    // close and stays without points.
    if (closed) {
      if (!computed_.empty()) computed_.push_back(computed_.front());
    } else {
      curve.Emit(ToVec(points[n - 1]));
    }
  } else {
    for (const records::PathPoint& p : points) computed_.push_back({p.x, p.y, p.speed, 0});
    if (closed && !computed_.empty()) computed_.push_back(computed_.front());
  }
  for (size_t i = 1; i < computed_.size(); ++i) {
    double dx = computed_[i].x - computed_[i - 1].x, dy = computed_[i].y - computed_[i - 1].y;
    computed_[i].distance = computed_[i - 1].distance + std::sqrt(dx * dx + dy * dy);
  }
  if (!computed_.empty()) length_ = computed_.back().distance;
}

records::PathPoint CPath::Point(int64_t i) const {
  if (i < 0 || i >= PointCount()) return {0, 0, 1};
  return points[static_cast<size_t>(i)];
}

void CPath::SetKind(int64_t k) {
  kind = (k == 0 || k == 1) ? static_cast<int32_t>(k) : 0;
  Recompute();
}

void CPath::SetClosed(bool flag) {
  closed = flag;
  Recompute();
}

void CPath::SetPrecision(int64_t p) {
  precision = static_cast<int32_t>(std::clamp<int64_t>(p, 0, kMaxPrecision));
  Recompute();
}

int32_t CPath::AddPoint(double x, double y, double speed) {
  if (Full()) return -1;
  points.push_back({x, y, speed});
  Recompute();
  return PointCount() - 1;
}

bool CPath::InsertPoint(int64_t i, double x, double y, double speed) {
  if (i < 0 || i > PointCount() || Full()) return false;
  points.insert(points.begin() + static_cast<ptrdiff_t>(i), records::PathPoint{x, y, speed});
  Recompute();
  return true;
}

void CPath::ChangePoint(int64_t i, double x, double y, double speed) {
  if (i < 0 || i >= PointCount()) return;
  points[static_cast<size_t>(i)] = {x, y, speed};
  Recompute();
}

void CPath::DeletePoint(int64_t i) {
  if (i < 0 || i >= PointCount()) return;
  points.erase(points.begin() + static_cast<ptrdiff_t>(i));
  Recompute();
}

void CPath::ClearPoints() {
  points.clear();
  Recompute();
}

void CPath::Reverse() {
  std::reverse(points.begin(), points.end());
  Recompute();
}

void CPath::Centre(double& cx, double& cy) const {
  cx = 0;
  cy = 0;
  if (points.empty()) return;
  double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
  for (const records::PathPoint& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  cx = (minX + maxX) / 2;
  cy = (minY + maxY) / 2;
}

void CPath::Mirror() {
  double cx, cy;
  Centre(cx, cy);
  for (records::PathPoint& p : points) p.x = 2 * cx - p.x;
  Recompute();
}

void CPath::Flip() {
  double cx, cy;
  Centre(cx, cy);
  for (records::PathPoint& p : points) p.y = 2 * cy - p.y;
  Recompute();
}

void CPath::Rotate(double angle) {
  double cx, cy;
  Centre(cx, cy);
  const double c = std::cos(angle * std::numbers::pi / 180), s = std::sin(angle * std::numbers::pi / 180);
  for (records::PathPoint& p : points) {
    double x = p.x - cx, y = p.y - cy;
    p.x = cx + c * x + s * y;
    p.y = cy + c * y - s * x;
  }
  Recompute();
}

void CPath::Scale(double xs, double ys) {
  double cx, cy;
  Centre(cx, cy);
  for (records::PathPoint& p : points) {
    p.x = cx + (p.x - cx) * xs;
    p.y = cy + (p.y - cy) * ys;
  }
  Recompute();
}

void CPath::Shift(double dx, double dy) {
  for (records::PathPoint& p : points) {
    p.x += dx;
    p.y += dy;
  }
  Recompute();
}

bool CPath::Append(const CPath& other) {
  if (static_cast<int64_t>(other.points.size()) > kMaxPathPoints - PointCount()) return false;
  std::vector<records::PathPoint> added = other.points;  // `other` may be this path
  points.insert(points.end(), added.begin(), added.end());
  Recompute();
  return true;
}

void CPath::Copy(const CPath& other) {
  if (&other == this) return;
  kind = other.kind;
  closed = other.closed;
  precision = other.precision;
  points = other.points;
  Recompute();
}

PathPosition CPath::PositionAt(double t) const {
  Update();
  if (computed_.empty()) return {0, 0, 100};
  const PathComputedPoint& first = computed_.front();
  if (computed_.size() == 1 || length_ == 0) return {first.x, first.y, first.speed};
  if (std::isnan(t)) t = 0;
  t = std::clamp(t, 0.0, 1.0);
  const PathComputedPoint& last = computed_.back();
  if (t == 0) return {first.x, first.y, first.speed};
  if (t == 1) return {last.x, last.y, last.speed};
  const double d = t * length_;
  size_t i = 0;
  while (i + 2 < computed_.size() && d >= computed_[i + 1].distance) ++i;
  const PathComputedPoint& a = computed_[i];
  const PathComputedPoint& b = computed_[i + 1];
  const double span = b.distance - a.distance;
  if (span == 0) return {a.x, a.y, a.speed};
  const double f = (d - a.distance) / span;
  return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.speed + (b.speed - a.speed) * f};
}

std::vector<PathPosition> CPath::DrawPoints(double x, double y, bool absolute) const {
  const PathPosition start = PositionAt(0);  // brings the polyline up to date
  double ox = 0, oy = 0;
  if (!absolute) {
    ox = x - start.x;
    oy = y - start.y;
  }
  // A path of two pixels or less has no samples to join: it draws as its
  // start point alone.
  const int64_t m = std::min(RoundToInt(length_ / 4), kMaxDrawSamples);
  std::vector<PathPosition> strip;
  if (m <= 0) {
    strip.push_back({start.x + ox, start.y + oy, start.speed});
    return strip;
  }
  strip.reserve(static_cast<size_t>(m) + 1);
  for (int64_t j = 0; j <= m; ++j) {
    PathPosition p = PositionAt(static_cast<double>(j) / static_cast<double>(m));
    strip.push_back({p.x + ox, p.y + oy, p.speed});
  }
  return strip;
}

int32_t NewPath() { return g_Paths.AppendNamed(std::make_unique<CPath>(), "__newpath"); }

bool DeletePath(int64_t index) { return g_Paths.Delete(index); }

int32_t DuplicatePath(int64_t index) {
  const CPath* source = g_Paths.Get(index);
  if (!source) return -1;
  return g_Paths.AppendNamed(std::make_unique<CPath>(*source), "__newpath");
}

bool AssignPath(int64_t target, int64_t source) {
  const CPath* from = g_Paths.Get(source);
  if (!from || target < 0 || target >= g_Paths.Count()) return false;
  CPath copy = *from;
  *g_Paths.GetOrCreate(target, [] { return std::make_unique<CPath>(); }) = std::move(copy);
  return true;
}

namespace {
bool ReadPathRecord(CStream& s, int32_t index, const std::string& name) {
  records::PathData data;
  if (!records::ReadPath(s, data)) return false;
  g_Paths.Set(index, std::make_unique<CPath>(data), name);
  return true;
}
}  // namespace

bool ReadPathSection(CStream& s) {
  g_Paths.Clear();
  return ReadResourceSection(s, format::kPathSectionVersion, ReadPathRecord,
                             [](int32_t count) { g_Paths.Resize(count); });
}
