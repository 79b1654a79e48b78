// What the collision tests share inside this subsystem: integer rectangles
// of room pixels, an instance's collision sprite placed in the room, and
// moving an instance for the length of a test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "resources/Graphics_Mask.h"
#include "run/Instance_Class.h"
#include "run/Room_Instances.h"

// An inclusive rectangle of room pixels.
struct RRect {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = -1;
  int64_t bottom = -1;

  bool Empty() const { return left > right || top > bottom; }
  bool Contains(int64_t px, int64_t py) const { return px >= left && px <= right && py >= top && py <= bottom; }
  RRect Intersect(const RRect& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
};

RRect BoxOf(const CInstance& instance);
// The rectangle with the two corners, each coordinate rounded.
RRect RoundedRect(double x1, double y1, double x2, double y2);

// An instance's collision sprite placed at its position with its scale and
// rotation: which room pixels fall on a set pixel of the image shown. A
// sprite without masks counts its whole image rectangle as set. Unscaled,
// unrotated instances map by an integer offset.
class CShape {
public:
  explicit CShape(const CInstance& instance);

  // The collision sprite exists and has images.
  bool Usable() const { return usable_; }
  bool HasMask() const { return mask_ != nullptr; }
  // The room pixel (px, py) lies on a set pixel.
  bool PixelSet(int64_t px, int64_t py) const {
    if (simple_) {
      const int64_t column = ox_ + (px - x_), row = oy_ + (py - y_);
      if (column < 0 || column >= width_ || row < 0 || row >= height_) return false;
      return !mask_ || mask_->At(static_cast<int32_t>(column), static_cast<int32_t>(row));
    }
    return Mapped(static_cast<double>(px - x_), static_cast<double>(py - y_));
  }
  // The same for a point with real coordinates (samples along a line).
  bool PointSet(double px, double py) const {
    return Mapped(px - static_cast<double>(x_), py - static_cast<double>(y_));
  }

private:
  bool Mapped(double dx, double dy) const;

  bool usable_ = false;
  const CMask* mask_ = nullptr;
  int64_t width_ = 0, height_ = 0;
  int64_t ox_ = 0, oy_ = 0;
  int64_t x_ = 0, y_ = 0;  // the position, rounded
  bool simple_ = true;
  double c_ = 1, s_ = 0, xs_ = 1, ys_ = 1;
};

// Runs `test` with the instance moved to (x, y) and puts it back; the box
// follows both moves.
template <class Test>
auto AtPlace(CInstance& instance, double x, double y, Test test) {
  const double oldX = instance.x, oldY = instance.y;
  instance.SetPosition(x, y);
  auto result = test();
  instance.SetPosition(oldX, oldY);
  return result;
}

// The values of an object argument other than object indexes.
namespace object_arg {
constexpr int64_t kSelf = -1;
constexpr int64_t kOther = -2;
constexpr int64_t kAll = -3;
constexpr int64_t kNoone = -4;
constexpr int64_t kFirstInstanceId = 100000;
}  // namespace object_arg

// Walks the active instances that an object argument names, skipping those
// marked for destruction, in list order, until `test` holds for one; that
// instance is returned, or null. -3 names all instances, 0 to 99999 an
// object with its descendants, 100000 and more an instance id; -1 and -2
// name self and other where `selfAndOther` allows it, else nothing.
template <class Test>
CInstance* FindCandidate(CInstance* self, CInstance* other, int64_t object, bool selfAndOther, Test test) {
  auto one = [&](CInstance* i) -> CInstance* { return i && !i->marked_deleted && test(*i) ? i : nullptr; };
  if (object == object_arg::kSelf) return selfAndOther ? one(self) : nullptr;
  if (object == object_arg::kOther) return selfAndOther ? one(other) : nullptr;
  if (object >= object_arg::kFirstInstanceId)
    return object <= INT32_MAX ? one(g_Room->FindById(static_cast<int32_t>(object))) : nullptr;
  if (object < 0 && object != object_arg::kAll) return nullptr;
  const std::vector<CInstance*>& list = object == object_arg::kAll ? g_Room->active : g_Room->OfObject(object);
  for (size_t k = 0; k < list.size(); ++k) {
    CInstance* i = list[k];
    if (!i->marked_deleted && test(*i)) return i;
  }
  return nullptr;
}
