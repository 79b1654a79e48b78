// The language's collision functions: shapes against instances, places that
// self could take, and positions in the room.
#include <cmath>
#include <vector>

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "motion/Motion_Collision.h"
#include "motion/Motion_Shape.h"
#include "run/Instance_Class.h"
#include "run/Instance_Main.h"
#include "run/Room_Instances.h"
#include "runner/Support_Number.h"

namespace {

void SetId(RValue& result, const CInstance* instance) {
  result.real = instance ? instance->id : static_cast<double>(object_arg::kNoone);
}
void SetBool(RValue& result, bool value) { result.real = value ? 1 : 0; }

// The first candidate of the object argument that meets a shape; self is
// left out when `notme`. -1 and -2 name nothing here.
template <class Meets>
CInstance* FirstMeeting(CInstance* self, CInstance* other, int64_t object, bool notme, Meets meets) {
  return FindCandidate(self, other, object, false,
                       [&](const CInstance& i) { return !(notme && &i == self) && meets(i); });
}

void F_CollisionPoint(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  const double x = args::Real(args[0]), y = args::Real(args[1]);
  const bool prec = args::Flag(args[3]);
  SetId(result, FirstMeeting(self, other, args::Int64(args[2]), args::Flag(args[4]),
                             [&](const CInstance& i) { return CollidesPoint(i, x, y, prec); }));
}

// The rectangle, ellipse and line functions share their arguments.
template <bool (*Test)(const CInstance&, double, double, double, double, bool)>
void F_CollisionShape(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  const double x1 = args::Real(args[0]), y1 = args::Real(args[1]), x2 = args::Real(args[2]), y2 = args::Real(args[3]);
  const bool prec = args::Flag(args[5]);
  SetId(result, FirstMeeting(self, other, args::Int64(args[4]), args::Flag(args[6]),
                             [&](const CInstance& i) { return Test(i, x1, y1, x2, y2, prec); }));
}

void F_CollisionCircle(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  const double xc = args::Real(args[0]), yc = args::Real(args[1]), r = args::Real(args[2]);
  const bool prec = args::Flag(args[4]);
  SetId(result, FirstMeeting(self, other, args::Int64(args[3]), args::Flag(args[5]), [&](const CInstance& i) {
          return CollidesEllipse(i, xc - r, yc - r, xc + r, yc + r, prec);
        }));
}

// The first instance of the object argument that self meets when moved to
// (x, y); -1 and -2 name self and other.
CInstance* MeetingAt(CInstance* self, CInstance* other, double x, double y, int64_t object) {
  if (!self) return nullptr;
  return AtPlace(*self, x, y, [&] {
    return FindCandidate(self, other, object, true, [&](const CInstance& i) { return CollidesInstance(*self, i, true); });
  });
}

void F_PlaceFree(CInstance* self, CInstance*, int32_t, RValue& result, RValue* args) {
  SetBool(result, !self || PlaceFree(*self, args::Real(args[0]), args::Real(args[1])));
}

void F_PlaceEmpty(CInstance* self, CInstance*, int32_t, RValue& result, RValue* args) {
  SetBool(result, !self || PlaceEmpty(*self, args::Real(args[0]), args::Real(args[1])));
}

void F_PlaceMeeting(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  SetBool(result, MeetingAt(self, other, args::Real(args[0]), args::Real(args[1]), args::Int64(args[2])) != nullptr);
}

void F_InstancePlace(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  SetId(result, MeetingAt(self, other, args::Real(args[0]), args::Real(args[1]), args::Int64(args[2])));
}

// Whether v lies within 0.001 of a multiple of a positive snap.
bool OnGrid(double v, double snap) {
  if (!(snap > 0)) return true;
  return std::fabs(v - snap * static_cast<double>(RoundToInt(v / snap))) < 0.001;
}

void F_PlaceSnapped(CInstance* self, CInstance*, int32_t, RValue& result, RValue* args) {
  SetBool(result, self && OnGrid(self->x, args::Real(args[0])) && OnGrid(self->y, args::Real(args[1])));
}

// The first instance of the object argument whose shape holds the point;
// -1 and -2 name self and other.
CInstance* AtPosition(CInstance* self, CInstance* other, double x, double y, int64_t object) {
  return FindCandidate(self, other, object, true, [&](const CInstance& i) { return CollidesPoint(i, x, y, true); });
}

void F_PositionEmpty(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  SetBool(result, AtPosition(self, other, args::Real(args[0]), args::Real(args[1]), object_arg::kAll) == nullptr);
}

void F_PositionMeeting(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  SetBool(result, AtPosition(self, other, args::Real(args[0]), args::Real(args[1]), args::Int64(args[2])) != nullptr);
}

void F_InstancePosition(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  SetId(result, AtPosition(self, other, args::Real(args[0]), args::Real(args[1]), args::Int64(args[2])));
}

// The active instances whose shape holds the point, in instance order,
// gathered before anything is done to them: what the events make is not
// touched.
std::vector<CInstance*> AllAtPosition(double x, double y) {
  std::vector<CInstance*> found;
  for (CInstance* i : g_Room->active)
    if (CollidesPoint(*i, x, y, true)) found.push_back(i);
  return found;
}

void F_PositionDestroy(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  for (CInstance* i : AllAtPosition(args::Real(args[0]), args::Real(args[1])))
    if (!i->marked_deleted) DestroyInstance(i);
}

void F_PositionChange(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  const int64_t object = args::Int64(args[2]);
  const int32_t target = object >= INT32_MIN && object <= INT32_MAX ? static_cast<int32_t>(object) : -1;
  const bool performEvents = args::Flag(args[3]);
  for (CInstance* i : AllAtPosition(args::Real(args[0]), args::Real(args[1]))) {
    if (i->marked_deleted) continue;
    // A missing object is reported once, not once per instance.
    if (!ChangeInstance(i, target, performEvents)) return;
  }
}

}  // namespace

void RegisterCollisionFunctions() {
  RegisterFunction("collision_point", F_CollisionPoint, 5);
  RegisterFunction("collision_rectangle", F_CollisionShape<CollidesRectangle>, 7);
  RegisterFunction("collision_circle", F_CollisionCircle, 6);
  RegisterFunction("collision_ellipse", F_CollisionShape<CollidesEllipse>, 7);
  RegisterFunction("collision_line", F_CollisionShape<CollidesLine>, 7);
  RegisterFunction("place_free", F_PlaceFree, 2);
  RegisterFunction("place_empty", F_PlaceEmpty, 2);
  RegisterFunction("place_meeting", F_PlaceMeeting, 3);
  RegisterFunction("instance_place", F_InstancePlace, 3);
  RegisterFunction("place_snapped", F_PlaceSnapped, 2);
  RegisterFunction("position_empty", F_PositionEmpty, 2);
  RegisterFunction("position_meeting", F_PositionMeeting, 3);
  RegisterFunction("instance_position", F_InstancePosition, 3);
  RegisterFunction("position_destroy", F_PositionDestroy, 2);
  RegisterFunction("position_change", F_PositionChange, 4);
}
