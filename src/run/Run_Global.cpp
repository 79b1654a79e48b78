#include "run/Run_Global.h"

#include "run/Instance_Class.h"

int32_t g_PendingChange = kPendingNone;
int32_t g_EventType = 0;
int32_t g_EventNumber = 0;
int32_t g_EventObject = 0;
int32_t g_EventAction = 0;
double g_Score = 0;
double g_Lives = 0;
double g_Health = 0;
CVariableList g_GlobalVariables;
CRoomInstances g_Room;

const std::vector<CInstance*>& CRoomInstances::OfObject(int64_t objectIndex) const {
  static const std::vector<CInstance*> kNone;
  if (objectIndex < 0 || static_cast<uint64_t>(objectIndex) >= byObject_.size()) return kNone;
  return byObject_[static_cast<size_t>(objectIndex)];
}

CInstance* CRoomInstances::FindById(int32_t id) {
  for (size_t r : remembered_)
    if (r < active.size() && active[r]->id == id) return active[r];
  for (size_t i = active.size(); i-- > 0;) {
    if (active[i]->id == id) {
      remembered_[1] = remembered_[0];
      remembered_[0] = i;
      return active[i];
    }
  }
  return nullptr;
}

void CRoomInstances::Clear() {
  active.clear();
  byObject_.clear();
  remembered_[0] = remembered_[1] = 0;
}
