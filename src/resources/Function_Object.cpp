/*
 * Connects the object functions of the language to handlers that read and change entries of
 * `g_Objects`. Getters come from the shared `GetField` template, and setters from two templates
 * over a member pointer, one storing a rounded number and one a flag. The changes that touch an
 * object's parent or its event code end with `BuildEventLists`, so the event lists are rebuilt
 * after the object already holds the new state. Setters never set a result, and an index that
 * names no object leaves every object as it was.
 */
#include "resources/Function_Object.h"

#include "resources/Function_Lookup.h"
#include "resources/Object_Main.h"
#include "run/Event_Main.h"

namespace {

using namespace resource_functions;

// object_set_sprite, _depth and _mask: a rounded value.
template <auto Member>
void F_ObjectSetInt(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // When the first argument names no object, nothing is written. The same template serves sprite,
  // depth and mask, so each gets the same rounding of the second argument.
  if (CObject* object = args::Resource(g_Objects, args[0])) object->*Member = args::Int(args[1]);
}

// object_set_solid, _visible and _persistent: a flag.
template <auto Member>
void F_ObjectSetFlag(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CObject* object = args::Resource(g_Objects, args[0])) object->*Member = args::Flag(args[1]);
}

// Sets the object's parent and then rebuilds the event lists.
void F_ObjectSetParent(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  CObject* object = args::Resource(g_Objects, args[0]);
  if (!object) return;
  object->parent = args::Int(args[1]);
  // This runs only after the new parent is stored, so the lists are built from it. A missing
  // object returns before this point, and nothing is rebuilt.
  BuildEventLists();
}

void F_ObjectIsAncestor(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // Both indices go straight to `ObjectIsAncestor`. Its answer, whatever it makes of missing
  // objects, is returned as a number.
  args::Return(result, ObjectIsAncestor(args::Int64(args[0]), args::Int64(args[1])));
}

void F_ObjectAdd(CInstance*, CInstance*, int32_t, RValue& result, RValue*) { args::Return(result, NewObject()); }

void F_ObjectDelete(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // The check with its message comes first, so a missing object is reported and the result is
  // never set. Otherwise `DeleteObject`'s own success flag is returned.
  if (!args::Resource(g_Objects, args[0], "Trying to delete non-existing object.")) return;
  args::ReturnFlag(result, DeleteObject(args::Int64(args[0])));
}

void F_ObjectEventClear(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The arguments are object, event type and event number. The lists are rebuilt only when
  // `ClearObjectEvent` reports that it changed something.
  if (ClearObjectEvent(args::Int64(args[0]), args::Int64(args[1]), args::Int64(args[2]))) BuildEventLists();
}

void F_ObjectEventAdd(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // A missing object returns here without any message, unlike an unknown event below.
  if (!g_Objects.Exists(args::Int64(args[0]))) return;
  const int64_t type = args::Int64(args[1]), number = args::Int64(args[2]);
  // The type and number are checked as a pair before any code is added, so an unknown event is
  // reported and leaves the object as it was.
  if (!IsEventIdentity(type, number)) {
    ShowRuntimeError("Trying to add code to a non-existing event.", false);
    return;
  }
  // The fourth argument is the code text. Lists are rebuilt only when `AddObjectEventCode` reports
  // success.
  if (AddObjectEventCode(args::Int64(args[0]), type, number, args::Text(args[3]))) BuildEventLists();
}

}  // namespace

// Each argument count given here is the number of arguments the handler reads.
void RegisterObjectFunctions() {
  RegisterLookupFunctions<g_Objects>("object");
  RegisterFunction("object_get_sprite", GetField<g_Objects, &CObject::sprite>, 1);
  RegisterFunction("object_get_solid", GetField<g_Objects, &CObject::solid>, 1);
  RegisterFunction("object_get_visible", GetField<g_Objects, &CObject::visible>, 1);
  RegisterFunction("object_get_depth", GetField<g_Objects, &CObject::depth>, 1);
  RegisterFunction("object_get_persistent", GetField<g_Objects, &CObject::persistent>, 1);
  RegisterFunction("object_get_mask", GetField<g_Objects, &CObject::mask>, 1);
  RegisterFunction("object_get_parent", GetField<g_Objects, &CObject::parent>, 1);
  RegisterFunction("object_is_ancestor", F_ObjectIsAncestor, 2);
  RegisterFunction("object_set_sprite", F_ObjectSetInt<&CObject::sprite>, 2);
  RegisterFunction("object_set_solid", F_ObjectSetFlag<&CObject::solid>, 2);
  RegisterFunction("object_set_visible", F_ObjectSetFlag<&CObject::visible>, 2);
  RegisterFunction("object_set_depth", F_ObjectSetInt<&CObject::depth>, 2);
  RegisterFunction("object_set_persistent", F_ObjectSetFlag<&CObject::persistent>, 2);
  RegisterFunction("object_set_mask", F_ObjectSetInt<&CObject::mask>, 2);
  RegisterFunction("object_set_parent", F_ObjectSetParent, 2);
  RegisterFunction("object_add", F_ObjectAdd, 0);
  RegisterFunction("object_delete", F_ObjectDelete, 1);
  RegisterFunction("object_event_clear", F_ObjectEventClear, 3);
  RegisterFunction("object_event_add", F_ObjectEventAdd, 4);
}
