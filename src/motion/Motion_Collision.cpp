/*
 * Tests whether an instance meets a point, rectangle, ellipse, line or another instance, first by
 * its bounding box and then, when precision is asked for and the instance has a precise mask,
 * pixel by pixel. CShape does the pixel tests: built from the instance's collision sprite, it maps
 * room positions back into the image shown, undoing rotation and scale, and reads that frame's
 * mask. Each test rejects deleted instances, and on the precise path it counts an unusable shape
 * as no collision. PlaceFree and PlaceEmpty walk the room's active instances, while MeetsAny works
 * over a given list and InstancesNear gathers instances by box.
 */
#include "motion/Motion_Collision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "motion/Motion_Shape.h"
#include "resources/Sprite_Main.h"
#include "run/Room_Instances.h"
#include "runner/Support_Number.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Precise only when it is asked for and the instance has a precise mask; otherwise the box
// decides.
bool UsesPrecise(const CInstance& instance, bool prec) { return prec && instance.precise_mask; }

// Some pixel of the rectangle for which `test` holds, scanning row by row.
template <class Test>
bool AnyPixel(const RRect& r, Test test) {
  // Both edges are inclusive and the cost grows with the area; int64 counters cannot overflow at
  // the 32-bit edges.
  for (int64_t py = r.top; py <= r.bottom; ++py)
    for (int64_t px = r.left; px <= r.right; ++px)
      if (test(px, py)) return true;
  return false;
}

}  // namespace

CShape::CShape(const CInstance& instance) {
  const CSprite* sprite = g_Sprites.Get(instance.CollisionSprite());
  // Without a sprite, or with no frames, the shape stays unusable, which the callers count as no
  // collision.
  if (!sprite || sprite->FrameCount() <= 0) return;
  usable_ = true;
  width_ = sprite->width;
  height_ = sprite->height;
  ox_ = sprite->xOrigin;
  oy_ = sprite->yOrigin;
  // Without masks, mask_ stays null, and Mapped then counts every pixel inside the image rectangle
  // as set.
  if (sprite->masksBuilt && !sprite->masks.empty()) {
    // The image shown, wrapped into the images the sprite has.
    const double count = sprite->FrameCount();
    // For 4 frames, an image_index of 5.7 floors to 5 and wraps to 1; -1.2 floors to -2, fmod
    // gives -2, and adding 4 gives 2. A NaN or infinite index gives NaN and falls back to frame 0.
    double k = std::fmod(std::floor(instance.image_index), count);
    if (!std::isfinite(k)) k = 0;
    if (k < 0) k += count;
    // Reduced again by the number of masks, so the frame stays in range when there are fewer masks
    // than frames.
    const size_t frame = static_cast<size_t>(k) % sprite->masks.size();
    mask_ = &sprite->masks[frame];
  }
  // Positions beyond the 32-bit range have saturated boxes too; keeping
  // them in range keeps the pixel arithmetic free of overflow.
  x_ = RoundToInt32(instance.x);
  y_ = RoundToInt32(instance.y);
  // Only a rotated or scaled instance needs the cosine and sine; they are of the negated angle,
  // since Mapped turns room offsets back into the image.
  simple_ = instance.image_xscale == 1 && instance.image_yscale == 1 && instance.image_angle == 0;
  if (!simple_) {
    const double a = -instance.image_angle * kDegree;
    c_ = std::cos(a);
    s_ = std::sin(a);
    xs_ = instance.image_xscale;
    ys_ = instance.image_yscale;
  }
}

bool CShape::Mapped(double dx, double dy) const {
  double column, row;
  if (simple_) {
    column = std::floor(dx + ox_);
    row = std::floor(dy + oy_);
  } else {
    // Offsets from the position are rotated back, divided by the scale and moved by the origin.
    // With scale 2 and no rotation, c_ is 1 and s_ is 0, so a dx of 3 gives column floor(1.5 +
    // ox_).
    column = std::floor((dx * c_ + dy * s_) / xs_ + ox_);
    row = std::floor((dy * c_ - dx * s_) / ys_ + oy_);
  }
  // Written so that NaN (a scale of 0) falls outside.
  if (!(column >= 0 && column < width_ && row >= 0 && row < height_)) return false;
  return !mask_ || mask_->At(static_cast<int32_t>(column), static_cast<int32_t>(row));
}

RRect BoxOf(const CInstance& instance) {
  return {instance.bbox_left, instance.bbox_top, instance.bbox_right, instance.bbox_bottom};
}

// The corners are ordered before rounding, so reversed corners give the same rectangle.
RRect RoundedRect(double x1, double y1, double x2, double y2) {
  return {RoundToInt(std::min(x1, x2)), RoundToInt(std::min(y1, y2)), RoundToInt(std::max(x1, x2)),
          RoundToInt(std::max(y1, y2))};
}

bool CollidesPoint(const CInstance& instance, double x, double y, bool prec) {
  if (instance.marked_deleted) return false;
  const int64_t px = RoundToInt(x), py = RoundToInt(y);
  if (!BoxOf(instance).Contains(px, py)) return false;
  if (!UsesPrecise(instance, prec)) return true;
  const CShape shape(instance);
  if (!shape.Usable()) return false;
  return !shape.HasMask() || shape.PixelSet(px, py);
}

bool CollidesRectangle(const CInstance& instance, double x1, double y1, double x2, double y2, bool prec) {
  if (instance.marked_deleted) return false;
  // Only the common part of the box and the rectangle is scanned pixel by pixel.
  const RRect common = BoxOf(instance).Intersect(RoundedRect(x1, y1, x2, y2));
  if (common.Empty()) return false;
  if (!UsesPrecise(instance, prec)) return true;
  const CShape shape(instance);
  if (!shape.Usable()) return false;
  if (!shape.HasMask()) return true;
  return AnyPixel(common, [&](int64_t px, int64_t py) { return shape.PixelSet(px, py); });
}

bool CollidesEllipse(const CInstance& instance, double x1, double y1, double x2, double y2, bool prec) {
  // A rectangle rounded to zero width or height is tested as a rectangle, which also keeps the
  // radii below from being zero.
  if (RoundToInt(x1) == RoundToInt(x2) || RoundToInt(y1) == RoundToInt(y2))
    return CollidesRectangle(instance, x1, y1, x2, y2, prec);
  if (instance.marked_deleted) return false;
  const RRect r = RoundedRect(x1, y1, x2, y2);
  const RRect box = BoxOf(instance);
  const RRect common = box.Intersect(r);
  if (common.Empty()) return false;
  // Centre and radii of the rounded rectangle; both radii are at least a
  // half, since the rounded corners differ.
  const double cx = static_cast<double>(r.left + r.right) / 2, cy = static_cast<double>(r.top + r.bottom) / 2;
  const double rx = static_cast<double>(r.right - r.left) / 2, ry = static_cast<double>(r.bottom - r.top) / 2;
  auto inside = [&](double u, double v) {
    const double du = (u - cx) / rx, dv = (v - cy) / ry;
    return du * du + dv * dv <= 1;
  };
  // A box that straddles the ellipse's centre line meets it; otherwise the
  // corner nearest to the centre decides, and any corner inside will do.
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  const double l = static_cast<double>(box.left), t = static_cast<double>(box.top);
  const double rr = static_cast<double>(box.right), b = static_cast<double>(box.bottom);
  const bool byBox = (mx >= l && mx <= rr) || (my >= t && my <= b) || inside(l, t) || inside(l, b) ||
                     inside(rr, t) || inside(rr, b);
  if (!byBox) return false;
  if (!UsesPrecise(instance, prec)) return true;
  const CShape shape(instance);
  if (!shape.Usable()) return false;
  if (!shape.HasMask()) return true;
  return AnyPixel(common, [&](int64_t px, int64_t py) {
    // A pixel counts only when it is both inside the ellipse and set in the shape.
    return inside(static_cast<double>(px), static_cast<double>(py)) && shape.PixelSet(px, py);
  });
}

bool CollidesLine(const CInstance& instance, double x1, double y1, double x2, double y2, bool prec) {
  if (instance.marked_deleted) return false;
  const RRect box = BoxOf(instance);
  if (box.Intersect(RoundedRect(x1, y1, x2, y2)).Empty()) return false;
  // (ax, ay) is the right end, (bx, by) the left one.
  double ax = x1, ay = y1, bx = x2, by = y2;
  if (ax < bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const double left = static_cast<double>(box.left), right = static_cast<double>(box.right);
  // A vertical line is not clipped: its x lies within half a pixel of the
  // box (the rounded rectangles overlap), and there is nothing to
  // interpolate along.
  if (ax != bx) {
    // Each end outside the box's columns is moved onto its edge along the line. For a line from
    // (0, 0) to (10, 10) and a box from x 4 to 6, the left end becomes (4, 4) and the right end
    // (6, 6).
    if (bx < left) {
      by += (left - bx) * (ay - by) / (ax - bx);
      bx = left;
    }
    if (ax > right) {
      ay = by + (right - bx) * (ay - by) / (ax - bx);
      ax = right;
    }
  }
  const double top = static_cast<double>(box.top), bottom = static_cast<double>(box.bottom);
  // After clipping, if both ends are above the box or both are below it, the line misses.
  if ((ay < top && by < top) || (ay > bottom && by > bottom)) return false;
  if (!UsesPrecise(instance, prec)) return true;
  const CShape shape(instance);
  if (!shape.Usable()) return false;
  const int64_t ix1 = RoundToInt(bx), iy1 = RoundToInt(by), ix2 = RoundToInt(ax), iy2 = RoundToInt(ay);
  // A line that rounds to a row or a column is a rectangle one pixel thick, scanned over its part
  // inside the box.
  if (ix1 == ix2 || iy1 == iy2) {
    const RRect span{std::min(ix1, ix2), std::min(iy1, iy2), std::max(ix1, ix2), std::max(iy1, iy2)};
    const RRect common = box.Intersect(span);
    if (common.Empty()) return false;
    if (!shape.HasMask()) return true;
    return AnyPixel(common, [&](int64_t px, int64_t py) { return shape.PixelSet(px, py); });
  }
  // One sample per whole pixel along the longer axis, the other coordinate
  // taken on the line as a real.
  const double fx1 = static_cast<double>(ix1), fy1 = static_cast<double>(iy1);
  const double ddx = static_cast<double>(ix2 - ix1), ddy = static_cast<double>(iy2 - iy1);
  // Sampling along the longer axis leaves no gaps between samples; the range is cut to the box,
  // and PointSet gets the other coordinate unrounded.
  if (std::fabs(ddy) > std::fabs(ddx)) {
    const int64_t from = std::max(box.top, std::min(iy1, iy2)), to = std::min(box.bottom, std::max(iy1, iy2));
    for (int64_t py = from; py <= to; ++py) {
      const double lx = fx1 + (static_cast<double>(py) - fy1) * ddx / ddy;
      if (shape.PointSet(lx, static_cast<double>(py))) return true;
    }
  } else {
    const int64_t from = std::max(box.left, std::min(ix1, ix2)), to = std::min(box.right, std::max(ix1, ix2));
    for (int64_t px = from; px <= to; ++px) {
      const double ly = fy1 + (static_cast<double>(px) - fx1) * ddy / ddx;
      if (shape.PointSet(static_cast<double>(px), ly)) return true;
    }
  }
  return false;
}

bool CollidesInstance(const CInstance& a, const CInstance& b, bool prec) {
  // An instance never meets itself, and a deleted one never meets anything.
  if (&a == &b || a.marked_deleted || b.marked_deleted) return false;
  if (!BoxesOverlap(a, b)) return false;
  // Pixels are compared only when precision is asked for and at least one of the two has a precise
  // mask; then both shapes must be usable.
  if (!prec || !(a.precise_mask || b.precise_mask)) return true;
  const CShape sa(a), sb(b);
  if (!sa.Usable() || !sb.Usable()) return false;
  return AnyPixel(BoxOf(a).Intersect(BoxOf(b)),
                  [&](int64_t px, int64_t py) { return sa.PixelSet(px, py) && sb.PixelSet(px, py); });
}

namespace {

// Whether self, where it stands, meets an active instance (a solid one
// when `solidOnly`).
bool MeetsInRoom(const CInstance& self, bool solidOnly) {
  // A linear walk over all active instances, with a precise test for each; CollidesInstance skips
  // self.
  const std::vector<CInstance*>& active = g_Room->active;
  for (size_t k = 0; k < active.size(); ++k) {
    const CInstance& other = *active[k];
    if ((!solidOnly || other.solid) && CollidesInstance(self, other, true)) return true;
  }
  return false;
}

}  // namespace

bool PlaceFree(CInstance& self, double x, double y) {
  // Free means meeting no solid instance, and empty means meeting none at all; AtPlace is given
  // the test along with the position.
  return AtPlace(self, x, y, [&] { return !MeetsInRoom(self, true); });
}

bool PlaceEmpty(CInstance& self, double x, double y) {
  return AtPlace(self, x, y, [&] { return !MeetsInRoom(self, false); });
}

bool MeetsAny(const CInstance& self, const std::vector<CInstance*>& candidates) {
  for (const CInstance* other : candidates)
    if (CollidesInstance(self, *other, true)) return true;
  return false;
}

std::vector<CInstance*> InstancesNear(const CInstance& self, bool solidOnly, int64_t left, int64_t top,
                                      int64_t right, int64_t bottom) {
  const RRect area{left, top, right, bottom};
  std::vector<CInstance*> near;
  for (CInstance* other : g_Room->active) {
    // Only boxes are compared here, not pixels; self, deleted instances and, when solidOnly,
    // non-solid ones are left out.
    if (other == &self || other->marked_deleted || (solidOnly && !other->solid)) continue;
    if (!BoxOf(*other).Intersect(area).Empty()) near.push_back(other);
  }
  return near;
}
