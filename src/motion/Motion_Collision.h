// Collision tests: whether an instance's shape meets a point, a rectangle,
// an ellipse, a line or another instance. The shape is the instance's
// bounding box, refined, when precise checking applies, by the mask of its
// collision sprite placed at its position with its scale and rotation.
//
// Every test compares the integer boxes first and reads masks only when the
// boxes overlap and precise checking applies; the pixel scans stay inside
// the intersection of the box and the tested shape. An instance marked for
// destruction meets nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "run/Instance_Class.h"

// `prec` asks for precise checking; it is used only when the instance's
// collision sprite is precise (for two instances: when either one is).
bool CollidesPoint(const CInstance& instance, double x, double y, bool prec);
bool CollidesRectangle(const CInstance& instance, double x1, double y1, double x2, double y2, bool prec);
// The ellipse inscribed in the rectangle; a rectangle of no width or no
// height is tested as a rectangle.
bool CollidesEllipse(const CInstance& instance, double x1, double y1, double x2, double y2, bool prec);
bool CollidesLine(const CInstance& instance, double x1, double y1, double x2, double y2, bool prec);
// False for the same instance twice.
bool CollidesInstance(const CInstance& a, const CInstance& b, bool prec);

// The box rectangles overlap (edges are inclusive, so touching counts).
inline bool BoxesOverlap(const CInstance& a, const CInstance& b) {
  return a.bbox_right >= b.bbox_left && a.bbox_left <= b.bbox_right && a.bbox_bottom >= b.bbox_top &&
         a.bbox_top <= b.bbox_bottom;
}

// True when `self`, moved to (x, y), meets no solid instance (PlaceFree)
// or no instance at all (PlaceEmpty), precisely; self is put back after
// the test, its box recomputed.
bool PlaceFree(CInstance& self, double x, double y);
bool PlaceEmpty(CInstance& self, double x, double y);
// Whether `self` where it stands meets one of `candidates` (precisely).
bool MeetsAny(const CInstance& self, const std::vector<CInstance*>& candidates);
// The active instances other than self, not marked for destruction (and
// solid, when `solidOnly`), whose boxes overlap the rectangle: the only
// ones that self can meet anywhere inside it.
std::vector<CInstance*> InstancesNear(const CInstance& self, bool solidOnly, int64_t left, int64_t top, int64_t right,
                                      int64_t bottom);

// Registers the collision, place and position functions.
void RegisterCollisionFunctions();

