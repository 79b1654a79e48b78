/*
 * Getter and setter pairs that expose the game's globals and the current room as built-in
 * variables. Getters ignore the instance argument and write into `out`, mostly as a real through
 * `Real`. Setters read `v.real`, or `v.str` for the caption, round where the target is an integer,
 * and store into a global or into `g_CurrentRoom`. Every setter reports success except
 * `SetRoomSpeed`. Room fields read 0 or an empty caption when there is no current room, and their
 * setters then do nothing.
 */
#include "run/Run_Variables.h"

#include "code/Code_Error.h"
#include "code/Variable_Value.h"
#include "resources/Room_Main.h"
#include "run/Instance_Class.h"
#include "run/Instance_Match.h"
#include "run/Run_Global.h"
#include "run/Run_Main.h"
#include "runner/Support_Number.h"

namespace run_vars {

namespace {
// Wraps a number as the real value that each numeric getter here hands back.
RValue Real(double v) { return RValue(v); }
}  // namespace

void GetRoom(CInstance*, int64_t, RValue& out) { out = Real(g_RoomIndex); }
// Rounds the value to a room index and leaves the change to `GotoRoom`; the result is true
// whatever that index is.
bool SetRoom(CInstance*, int64_t, const RValue& v) {
  GotoRoom(RoundToInt(v.real));
  return true;
}
void GetRoomFirst(CInstance*, int64_t, RValue& out) { out = Real(FirstRoom()); }
void GetRoomLast(CInstance*, int64_t, RValue& out) { out = Real(LastRoom()); }
void GetTransitionKind(CInstance*, int64_t, RValue& out) { out = Real(g_TransitionKind); }
bool SetTransitionKind(CInstance*, int64_t, const RValue& v) {
  g_TransitionKind = RoundToInt32(v.real);
  return true;
}
void GetScore(CInstance*, int64_t, RValue& out) { out = Real(g_Score); }
bool SetScore(CInstance*, int64_t, const RValue& v) {
  g_Score = RoundToInt32(v.real);
  return true;
}
void GetLives(CInstance*, int64_t, RValue& out) { out = Real(g_Lives); }
// The leading `::` reaches the global `SetLives`; unqualified, lookup would stop at this
// namespace's three-argument function of the same name.
bool SetLives(CInstance*, int64_t, const RValue& v) {
  ::SetLives(v.real);
  return true;
}
void GetHealth(CInstance*, int64_t, RValue& out) { out = Real(g_Health); }
bool SetHealth(CInstance*, int64_t, const RValue& v) {
  ::SetHealth(v.real);
  return true;
}
void GetInstanceCount(CInstance*, int64_t, RValue& out) { out = Real(static_cast<double>(g_Room->active.size())); }
// The index is a position among the active instances; anything outside 0 to size-1 reads
// `kNoInstance`, so with 3 active, index 3 or -1 gives `kNoInstance`.
void GetInstanceId(CInstance*, int64_t index, RValue& out) {
  const auto& active = g_Room->active;
  out = Real(index >= 0 && static_cast<uint64_t>(index) < active.size() ? active[static_cast<size_t>(index)]->id
                                                                          : static_cast<double>(kNoInstance));
}
double RoomWidth(const CInstance*) { return g_CurrentRoom ? g_CurrentRoom->width : 0; }
double RoomHeight(const CInstance*) { return g_CurrentRoom ? g_CurrentRoom->height : 0; }
void GetRoomWidth(CInstance* i, int64_t, RValue& out) { out = Real(RoomWidth(i)); }
void GetRoomHeight(CInstance* i, int64_t, RValue& out) { out = Real(RoomHeight(i)); }
void GetRoomCaption(CInstance*, int64_t, RValue& out) {
  out = RValue(RString(g_CurrentRoom ? g_CurrentRoom->caption : std::string()));
}
// Without a current room the text is dropped, yet the set still reports success.
bool SetRoomCaption(CInstance*, int64_t, const RValue& v) {
  if (g_CurrentRoom) g_CurrentRoom->caption = std::string(v.str.View());
  return true;
}
void GetRoomSpeed(CInstance*, int64_t, RValue& out) { out = Real(g_CurrentRoom ? g_CurrentRoom->speed : 0); }
// The check comes before the room test, so a speed of -3 shows the error and returns false even
// with no room loaded.
bool SetRoomSpeed(CInstance*, int64_t, const RValue& v) {
  const int32_t speed = RoundToInt32(v.real);
  if (speed <= 0) {
    ShowError("Trying to set the room speed to a value <= 0.", false);
    return false;
  }
  if (g_CurrentRoom) g_CurrentRoom->speed = speed;
  return true;
}
// Reads 1 or 0; with no room it reads 0.
void GetRoomPersistent(CInstance*, int64_t, RValue& out) {
  out = Real(g_CurrentRoom && g_CurrentRoom->persistent ? 1 : 0);
}
bool SetRoomPersistent(CInstance*, int64_t, const RValue& v) {
  if (g_CurrentRoom) g_CurrentRoom->persistent = RoundedFlag(v.real);
  return true;
}
void GetCursorSprite(CInstance*, int64_t, RValue& out) { out = Real(g_CursorSprite); }
bool SetCursorSprite(CInstance*, int64_t, const RValue& v) {
  g_CursorSprite = RoundToInt32(v.real);
  return true;
}
// Like first and last room, instance count and id, and room width and height, it has no setter
// here, so it can only be read.
void GetFps(CInstance*, int64_t, RValue& out) { out = Real(g_Fps); }

}  // namespace run_vars
