// The language's motion functions: setting and adding motion, the moves,
// distances, and starting and ending paths. They work on self and do
// nothing without one.
#include <cmath>
#include <numbers>

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "motion/Motion_Collision.h"
#include "motion/Motion_Main.h"
#include "run/Instance_Class.h"
#include "runner/Support_Number.h"

namespace {

// Directions are in degrees; this turns one into radians for cos and sin.
constexpr double kDegree = std::numbers::pi / 180.0;

void F_MotionSet(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  // Every function here returns at once without a self, leaving the result untouched.
  if (!self) return;
  self->SetDirection(args::Real(args[0]));
  self->SetSpeed(args::Real(args[1]));
}

void F_MotionAdd(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  // The vector of length s in the given direction is added to the components. For direction 90 and
  // speed 2, cos is about 0 and sin is 1, so hspeed gains about 0 and vspeed loses 2: the sine is
  // subtracted, so a direction of 90 points to smaller y.
  const double d = args::Real(args[0]) * kDegree, s = args::Real(args[1]);
  self->hspeed += std::cos(d) * s;
  self->vspeed -= std::sin(d) * s;
  // The components were changed directly, so direction and speed are derived from them again.
  self->ComputeDirectionAndSpeed();
}

void F_MoveTowardsPoint(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  // The components are set to the offset from self to the point, which aims the motion at it; the
  // speed is set only afterwards, so the third argument gives the length.
  self->SetHspeed(args::Real(args[0]) - self->x);
  self->SetVspeed(args::Real(args[1]) - self->y);
  self->SetSpeed(args::Real(args[2]));
}

void F_MoveRandom(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  MoveRandom(*self, args::Real(args[0]), args::Real(args[1]));
}

void F_MoveSnap(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  MoveSnap(*self, args::Real(args[0]), args::Real(args[1]));
}

void F_MoveWrap(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  MoveWrap(*self, args::Flag(args[0]), args::Flag(args[1]), args::Real(args[2]));
}

template <bool SolidOnly>
void F_MoveContactTo(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  MoveContact(*self, args::Real(args[0]), args::Real(args[1]), SolidOnly);
}

template <bool SolidOnly>
void F_MoveOutside(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  MoveOutside(*self, args::Real(args[0]), args::Real(args[1]), SolidOnly);
}

// To contact when free, else out of the solid instances.
void F_MoveContact(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  // Whether self stands free of solid instances where it is picks the function: contact when free,
  // outside when stuck. -1 is passed where move_contact_solid passes its second argument.
  if (PlaceFree(*self, self->x, self->y))
    MoveContact(*self, args::Real(args[0]), -1, true);
  else
    MoveOutside(*self, args::Real(args[0]), -1, true);
}

template <bool SolidOnly>
void F_MoveBounce(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  MoveBounce(*self, args::Flag(args[0]), SolidOnly);
}

void F_DistanceToPoint(CInstance* self, CInstance*, int32_t, RValue& result, RValue* args) {
  if (!self) return;
  result.real = DistanceToPoint(*self, args::Real(args[0]), args::Real(args[1]));
}

void F_DistanceToObject(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  // Unlike the rest, this runs without a self check: self and other go on as pointers, and the
  // object argument is rounded to an integer.
  result.real = DistanceToObject(self, other, RoundToInt(args::Real(args[0])));
}

void F_PathStart(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (!self) return;
  // The first and third arguments are rounded to 32-bit integers, the second is passed as a real
  // and the fourth as a flag.
  StartPath(*self, RoundToInt32(args::Real(args[0])), args::Real(args[1]), RoundToInt32(args::Real(args[2])), args::Flag(args[3]));
}

void F_PathEnd(CInstance* self, CInstance*, int32_t, RValue&, RValue*) {
  if (!self) return;
  EndPath(*self);
}

}  // namespace

void RegisterMotionFunctions() {
  // The collision functions are registered along with these.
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
  // move_bounce is the same function as move_bounce_solid.
  RegisterFunction("move_bounce", F_MoveBounce<true>, 1);
  RegisterFunction("move_bounce_all", F_MoveBounce<false>, 1);
  RegisterFunction("distance_to_point", F_DistanceToPoint, 2);
  RegisterFunction("distance_to_object", F_DistanceToObject, 1);
  RegisterFunction("path_start", F_PathStart, 4);
  RegisterFunction("path_end", F_PathEnd, 0);
}
