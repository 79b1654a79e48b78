// One instance of an object in the running room: its identity, its place
// and its own variables. The engine's instance state grows around these.
#pragma once

#include <cstdint>
#include <string>

#include "code/Variable_Class.h"

class CInstance {
public:
  CInstance() = default;
  CInstance(int32_t instanceId, int32_t objectIndex, double px, double py)
      : id(instanceId), object_index(objectIndex), x(px), y(py) {}

  int32_t id = 0;
  int32_t object_index = 0;
  double x = 0;
  double y = 0;
  // Destroyed, waiting to be removed at the end of the step: code no longer
  // reaches it through all, objects or ids.
  bool marked_deleted = false;
  // Code placed with the instance in the room, run when the room is
  // entered.
  std::string creationCode;
  CVariableList variables;
};
