/*
 * Creates, destroys, changes and copies instances of the current room, and registers the instance_
 * functions that game code calls. Each new instance enters through g_Room->Append with an id from
 * NextInstanceId and gets its Create event unless the caller turns events off. Destroying runs the
 * Destroy event and only marks the instance. The activation functions first set or clear the
 * deactivated flag over g_Room->active or g_Room->inactive, then call g_Room->ApplyActivation
 * once. The query functions walk the matching instances through ForEachMatching, with a callback
 * whose return value decides whether the walk goes on.
 */
#include "run/Instance_Main.h"

#include <memory>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "resources/Object_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sprite_Main.h"
#include "run/Event_Main.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"

// Pre-increment: each new id is one more than g_LastInstanceId, so the last id handed out is not
// given again.
int32_t NextInstanceId() { return ++g_LastInstanceId; }

CInstance* CreateInstance(int32_t object, double x, double y, const std::function<void(CInstance&)>& prepare) {
  // An unknown object is reported, nothing is created, and the caller gets nullptr.
  if (!g_Objects.Exists(object)) {
    ShowRuntimeError("Creating instance for non-existing object: " + std::to_string(object), false);
    return nullptr;
  }
  CInstance* instance = g_Room->Append(std::make_unique<CInstance>(NextInstanceId(), object, x, y));
  // prepare runs before the Create event, so the values it sets are already there when that event
  // runs.
  if (prepare) prepare(*instance);
  PerformEvent(instance, instance, object, EV_CREATE, 0);
  return instance;
}

void DestroyInstance(CInstance* instance) {
  // The event runs before the mark is set; removal from the room waits until the end of the step.
  PerformEvent(instance, instance, instance->object_index, EV_DESTROY, 0);
  instance->marked_deleted = true;
}

CInstance* ChangeInstance(CInstance* instance, int32_t object, bool performEvents) {
  if (!g_Objects.Exists(object)) {
    ShowRuntimeError("Asking to change into non-existing object: " + std::to_string(object), false);
    return nullptr;
  }
  if (performEvents) PerformEvent(instance, instance, instance->object_index, EV_DESTROY, 0);
  // Building the instance uses up a fresh id and computes a box for the new object, but the copy
  // below overwrites both.
  CInstance* fresh =
      g_Room->Append(std::make_unique<CInstance>(NextInstanceId(), object, instance->x, instance->y));
  // The new instance carries everything of the old one, its id included,
  // and then becomes the new object. An old instance already changed once
  // in this event is marked; its second successor must not be.
  *fresh = *instance;
  fresh->marked_deleted = false;
  // Sprite, mask, depth and flags become the new object's, and the setters recompute the box;
  // every other field, variables included, keeps the old instance's value.
  fresh->TakeObjectProperties(object);
  instance->marked_deleted = true;
  // With performEvents false, neither the Destroy nor the Create event runs.
  if (performEvents) PerformEvent(fresh, fresh, object, EV_CREATE, 0);
  return fresh;
}

CInstance* CopyInstance(CInstance* instance, bool performEvent) {
  // A full copy of position, motion, alarms, variables and also marked_deleted, which is cleared
  // below; only the id is new.
  auto copy = std::make_unique<CInstance>(*instance);
  copy->id = NextInstanceId();
  copy->marked_deleted = false;
  CInstance* fresh = g_Room->Append(std::move(copy));
  if (performEvent) PerformEvent(fresh, fresh, fresh->object_index, EV_CREATE, 0);
  return fresh;
}

namespace {

void F_InstanceCreate(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  CInstance* created = CreateInstance(args::Int(args[2]), args[0].real, args[1].real);
  // The arguments are x, y and object; a failed creation returns kNoInstance.
  SetReal(result, created ? created->id : static_cast<double>(kNoInstance));
}

void F_InstanceCopy(CInstance* self, CInstance*, int32_t, RValue& result, RValue* args) {
  // Without a calling instance the result is left as it was.
  if (self) SetReal(result, CopyInstance(self, args::Flag(args[0]))->id);
}

void F_InstanceDestroy(CInstance* self, CInstance*, int32_t, RValue&, RValue*) {
  if (self) DestroyInstance(self);
}

void F_InstanceChange(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  if (self) ChangeInstance(self, args::Int(args[0]), args::Flag(args[1]));
}

void F_InstanceSprite(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  const int32_t sprite = args::Int(args[0]);
  // The sprite is checked before self, so a bad sprite is reported even when there is no instance.
  if (!g_Sprites.Exists(sprite)) {
    ShowRuntimeError("Setting instance to non-existing sprite: " + std::to_string(sprite), false);
    return;
  }
  if (self) self->SetSpriteIndex(sprite);
}

void F_InstanceExists(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  bool found = false;
  ForEachMatching(self, other, args::Int64(args[0]), [&](CInstance*) {
    found = true;
    // Returning false ends the walk at the first match.
    return false;
  });
  SetReal(result, found ? 1 : 0);
}

void F_InstanceNumber(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  int32_t count = 0;
  ForEachMatching(self, other, args::Int64(args[0]), [&](CInstance*) {
    ++count;
    return true;
  });
  SetReal(result, count);
}

void F_InstanceFind(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  const int64_t which = args::Int64(args[0]);
  int64_t n = args::Int64(args[1]);
  double found = static_cast<double>(kNoInstance);
  // n counts from 0 among the matches. A specific instance id can only match at n = 0, and a
  // negative n finds nothing. Example: n = 2 skips two matches, because n goes 2 to 1 and then 1
  // to 0, and returns the third.
  if (n >= 0 && (which < kFirstInstanceId || n == 0))
    ForEachMatching(self, other, which, [&](CInstance* i) {
      if (n-- > 0) return true;
      found = i->id;
      return false;
    });
  SetReal(result, found);
}

// Nearest and furthest search all instances or an object's, never one id.
template <bool Nearest>
void FindByDistance(CInstance* self, CInstance* other, RValue& result, RValue* args) {
  const double px = args[0].real, py = args[1].real;
  const int64_t which = args::Int64(args[2]);
  // The code compares squared distances. Starting from 1e10 means an instance 100000 pixels or
  // more away is never the nearest, while furthest starts at -1 so any instance qualifies. On a
  // tie, the first instance found is kept.
  double best = Nearest ? 1e10 : -1;
  double found = static_cast<double>(kNoInstance);
  // A single instance id or any other special value gives kNoInstance.
  if (which == kOwnerAll || (which >= 0 && which < kFirstInstanceId))
    ForEachMatching(self, other, which, [&](CInstance* i) {
      const double d = (i->x - px) * (i->x - px) + (i->y - py) * (i->y - py);
      if (Nearest ? d < best : d > best) {
        best = d;
        found = i->id;
      }
      return true;
    });
  SetReal(result, found);
}
void F_InstanceNearest(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  FindByDistance<true>(self, other, result, args);
}
void F_InstanceFurthest(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  FindByDistance<false>(self, other, result, args);
}

// The box lies in the region (edges included).
bool InRegion(const CInstance& i, const RValue* args) {
  const double left = args[0].real, top = args[1].real, width = args[2].real, height = args[3].real;
  // Compares the integer box with real edges, both edges included; an instance without a sprite
  // sits at kNoBox, far outside.
  return i.bbox_right >= left && i.bbox_left <= left + width && i.bbox_bottom >= top && i.bbox_top <= top + height;
}

void F_DeactivateAll(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  const bool notMe = args::Flag(args[0]);
  // Only flags change in the loop; ApplyActivation runs once after it.
  for (CInstance* i : g_Room->active)
    if (!(notMe && i == self)) i->deactivated = true;
  g_Room->ApplyActivation();
}

void F_DeactivateObject(CInstance* self, CInstance* other, int32_t, RValue&, RValue* args) {
  ForEachMatching(self, other, args::Int64(args[0]), [](CInstance* i) {
    i->deactivated = true;
    return true;
  });
  g_Room->ApplyActivation();
}

void F_DeactivateRegion(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  const bool inside = args::Flag(args[4]), notMe = args::Flag(args[5]);
  for (CInstance* i : g_Room->active)
    if (!(notMe && i == self) && InRegion(*i, args) == inside) i->deactivated = true;
  g_Room->ApplyActivation();
}

void F_ActivateAll(CInstance*, CInstance*, int32_t, RValue&, RValue*) {
  for (CInstance* i : g_Room->inactive) i->deactivated = false;
  g_Room->ApplyActivation();
}

void F_ActivateObject(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  const int64_t which = args::Int64(args[0]);
  for (CInstance* i : g_Room->inactive) {
    // Matches every instance for kOwnerAll, or one instance by id. An object index below
    // kFirstInstanceId instead matches that object and its descendants, and any other value
    // matches nothing.
    bool match = which == kOwnerAll || (which >= kFirstInstanceId && i->id == which);
    if (which >= 0 && which < kFirstInstanceId) {
      const CObject* object = i->ObjectRef();
      match = i->object_index == which || (object && object->IsDescendantOf(which));
    }
    if (match) i->deactivated = false;
  }
  g_Room->ApplyActivation();
}

void F_ActivateRegion(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  const bool inside = args::Flag(args[4]);
  // There is no notMe argument here; only instances in g_Room->inactive are considered.
  for (CInstance* i : g_Room->inactive)
    if (InRegion(*i, args) == inside) i->deactivated = false;
  g_Room->ApplyActivation();
}

}  // namespace

void RegisterInstanceFunctions() {
  // The number is the count of arguments each function takes.
  RegisterFunction("instance_create", F_InstanceCreate, 3);
  RegisterFunction("instance_copy", F_InstanceCopy, 1);
  RegisterFunction("instance_destroy", F_InstanceDestroy, 0);
  RegisterFunction("instance_change", F_InstanceChange, 2);
  RegisterFunction("instance_sprite", F_InstanceSprite, 1);
  RegisterFunction("instance_exists", F_InstanceExists, 1);
  RegisterFunction("instance_number", F_InstanceNumber, 1);
  RegisterFunction("instance_find", F_InstanceFind, 2);
  RegisterFunction("instance_nearest", F_InstanceNearest, 3);
  RegisterFunction("instance_furthest", F_InstanceFurthest, 3);
  RegisterFunction("instance_deactivate_all", F_DeactivateAll, 1);
  RegisterFunction("instance_deactivate_object", F_DeactivateObject, 1);
  RegisterFunction("instance_deactivate_region", F_DeactivateRegion, 6);
  RegisterFunction("instance_activate_all", F_ActivateAll, 0);
  RegisterFunction("instance_activate_object", F_ActivateObject, 1);
  RegisterFunction("instance_activate_region", F_ActivateRegion, 5);
}
