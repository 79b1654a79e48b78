// Paths: lists of defined points joined by straight lines or a smooth
// curve, the polyline that instances actually follow, and the path table.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/Resource_Records.h"
#include "resources/Resource_Table.h"

class CStream;

// A point of the followed polyline with its distance from the start along it.
struct PathComputedPoint {
  double x = 0;
  double y = 0;
  double speed = 0;
  double distance = 0;
};

// A place on a path: where, and the speed factor there (in percent).
struct PathPosition {
  double x = 0;
  double y = 0;
  double speed = 0;
  bool operator==(const PathPosition&) const = default;
};

// The most defined points a path takes, and the most points its computed
// polyline holds (a smooth curve that would have more is subdivided less
// deeply): a path stays a few tens of megabytes however it is built.
constexpr int32_t kMaxPathPoints = 1 << 20;
constexpr size_t kMaxComputedPathPoints = size_t{1} << 21;

// A path keeps its defined points in the record fields it derives from and
// the polyline computed from them. Every operation below marks the
// polyline stale and it is computed again when it is next asked for, so a
// path built point by point costs one computation, not one per point; code
// that changes the record fields directly calls Recompute.
class CPath : public records::PathData {
public:
  CPath() = default;
  explicit CPath(const records::PathData& data);

  // The computed polyline and its length.
  const std::vector<PathComputedPoint>& ComputedPoints() const {
    Update();
    return computed_;
  }
  double Length() const {
    Update();
    return length_;
  }
  void Recompute() { stale_ = true; }

  int32_t PointCount() const { return static_cast<int32_t>(points.size()); }
  // Holds kMaxPathPoints: no point can be added or inserted.
  bool Full() const { return PointCount() >= kMaxPathPoints; }
  // Defined point i; (0, 0) with speed 1 for an index outside the points.
  records::PathPoint Point(int64_t i) const;

  // Kinds other than 0 and 1 become 0; the precision is clamped to 0..8.
  void SetKind(int64_t k);
  void SetClosed(bool flag);
  void SetPrecision(int64_t p);

  // Appends a point; returns its index, or -1 when the path already holds
  // kMaxPathPoints.
  int32_t AddPoint(double x, double y, double speed);
  // Inserts before position i for 0 <= i <= count (count appends); false
  // when i lies outside or the path is full.
  bool InsertPoint(int64_t i, double x, double y, double speed);
  void ChangePoint(int64_t i, double x, double y, double speed);
  void DeletePoint(int64_t i);
  void ClearPoints();

  void Reverse();
  // Mirror reflects x about the centre's x, Flip reflects y about its y.
  void Mirror();
  void Flip();
  // Turns the points about the centre by `angle` degrees, counter-clockwise
  // on the screen.
  void Rotate(double angle);
  // Scales the points' distances from the centre.
  void Scale(double xs, double ys);
  void Shift(double dx, double dy);
  // Appends the other path's defined points (the path itself may be
  // given); false, changing nothing, when they would be more than
  // kMaxPathPoints.
  bool Append(const CPath& other);
  // Takes kind, closed flag, precision and points from the other path.
  void Copy(const CPath& other);

  // The centre of the defined points' bounding box; (0, 0) without points.
  void Centre(double& cx, double& cy) const;

  // The position at fraction t (0 the start, 1 the end) of the length.
  PathPosition PositionAt(double t) const;
  // The vertices of the line strip that draws the path: samples every four
  // pixels or so of length, moved so that the start lands on (x, y) unless
  // `absolute`.
  std::vector<PathPosition> DrawPoints(double x, double y, bool absolute) const;

private:
  // Computes the polyline when a change made it stale.
  void Update() const {
    if (stale_) Compute();
  }
  void Compute() const;

  mutable std::vector<PathComputedPoint> computed_;
  mutable double length_ = 0;
  mutable bool stale_ = true;
};

extern CResourceTable<CPath> g_Paths;

// A new empty path in a slot named "__newpath" followed by its index.
int32_t NewPath();
// Empties the slot; false when it held no path.
bool DeletePath(int64_t index);
// A deep copy of an existing path in a new slot named as by NewPath; -1
// when the source does not exist.
int32_t DuplicatePath(int64_t index);
// Copies an existing source into the target slot (0 <= target < count; an
// empty slot gets a path first), which keeps its name. False when the
// source does not exist or the target lies outside the table.
bool AssignPath(int64_t target, int64_t source);

// The path section of the game data; the polylines are computed as the
// paths are read.
bool ReadPathSection(CStream& s);
