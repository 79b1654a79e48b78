// The built-in variables of the running game and its current room. The
// built-in table registers them in its own order.
#pragma once

#include <cstdint>

// Forward declarations are enough because every function takes the instance by pointer and the
// value by reference.
class CInstance;
struct RValue;

namespace run_vars {

// All getters share one shape (instance, index, out) and all setters return bool, so they can be
// stored alike; only `GetInstanceId` reads the index.
void GetRoom(CInstance*, int64_t, RValue& out);
bool SetRoom(CInstance*, int64_t, const RValue& v);
void GetRoomFirst(CInstance*, int64_t, RValue& out);
void GetRoomLast(CInstance*, int64_t, RValue& out);
void GetTransitionKind(CInstance*, int64_t, RValue& out);
bool SetTransitionKind(CInstance*, int64_t, const RValue& v);
void GetScore(CInstance*, int64_t, RValue& out);
bool SetScore(CInstance*, int64_t, const RValue& v);
void GetLives(CInstance*, int64_t, RValue& out);
bool SetLives(CInstance*, int64_t, const RValue& v);
void GetHealth(CInstance*, int64_t, RValue& out);
bool SetHealth(CInstance*, int64_t, const RValue& v);
void GetInstanceCount(CInstance*, int64_t, RValue& out);
void GetInstanceId(CInstance*, int64_t index, RValue& out);
void GetRoomWidth(CInstance*, int64_t, RValue& out);
void GetRoomHeight(CInstance*, int64_t, RValue& out);
// Plain numbers for callers that need no `RValue`; both give 0 when no room is current.
double RoomWidth(const CInstance*);
double RoomHeight(const CInstance*);
void GetRoomCaption(CInstance*, int64_t, RValue& out);
bool SetRoomCaption(CInstance*, int64_t, const RValue& v);
void GetRoomSpeed(CInstance*, int64_t, RValue& out);
// False, after showing an error, for a speed that rounds to 0 or less.
bool SetRoomSpeed(CInstance*, int64_t, const RValue& v);
void GetRoomPersistent(CInstance*, int64_t, RValue& out);
bool SetRoomPersistent(CInstance*, int64_t, const RValue& v);
void GetCursorSprite(CInstance*, int64_t, RValue& out);
bool SetCursorSprite(CInstance*, int64_t, const RValue& v);
void GetFps(CInstance*, int64_t, RValue& out);

}  // namespace run_vars
