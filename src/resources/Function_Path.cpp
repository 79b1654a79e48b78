/*
 * Connects the path functions of the language to handlers over `g_Paths`. Reads give -1 and edits
 * do nothing when the first argument names no path; duplicate, append and delete report a missing
 * path with their own message. Adding or inserting a point goes through `PathWithRoom`, which
 * refuses a full path with the shared too-many-points message. Append gives that same message when
 * `CPath::Append` fails.
 */
#include "resources/Function_Path.h"

#include "resources/Function_Lookup.h"
#include "resources/Path_Main.h"

namespace {

using namespace resource_functions;

// Shared by `path_append` and the two point additions, so every refusal for size reads alike.
constexpr const char* kTooManyPoints = "A path cannot hold that many points.";

// Null when the argument names no path; every handler below returns or gives -1 on null.
CPath* PathOf(const RValue& arg) { return args::Resource(g_Paths, arg); }

void F_PathGetLength(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const CPath* path = PathOf(args[0]);
  // The length of the whole path, or -1 for a missing path.
  args::Return(result, path ? path->Length() : -1);
}

void F_PathGetNumber(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const CPath* path = PathOf(args[0]);
  args::Return(result, path ? path->PointCount() : -1);
}

// path_get_point_x, _y and _speed: one coordinate of defined point n.
template <auto Member>
void F_PathGetPoint(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const CPath* path = PathOf(args[0]);
  // Point n is picked by the second argument and one field of its `PathPoint` is read through
  // `Member`. Only a missing path gives -1; an n outside the points is left to `CPath::Point`.
  args::Return(result, path ? path->Point(args::Int64(args[1])).*Member : -1);
}

// path_get_x, _y and _speed: one coordinate of the place at a fraction of
// the length.
template <auto Member>
void F_PathGetAt(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const CPath* path = PathOf(args[0]);
  // The second argument is taken as a real fraction of the length, and one field of the resulting
  // `PathPosition` is returned. For example, path_get_x(p, 0.5) asks for the place halfway along.
  args::Return(result, path ? path->PositionAt(args::Real(args[1])).*Member : -1);
}

void F_PathSetKind(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The number is passed as given; whether it is a valid kind is `SetKind`'s to decide.
  if (CPath* path = PathOf(args[0])) path->SetKind(args::Int64(args[1]));
}
void F_PathSetClosed(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CPath* path = PathOf(args[0])) path->SetClosed(args::Flag(args[1]));
}
void F_PathSetPrecision(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // As with the kind, any limits on the precision are left to `SetPrecision`.
  if (CPath* path = PathOf(args[0])) path->SetPrecision(args::Int64(args[1]));
}

// Returns the index `NewPath` gives to the new path.
void F_PathAdd(CInstance*, CInstance*, int32_t, RValue& result, RValue*) { args::Return(result, NewPath()); }

void F_PathDuplicate(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // A missing path is reported and the result is left unset; otherwise the new copy's index is
  // returned.
  if (!args::Resource(g_Paths, args[0], "Trying to duplicate non-existing path.")) return;
  args::Return(result, DuplicatePath(args::Int64(args[0])));
}

void F_PathAssign(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Both indices go straight to `AssignPath`, so any refusal from it gives the one generic
  // message, whatever the cause.
  if (!AssignPath(args::Int64(args[0]), args::Int64(args[1]))) ShowRuntimeError("Error assigning a path.", false);
}

void F_PathAppend(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The target is looked up first; when it is missing the source is never looked at, so only one
  // message appears.
  CPath* path = args::Resource(g_Paths, args[0], "Appending to non-existing path.");
  if (!path) return;
  const CPath* other = args::Resource(g_Paths, args[1], "Appending a non-existing path.");
  // A missing source is reported by its lookup and skips `Append`. The size message appears only
  // when both paths exist and `Append` refuses.
  if (other && !path->Append(*other)) ShowRuntimeError(kTooManyPoints, false);
}

void F_PathDelete(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  if (!args::Resource(g_Paths, args[0], "Trying to delete non-existing path.")) return;
  // Same order as duplicate: the message for a missing path, or else `DeletePath`'s flag.
  args::ReturnFlag(result, DeletePath(args::Int64(args[0])));
}

// The path in the first argument when a point can be added to it; a full
// path is reported.
CPath* PathWithRoom(const RValue& arg) {
  CPath* path = PathOf(arg);
  // A missing path (null) or one with room is returned as it is. Only an existing full path is
  // reported and turned into null, so the caller cannot tell the two null cases apart and needs no
  // check of its own.
  if (!path || !path->Full()) return path;
  ShowRuntimeError(kTooManyPoints, false);
  return nullptr;
}

void F_PathAddPoint(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The arguments after the path are x, y and speed.
  if (CPath* path = PathWithRoom(args[0])) path->AddPoint(args::Real(args[1]), args::Real(args[2]), args::Real(args[3]));
}

void F_PathInsertPoint(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The position to insert at comes first, then x, y and speed.
  if (CPath* path = PathWithRoom(args[0]))
    path->InsertPoint(args::Int64(args[1]), args::Real(args[2]), args::Real(args[3]), args::Real(args[4]));
}

void F_PathChangePoint(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Changing a point does not add one, so this uses `PathOf` and makes no room check.
  if (CPath* path = PathOf(args[0]))
    path->ChangePoint(args::Int64(args[1]), args::Real(args[2]), args::Real(args[3]), args::Real(args[4]));
}

void F_PathDeletePoint(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The second argument is the position of the point to remove.
  if (CPath* path = PathOf(args[0])) path->DeletePoint(args::Int64(args[1]));
}

// The edits without arguments of their own.
template <void (CPath::*Edit)()>
void F_PathEdit(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Calls one `CPath` method that takes no arguments through a member-function pointer. Clear,
  // reverse, mirror and flip all share it.
  if (CPath* path = PathOf(args[0])) (path->*Edit)();
}

void F_PathRotate(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The angle is passed as a real.
  if (CPath* path = PathOf(args[0])) path->Rotate(args::Real(args[1]));
}
void F_PathScale(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Horizontal then vertical factor. `path_shift` below takes its two offsets in the same order.
  if (CPath* path = PathOf(args[0])) path->Scale(args::Real(args[1]), args::Real(args[2]));
}
void F_PathShift(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CPath* path = PathOf(args[0])) path->Shift(args::Real(args[1]), args::Real(args[2]));
}

}  // namespace

// The `path_get_point_*` functions take a point position as their second argument, while
// `path_get_x`, `_y` and `_speed` take a fraction of the length.
void RegisterPathFunctions() {
  RegisterLookupFunctions<g_Paths>("path");
  RegisterFunction("path_get_length", F_PathGetLength, 1);
  RegisterFunction("path_get_kind", GetField<g_Paths, &CPath::kind>, 1);
  RegisterFunction("path_get_closed", GetField<g_Paths, &CPath::closed>, 1);
  RegisterFunction("path_get_precision", GetField<g_Paths, &CPath::precision>, 1);
  RegisterFunction("path_get_number", F_PathGetNumber, 1);
  RegisterFunction("path_get_point_x", F_PathGetPoint<&records::PathPoint::x>, 2);
  RegisterFunction("path_get_point_y", F_PathGetPoint<&records::PathPoint::y>, 2);
  RegisterFunction("path_get_point_speed", F_PathGetPoint<&records::PathPoint::speed>, 2);
  RegisterFunction("path_get_x", F_PathGetAt<&PathPosition::x>, 2);
  RegisterFunction("path_get_y", F_PathGetAt<&PathPosition::y>, 2);
  RegisterFunction("path_get_speed", F_PathGetAt<&PathPosition::speed>, 2);
  RegisterFunction("path_set_kind", F_PathSetKind, 2);
  RegisterFunction("path_set_closed", F_PathSetClosed, 2);
  RegisterFunction("path_set_precision", F_PathSetPrecision, 2);
  RegisterFunction("path_add", F_PathAdd, 0);
  RegisterFunction("path_duplicate", F_PathDuplicate, 1);
  RegisterFunction("path_assign", F_PathAssign, 2);
  RegisterFunction("path_append", F_PathAppend, 2);
  RegisterFunction("path_delete", F_PathDelete, 1);
  RegisterFunction("path_add_point", F_PathAddPoint, 4);
  RegisterFunction("path_insert_point", F_PathInsertPoint, 5);
  RegisterFunction("path_change_point", F_PathChangePoint, 5);
  RegisterFunction("path_delete_point", F_PathDeletePoint, 2);
  RegisterFunction("path_clear_points", F_PathEdit<&CPath::ClearPoints>, 1);
  RegisterFunction("path_reverse", F_PathEdit<&CPath::Reverse>, 1);
  RegisterFunction("path_mirror", F_PathEdit<&CPath::Mirror>, 1);
  RegisterFunction("path_flip", F_PathEdit<&CPath::Flip>, 1);
  RegisterFunction("path_rotate", F_PathRotate, 2);
  RegisterFunction("path_scale", F_PathScale, 3);
  RegisterFunction("path_shift", F_PathShift, 3);
}
