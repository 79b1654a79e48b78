#include "motion/Motion_Main.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "functions/Support_Random.h"
#include "motion/Motion_BoxIndex.h"
#include "motion/Motion_Collision.h"
#include "motion/Motion_Shape.h"
#include "resources/Object_Main.h"
#include "resources/Path_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sprite_Main.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Instances.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

bool Pending() { return g_PendingChange != kPendingNone; }

double RoundReal(double v) { return static_cast<double>(RoundToInt(v)); }

// Where position p of the path lies for this instance: the path turned by
// its orientation, scaled, with its first point at the origin.
void PlaceOnPath(const CInstance& instance, const CPath& path, double p, double& nx, double& ny) {
  const double theta = instance.path_orientation * kDegree;
  const double c = std::cos(theta), s = std::sin(theta);
  const PathPosition first = path.PositionAt(0), at = path.PositionAt(p);
  const double dx = at.x - first.x, dy = at.y - first.y;
  nx = (c * dx + s * dy) * instance.path_scale + instance.path_xorigin;
  ny = (c * dy - s * dx) * instance.path_scale + instance.path_yorigin;
}

// Back to where the instance was at the start of the step, also along its
// path.
void MoveBack(CInstance& instance) {
  instance.SetPosition(instance.xprevious, instance.yprevious);
  instance.path_position = std::clamp(instance.path_positionprevious, 0.0, 1.0);
}

void MoveBySpeed(CInstance& instance) {
  instance.SetPosition(instance.x + instance.hspeed, instance.y + instance.vspeed);
}

}  // namespace

// ---------------------------------------------------------------------------
// Paths

void StartPath(CInstance& instance, int32_t path, double speed, int32_t endAction, bool absolute, double orientation,
               double scale) {
  instance.path_index = path;
  if (path < 0) return;
  const CPath* resource = g_Paths.Get(path);
  if (resource && resource->Length() > 0) {
    instance.path_speed = speed;
    const double p0 = speed < 0 ? 1 : 0;
    instance.path_position = instance.path_positionprevious = p0;
    instance.path_scale = scale;
    if (scale >= 0) {
      instance.path_orientation = orientation;
      instance.path_endaction = endAction;
      if (absolute) {
        // The path stays where it was drawn: its first point is the origin,
        // also when it is followed backwards from its last point.
        const PathPosition first = resource->PositionAt(0);
        instance.path_xorigin = first.x;
        instance.path_yorigin = first.y;
        double nx, ny;
        PlaceOnPath(instance, *resource, p0, nx, ny);
        instance.SetPosition(nx, ny);
      } else {
        instance.path_xorigin = instance.x;
        instance.path_yorigin = instance.y;
      }
      return;
    }
  }
  instance.path_index = -1;
}

void EndPath(CInstance& instance) { instance.path_index = -1; }

bool PathStep(CInstance& instance) {
  if (instance.path_index < 0 || instance.path_speed == 0) return false;
  const CPath* path = g_Paths.Get(instance.path_index);
  if (!path || !(path->Length() > 0)) return false;

  const double factor = path->PositionAt(instance.path_position).speed;
  double advance = instance.path_speed * (factor / (100 * instance.path_scale)) / path->Length();
  // A scale of 0 makes the path a point that is passed in one step; 0/0
  // (no speed there either) does not move.
  if (std::isnan(advance)) advance = 0;
  double p = (std::isnan(instance.path_position) ? 0 : instance.path_position) + advance;
  if (std::isinf(p)) p = p > 0 ? 1 : 0;

  bool ended = false;
  if (p >= 1 || p <= 0) {
    ended = true;
    // Which end was passed follows the direction of travel: landing
    // exactly on 0 while going backwards is the start, not the end.
    const bool atEnd = p >= 1;
    switch (instance.path_endaction) {
      case kPathRestart:
        p += atEnd ? -1 : 1;
        break;
      case kPathContinue: {
        // The whole path moves on by the step from its first to its last
        // point, turned and scaled as it is followed.
        const double theta = instance.path_orientation * kDegree;
        const double c = std::cos(theta), s = std::sin(theta);
        const PathPosition first = path->PositionAt(0), last = path->PositionAt(1);
        const double dx = last.x - first.x, dy = last.y - first.y;
        const double mx = (c * dx + s * dy) * instance.path_scale, my = (c * dy - s * dx) * instance.path_scale;
        if (atEnd) {
          instance.path_xorigin += mx;
          instance.path_yorigin += my;
          p -= 1;
        } else {
          instance.path_xorigin -= mx;
          instance.path_yorigin -= my;
          p += 1;
        }
        break;
      }
      case kPathReverse:
        if (atEnd) {
          p = 2 - p;
          instance.path_speed = -std::fabs(instance.path_speed);
        } else {
          p = -p;
          instance.path_speed = std::fabs(instance.path_speed);
        }
        break;
      default:
        p = 1;
        instance.path_index = -1;
        break;
    }
  }
  instance.path_position = p;

  double nx, ny;
  PlaceOnPath(instance, *path, p, nx, ny);
  // The velocity points along the way travelled, then drops to 0 so that
  // the move by speed after the path step adds nothing; the direction
  // stays.
  instance.SetHspeed(nx - instance.x);
  instance.SetVspeed(ny - instance.y);
  instance.SetSpeed(0);
  instance.SetPosition(nx, ny);
  return ended;
}

// ---------------------------------------------------------------------------
// The step phases

void MotionPhase() {
  const std::vector<CInstance*>& active = g_Room->active;
  // Instances made by End Of Path events start moving in the next step.
  const size_t count = active.size();
  for (size_t k = 0; k < count && k < active.size(); ++k) {
    PrefetchAhead(active, k);
    CInstance* instance = active[k];
    instance->ApplyFrictionAndGravity();
    if (PathStep(*instance) && !instance->marked_deleted)
      PerformEvent(instance, instance, instance->object_index, EV_OTHER, kEventEndOfPath);
    MoveBySpeed(*instance);
  }
}

namespace {

// Raises other event `number` on the instances of its objects for which
// `condition` holds.
template <class Condition>
void RaiseWhere(int32_t number, Condition condition) {
  const size_t objectCount = EventObjects(EV_OTHER, number).size();
  for (size_t o = 0; o < objectCount; ++o) {
    // Looked up each time, like the instances below: an event may rebuild
    // the lists.
    const std::vector<int32_t>& objects = EventObjects(EV_OTHER, number);
    if (o >= objects.size()) break;
    const int32_t object = objects[o];
    for (size_t k = 0;; ++k) {
      if (Pending()) return;
      const std::vector<CInstance*>& list = g_Room->ExactlyOf(object);
      if (k >= list.size()) break;
      CInstance* instance = list[k];
      if (!instance->marked_deleted && condition(*instance))
        PerformEvent(instance, instance, instance->object_index, EV_OTHER, number);
    }
  }
}

}  // namespace

void BoundaryPhase() {
  if (!g_CurrentRoom) return;
  const int64_t w = g_CurrentRoom->width, h = g_CurrentRoom->height;
  RaiseWhere(kEventOutsideRoom, [&](const CInstance& i) {
    return i.bbox_right < 0 || i.bbox_left > w || i.bbox_bottom < 0 || i.bbox_top > h;
  });
  RaiseWhere(kEventIntersectBoundary, [&](const CInstance& i) {
    return i.bbox_left < 0 || i.bbox_right > w || i.bbox_top < 0 || i.bbox_bottom > h;
  });
}

namespace {

// One meeting of the collision phase: solid instances go back to where
// they were, both collision events run, and when one of the two is (still)
// solid both move again by their new speeds, going back once more if they
// meet again.
void HandleCollision(CInstance& a, CInstance& b) {
  if (a.solid || b.solid) {
    MoveBack(a);
    MoveBack(b);
  }
  // An instance destroyed by the first event gets no event of its own.
  if (!a.marked_deleted) PerformEvent(&a, &b, a.object_index, EV_COLLISION, b.object_index);
  if (!b.marked_deleted) PerformEvent(&b, &a, b.object_index, EV_COLLISION, a.object_index);
  if (a.solid || b.solid) {
    PathStep(a);
    PathStep(b);
    MoveBySpeed(a);
    MoveBySpeed(b);
    if (CollidesInstance(a, b, true)) {
      MoveBack(a);
      MoveBack(b);
    }
  }
}

}  // namespace

void CollisionPhase() {
  // The pairs are counted once; the instances of an object when the loop
  // over them starts, so that instances made by the events are visited
  // only by loops that start later. The lists are looked up again after
  // every event, which may rebuild them.
  //
  // Long lists of B are searched through a grid of their boxes, which only
  // narrows the walk: B is still taken in list order and its box compared
  // as before. An event that changes boxes has the grid take in those
  // boxes (the phase logs them) before it is asked once more; one that
  // remakes the lists has it built again.
  // Below this much work a plain walk is cheaper than building the grid.
  constexpr size_t kIndexFrom = 32, kIndexWork = 32768;
  // Kept from step to step only for its storage; what it held is forgotten.
  static CBoxIndex index;
  index.Forget();
  g_BoxChanges.Clear();
  g_BoxChanges.logging = true;
  struct StopLogging {
    ~StopLogging() {
      g_BoxChanges.logging = false;
      g_BoxChanges.Clear();
    }
  } stopLogging;
  std::vector<uint32_t> candidates;
  const size_t pairCount = CollisionPairs().size();
  for (size_t p = 0; p < pairCount && p < CollisionPairs().size(); ++p) {
    const CollisionPair pair = CollisionPairs()[p];
    const size_t countA = g_Room->ExactlyOf(pair.object).size();
    const size_t pairWork = countA * g_Room->ExactlyOf(pair.other).size();
    for (size_t ka = 0; ka < countA; ++ka) {
      const std::vector<CInstance*>& listA = g_Room->ExactlyOf(pair.object);
      if (ka >= listA.size()) break;
      PrefetchAhead(listA, ka);
      CInstance* a = listA[ka];
      if (a->marked_deleted) continue;
      const std::vector<CInstance*>* listB = &g_Room->ExactlyOf(pair.other);
      const size_t countB = listB->size();
      RRect boxA = BoxOf(*a);
      const bool indexed = countB >= kIndexFrom && pairWork >= kIndexWork;
      // The positions to look at next: the grid's candidates, then every
      // position the grid does not cover.
      size_t next = 0, tail = 0;
      auto collect = [&](size_t from) {
        if (!index.ValidFor(*listB, g_Room->ListGeneration()) || (!index.Current() && !index.CatchUp(g_BoxChanges)))
          index.Build(*listB, g_Room->ListGeneration());
        g_BoxChanges.Clear();
        index.Query(boxA, from, candidates);
        next = 0;
        tail = std::max(from, index.Size());
      };
      if (indexed) collect(0);
      for (size_t kb = 0;; ++kb) {
        if (indexed) kb = next < candidates.size() ? candidates[next++] : tail++;
        if (kb >= countB || kb >= listB->size()) break;
        const CInstance& b = *(*listB)[kb];
        if (b.bbox_right < boxA.left || b.bbox_left > boxA.right || b.bbox_bottom < boxA.top ||
            b.bbox_top > boxA.bottom)
          continue;
        if (!CollidesInstance(*a, b, true)) continue;
        const uint64_t epoch = g_BoxEpoch, generation = g_Room->ListGeneration();
        HandleCollision(*a, *(*listB)[kb]);
        if (a->marked_deleted) break;
        listB = &g_Room->ExactlyOf(pair.other);
        boxA = BoxOf(*a);
        if (indexed && (epoch != g_BoxEpoch || generation != g_Room->ListGeneration())) collect(kb + 1);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Moves

namespace {

// One unit step towards a direction in degrees (y grows downward).
struct RUnitStep {
  double x, y;
  explicit RUnitStep(double direction) : x(std::cos(direction * kDegree)), y(-std::sin(direction * kDegree)) {}
  bool Valid() const { return std::isfinite(x) && std::isfinite(y); }
};

// The step count of the contact and outside moves.
int64_t StepLimit(double maxDistance) { return maxDistance > 0 ? RoundToInt(maxDistance) : 1000; }

// The instances that the instance could meet on its way over `steps` unit
// steps from where it stands: those whose boxes overlap the sweep of its
// box, widened by two pixels for the rounding of the box along the way.
std::vector<CInstance*> InstancesAlongWay(const CInstance& instance, RUnitStep unit, int64_t steps, bool solidOnly) {
  const double dx = unit.x * static_cast<double>(steps), dy = unit.y * static_cast<double>(steps);
  const double l = instance.bbox_left, t = instance.bbox_top, r = instance.bbox_right, b = instance.bbox_bottom;
  return InstancesNear(instance, solidOnly, RoundToInt(std::min(l, l + dx) - 2), RoundToInt(std::min(t, t + dy) - 2),
                       RoundToInt(std::max(r, r + dx) + 2), RoundToInt(std::max(b, b + dy) + 2));
}

// Steps that remain once nothing can be met any more are taken without
// tests; far moves are taken in one multiplication.
void TakeFreeSteps(CInstance& instance, RUnitStep unit, int64_t steps) {
  double x = instance.x, y = instance.y;
  if (steps <= (int64_t{1} << 20)) {
    for (int64_t k = 0; k < steps; ++k) {
      x += unit.x;
      y += unit.y;
    }
  } else {
    x += unit.x * static_cast<double>(steps);
    y += unit.y * static_cast<double>(steps);
  }
  instance.SetPosition(x, y);
}

}  // namespace

void MoveContact(CInstance& instance, double direction, double maxDistance, bool solidOnly) {
  const RUnitStep unit(direction);
  if (!unit.Valid()) return;
  const int64_t steps = StepLimit(maxDistance);
  // Nothing else moves meanwhile, so only what lies along the way can stop
  // the move; that is gathered again now and then as the way shortens.
  std::vector<CInstance*> near = InstancesAlongWay(instance, unit, steps, solidOnly);
  if (MeetsAny(instance, near)) return;
  for (int64_t k = 0; k < steps; ++k) {
    if (near.empty()) return TakeFreeSteps(instance, unit, steps - k);
    const double oldX = instance.x, oldY = instance.y;
    const double nx = oldX + unit.x, ny = oldY + unit.y;
    // A position so large that a unit step does not change it stays put.
    if (nx == oldX && ny == oldY) return;
    instance.SetPosition(nx, ny);
    if (MeetsAny(instance, near)) {
      instance.SetPosition(oldX, oldY);
      return;
    }
    if ((k & 1023) == 1023) near = InstancesAlongWay(instance, unit, steps - k - 1, solidOnly);
  }
}

void MoveOutside(CInstance& instance, double direction, double maxDistance, bool solidOnly) {
  const RUnitStep unit(direction);
  if (!unit.Valid()) return;
  const int64_t steps = StepLimit(maxDistance);
  const std::vector<CInstance*> near = InstancesAlongWay(instance, unit, steps, solidOnly);
  for (int64_t k = 0; k < steps && MeetsAny(instance, near); ++k) {
    const double nx = instance.x + unit.x, ny = instance.y + unit.y;
    if (nx == instance.x && ny == instance.y) return;
    instance.SetPosition(nx, ny);
  }
}

void MoveBounce(CInstance& instance, bool advanced, bool solidOnly) {
  auto freeAt = [&](double x, double y) { return solidOnly ? PlaceFree(instance, x, y) : PlaceEmpty(instance, x, y); };
  bool hit = false;
  if (!freeAt(instance.x, instance.y)) {
    instance.SetPosition(instance.xprevious, instance.yprevious);
    hit = true;
  }
  if (!advanced) {
    const bool h = freeAt(instance.x + instance.hspeed, instance.y);
    const bool v = freeAt(instance.x, instance.y + instance.vspeed);
    if (!h && !v) {
      instance.SetHspeed(-instance.hspeed);
      instance.SetVspeed(-instance.vspeed);
    } else if (!h) {
      instance.SetHspeed(-instance.hspeed);
    } else if (!v) {
      instance.SetVspeed(-instance.vspeed);
    }
    return;
  }
  // The free directions nearest to the motion on either side, in steps of
  // 10 degrees; the new direction mirrors the motion between them.
  const double m = 10 * RoundReal(instance.direction / 10);
  auto freeTowards = [&](double d) {
    return freeAt(instance.x + std::cos(d * kDegree) * instance.speed,
                  instance.y - std::sin(d * kDegree) * instance.speed);
  };
  double d1 = m;
  for (int k = 0; k < 35; ++k) {
    d1 -= 10;
    if (freeTowards(d1)) break;
    hit = true;
  }
  double d2 = m;
  for (int k = 0; k < 35; ++k) {
    d2 += 10;
    if (freeTowards(d2)) break;
    hit = true;
  }
  if (hit) instance.SetDirection(d1 + d2 + 180 - m);
}

namespace {

// A random whole number in 0 <= r < span; 0 when the span holds none.
double RandomBelow(double span) {
  if (!(span >= 1)) return 0;
  const double limit = std::numeric_limits<uint32_t>::max();
  return random_gen::Below(static_cast<uint32_t>(std::min(span, limit)));
}

// Rounds down to a multiple of the rounded snap when that is positive.
double SnapDown(double v, double snap) {
  const double h = RoundReal(snap);
  return h > 0 ? h * std::floor(v / h) : v;
}

}  // namespace

void MoveRandom(CInstance& instance, double hsnap, double vsnap) {
  if (!g_CurrentRoom) return;
  const double w = g_CurrentRoom->width, h = g_CurrentRoom->height;
  double xmin = 0, xmax = w, ymin = 0, ymax = h;
  if (g_Sprites.Exists(instance.sprite_index) || g_Sprites.Exists(instance.mask_index)) {
    // Keep the box inside the room.
    xmin = RoundReal(instance.x - instance.bbox_left);
    xmax = RoundReal(instance.x + w - instance.bbox_right);
    ymin = RoundReal(instance.y - instance.bbox_top);
    ymax = RoundReal(instance.y + h - instance.bbox_bottom);
  }
  for (int tries = 0; tries < 100; ++tries) {
    const double nx = SnapDown(xmin + RandomBelow(xmax - xmin), hsnap);
    const double ny = SnapDown(ymin + RandomBelow(ymax - ymin), vsnap);
    if (PlaceFree(instance, nx, ny)) {
      instance.SetPosition(nx, ny);
      return;
    }
  }
}

void MoveWrap(CInstance& instance, bool horizontal, bool vertical, double margin) {
  if (!g_CurrentRoom) return;
  const double w = g_CurrentRoom->width, h = g_CurrentRoom->height;
  double x = instance.x, y = instance.y;
  if (horizontal) {
    if (x < -margin) x += w + 2 * margin;
    if (x > w + margin) x -= w + 2 * margin;
  }
  if (vertical) {
    if (y < -margin) y += h + 2 * margin;
    if (y > h + margin) y -= h + 2 * margin;
  }
  instance.SetPosition(x, y);
}

void ActionWrap(CInstance& instance, int32_t which) {
  if (!g_CurrentRoom) return;
  const double w = g_CurrentRoom->width, h = g_CurrentRoom->height;
  double x = instance.x, y = instance.y;
  if (which == 0 || which == 2) {
    const double size = instance.SpriteWidth();
    if (instance.hspeed < 0 && x < 0) x += w + size;
    if (instance.hspeed > 0 && x >= w) x -= w + size;
  }
  if (which == 1 || which == 2) {
    const double size = instance.SpriteHeight();
    if (instance.vspeed < 0 && y < 0) y += h + size;
    if (instance.vspeed > 0 && y >= h) y -= h + size;
  }
  instance.SetPosition(x, y);
}

void MoveSnap(CInstance& instance, double hsnap, double vsnap) {
  double x = instance.x, y = instance.y;
  if (hsnap > 0) x = hsnap * RoundReal(x / hsnap);
  if (vsnap > 0) y = vsnap * RoundReal(y / vsnap);
  instance.SetPosition(x, y);
}

double DistanceToPoint(const CInstance& instance, double x, double y) {
  double dx = instance.bbox_right >= x ? 0 : x - instance.bbox_right;
  if (x < instance.bbox_left) dx = x - instance.bbox_left;
  double dy = instance.bbox_bottom >= y ? 0 : y - instance.bbox_bottom;
  if (y < instance.bbox_top) dy = y - instance.bbox_top;
  return std::sqrt(dx * dx + dy * dy);
}

double DistanceToObject(CInstance* self, CInstance* other, int64_t object) {
  if (!self) return 1000000;
  double best = std::numeric_limits<double>::infinity();
  // Self is skipped, so -1 finds nothing.
  FindCandidate(self, other, object, true, [&](const CInstance& b) {
    if (&b == self) return false;
    // In reals: the boxes of instances without a sprite lie far out.
    const double l = self->bbox_left, t = self->bbox_top, r = self->bbox_right, bt = self->bbox_bottom;
    double dx = 0, dy = 0;
    if (r < b.bbox_left) dx = b.bbox_left - r;
    else if (b.bbox_right < l) dx = b.bbox_right - l;
    if (bt < b.bbox_top) dy = b.bbox_top - bt;
    else if (b.bbox_bottom < t) dy = b.bbox_bottom - t;
    best = std::min(best, std::sqrt(dx * dx + dy * dy));
    return false;
  });
  return std::isinf(best) ? 1000000 : best;
}
