// The language's motion functions: setting and adding motion, the moves,
// distances, and starting and ending paths. They work on self and do
// nothing without one.
#include <cmath>
#include <numbers>

#include "code/Code_Function.h"
#include "motion/Motion_Collision.h"
#include "motion/Motion_Main.h"
#include "run/Instance_Class.h"
#include "runner/Support_Number.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

double Real(const RValue* args, int i) { return args[i].real; }
bool Flag(const RValue* args, int i) { return args[i].real >= 0.5; }

void F_MotionSet(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  self->SetDirection(Real(args, 0));
  self->SetSpeed(Real(args, 1));
}

void F_MotionAdd(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  const double d = Real(args, 0) * kDegree, s = Real(args, 1);
  self->hspeed += std::cos(d) * s;
  self->vspeed -= std::sin(d) * s;
  self->ComputeDirectionAndSpeed();
}

void F_MoveTowardsPoint(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  self->SetHspeed(Real(args, 0) - self->x);
  self->SetVspeed(Real(args, 1) - self->y);
  self->SetSpeed(Real(args, 2));
}

void F_MoveRandom(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  MoveRandom(*self, Real(args, 0), Real(args, 1));
}

void F_MoveSnap(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  MoveSnap(*self, Real(args, 0), Real(args, 1));
}

void F_MoveWrap(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  MoveWrap(*self, Flag(args, 0), Flag(args, 1), Real(args, 2));
}

template <bool SolidOnly>
void F_MoveContactTo(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  MoveContact(*self, Real(args, 0), Real(args, 1), SolidOnly);
}

template <bool SolidOnly>
void F_MoveOutside(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  MoveOutside(*self, Real(args, 0), Real(args, 1), SolidOnly);
}

// To contact when free, else out of the solid instances.
void F_MoveContact(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  if (PlaceFree(*self, self->x, self->y))
    MoveContact(*self, Real(args, 0), -1, true);
  else
    MoveOutside(*self, Real(args, 0), -1, true);
}

template <bool SolidOnly>
void F_MoveBounce(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  MoveBounce(*self, Flag(args, 0), SolidOnly);
}

void F_DistanceToPoint(CInstance* self, CInstance*, int32_t, RValue& result, RValue* args) {
  if (!self) return;
  result.real = DistanceToPoint(*self, Real(args, 0), Real(args, 1));
}

void F_DistanceToObject(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  result.real = DistanceToObject(self, other, RoundToInt(Real(args, 0)));
}

void F_PathStart(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  StartPath(*self, RoundToInt32(Real(args, 0)), Real(args, 1), RoundToInt32(Real(args, 2)), Flag(args, 3));
}

void F_PathEnd(CInstance* self, CInstance*, int32_t, RValue&, RValue*) {
  if (!self) return;
  EndPath(*self);
}

}  // namespace

void RegisterMotionFunctions() {
  RegisterCollisionFunctions();
  RegisterFunction("motion_set", F_MotionSet, 2);
  RegisterFunction("motion_add", F_MotionAdd, 2);
  RegisterFunction("move_towards_point", F_MoveTowardsPoint, 3);
  RegisterFunction("move_random", F_MoveRandom, 2);
  RegisterFunction("move_snap", F_MoveSnap, 2);
  RegisterFunction("move_wrap", F_MoveWrap, 3);
  RegisterFunction("move_contact_solid", F_MoveContactTo<true>, 2);
  RegisterFunction("move_contact_all", F_MoveContactTo<false>, 2);
  RegisterFunction("move_contact", F_MoveContact, 1);
  RegisterFunction("move_outside_solid", F_MoveOutside<true>, 2);
  RegisterFunction("move_outside_all", F_MoveOutside<false>, 2);
  RegisterFunction("move_bounce_solid", F_MoveBounce<true>, 1);
  RegisterFunction("move_bounce", F_MoveBounce<true>, 1);
  RegisterFunction("move_bounce_all", F_MoveBounce<false>, 1);
  RegisterFunction("distance_to_point", F_DistanceToPoint, 2);
  RegisterFunction("distance_to_object", F_DistanceToObject, 1);
  RegisterFunction("path_start", F_PathStart, 4);
  RegisterFunction("path_end", F_PathEnd, 0);
}
