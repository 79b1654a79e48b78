// Variable names and numbers, and the table of built-in variables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "code/Variable_Value.h"

class CInstance;

// Built-in variables are numbered by their place in the table (below 500);
// user variables from 100000 on, by the order their names are first seen.
constexpr int32_t kUserVariableBase = 100000;
constexpr int32_t kMaxBuiltinVariableId = 9999;
constexpr int32_t kMaxBuiltinVariables = 500;

// A getter writes the value at a combined index; a setter takes the field
// it needs from the value and answers false when it refuses it. Variables
// not tied to an instance ignore the instance.
using BuiltinGetter = void (*)(CInstance* instance, int64_t index, RValue& out);
using BuiltinSetter = bool (*)(CInstance* instance, int64_t index, const RValue& value);
// The value of a variable that always reads as a plain real, as that real.
using BuiltinRealGetter = double (*)(const CInstance* instance);

struct RBuiltinVariable {
  std::string name;
  BuiltinGetter get = nullptr;
  BuiltinSetter set = nullptr;  // none: read-only
  // The same value as `get` gives, for the interpreter's numbers; none
  // for variables that may read as anything but a plain real.
  BuiltinRealGetter real = nullptr;
  // For a variable that is a plain real field of the instance: its number
  // among those fields, whose member the interpreter reads directly; -1
  // for every other variable.
  int32_t field = -1;
};

// Appends an entry; shows "INTERNAL ERROR: Adding too many variables" when
// the table is full.
void RegisterBuiltinVariable(std::string_view name, BuiltinGetter get, BuiltinSetter set,
                             BuiltinRealGetter real = nullptr, double CInstance::*field = nullptr);
// The table index of a built-in name, or -1.
int32_t FindBuiltinVariable(std::string_view name);
namespace variables_detail {
// The built-in table, in registration order (read through BuiltinVariable).
extern std::vector<RBuiltinVariable> g_Builtins;
// The members behind the built-ins that are plain real fields, by field number.
extern std::vector<double CInstance::*> g_Fields;
}  // namespace variables_detail
// The member a built-in's field number stands for.
inline double CInstance::*BuiltinField(int32_t field) {
  return variables_detail::g_Fields[static_cast<size_t>(field)];
}
// The entry of a built-in number, or nothing.
inline const RBuiltinVariable* BuiltinVariable(int32_t id) {
  const std::vector<RBuiltinVariable>& table = variables_detail::g_Builtins;
  return static_cast<uint32_t>(id) < table.size() ? &table[static_cast<uint32_t>(id)] : nullptr;
}
int32_t BuiltinVariableCount();

// The number of a name: the built-in index, or the user number (made for a
// new name).
int32_t VariableId(std::string_view name);
// The name of a number, for messages.
std::string VariableName(int32_t id);
