// The state of the running game that the language reaches: the instances
// of the current room, the pending change of the main loop, the running
// event, and the plain game values.
#pragma once

#include <cstdint>

#include "code/Variable_Class.h"
#include "run/Room_Instances.h"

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

// The current room: its index (the variable room) and its running copy;
// none before the first room is entered.
class CRoom;
extern int32_t g_RoomIndex;
extern CRoom* g_CurrentRoom;

// The global variables of the game.
extern CVariableList g_GlobalVariables;
