// Reading and writing variables of instances and owners from anywhere in
// the runner (the variable functions, actions, the debug window).
#pragma once

#include <cstdint>

#include "code/Variable_Value.h"

class CInstance;

// A built-in number (up to 9999) goes to the built-in's getter or setter;
// a user number to the instance's own list. A setter's refusal, or a
// read-only built-in, makes the write false.
bool GetInstanceVariable(CInstance* instance, int32_t id, int64_t index, RValue& out);
bool SetInstanceVariable(CInstance* instance, int32_t id, int64_t index, const RValue& value);

// Owners other than self, other, global, noone and local: all, an object
// index or an instance id.
bool GetOwnerVariable(int32_t owner, int32_t id, int64_t index, RValue& out);
bool SetOwnerVariable(int32_t owner, int32_t id, int64_t index, const RValue& value);
