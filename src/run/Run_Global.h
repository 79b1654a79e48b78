// The state of the running game that the language reaches: the instances
// of the current room, the pending change of the main loop, the running
// event, and the plain game values.
#pragma once

#include <cstdint>
#include <vector>

#include "code/Variable_Class.h"

class CInstance;

// The pending-change code of the main loop.
constexpr int32_t kPendingNone = -1;
constexpr int32_t kPendingEnd = -100;
constexpr int32_t kPendingRestart = -200;
constexpr int32_t kPendingLoad = -300;
constexpr int32_t kPendingFatalStop = -400;
extern int32_t g_PendingChange;

// The running event: type, number, the object whose actions run and the
// index of the action. Time-line moments run as type 100000.
constexpr int32_t kTimeLineEventType = 100000;
extern int32_t g_EventType;
extern int32_t g_EventNumber;
extern int32_t g_EventObject;
extern int32_t g_EventAction;

// score, lives and health.
extern double g_Score;
extern double g_Lives;
extern double g_Health;

// The global variables of the game.
extern CVariableList g_GlobalVariables;

// The instances of the current room as code reaches them.
class CRoomInstances {
public:
  // The active instances in the room's order, including those marked for
  // destruction until the step removes them.
  std::vector<CInstance*> active;

  // The instances of an object and of its descendants, in order; empty for
  // an index that names no object.
  const std::vector<CInstance*>& OfObject(int64_t objectIndex) const;
  void SetObjectLists(std::vector<std::vector<CInstance*>> lists) { byObject_ = std::move(lists); }

  // The first instance with this id, marked or not; looks at the two
  // positions where the last lookups found theirs before searching.
  CInstance* FindById(int32_t id);

  void Clear();

private:
  std::vector<std::vector<CInstance*>> byObject_;
  size_t remembered_[2] = {0, 0};
};

extern CRoomInstances g_Room;
