#include "run/Run_Global.h"

#include "run/Instance_Class.h"

int32_t g_PendingChange = kPendingNone;
int32_t g_EventType = 0;
int32_t g_EventNumber = 0;
int32_t g_EventObject = 0;
int32_t g_EventAction = 0;
double g_Score = 0;
double g_Lives = 0;
double g_Health = 100;  // from the start of the program, kept across restarts
CVariableList g_GlobalVariables;
int32_t g_RoomIndex = -1;
CRoom* g_CurrentRoom = nullptr;
