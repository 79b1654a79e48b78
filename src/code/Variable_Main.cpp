/*
 * Keeps the table of built-in variables and the maps between variable names and numbers. Built-ins
 * are numbered by their place in the table, and user names get kUserVariableBase plus the order in
 * which they are first seen. VariableId looks a name up among the built-ins before the user names,
 * and VariableName maps a number back to its name for messages. All maps live in one
 * function-local static made on first use, and its built-in vector is the same object the header's
 * inline lookups read.
 */
#include "code/Variable_Main.h"

#include <unordered_map>
#include <vector>

#include "platform/Platform_UI.h"

namespace {

struct VariableTables {
  std::vector<RBuiltinVariable>& builtins = variables_detail::g_Builtins;
  std::unordered_map<std::string, int32_t> builtinIndex;
  std::vector<std::string> userNames;
  std::unordered_map<std::string, int32_t> userIndex;
};

VariableTables& Tables() {
  // A function-local static is built on first use, so registration can run before anything else in
  // this unit needs the tables.
  static VariableTables tables;
  return tables;
}

constexpr size_t kMaxNameLength = 64;

}  // namespace

std::vector<RBuiltinVariable> variables_detail::g_Builtins;
std::vector<double CInstance::*> variables_detail::g_Fields;

void RegisterBuiltinVariable(std::string_view name, BuiltinGetter get, BuiltinSetter set, BuiltinRealGetter real,
                             double CInstance::*field) {
  VariableTables& t = Tables();
  // When the table is full, the entry is dropped after the message, so that name is later taken as
  // a user variable.
  if (t.builtins.size() >= kMaxBuiltinVariables) {
    platform::UI().ShowMessage("INTERNAL ERROR: Adding too many variables");
    return;
  }
  // Names are cut to 64 characters. For a repeated name, emplace keeps the first index, so lookups
  // still find the first entry even though the table grows.
  std::string cut(name.substr(0, kMaxNameLength));
  t.builtinIndex.emplace(cut, static_cast<int32_t>(t.builtins.size()));
  int32_t number = -1;
  if (field) {
    // A field number counts the field-backed variables registered before this one, so the third
    // such variable gets number 2.
    number = static_cast<int32_t>(variables_detail::g_Fields.size());
    variables_detail::g_Fields.push_back(field);
  }
  t.builtins.push_back(RBuiltinVariable{std::move(cut), get, set, real, number});
}

int32_t FindBuiltinVariable(std::string_view name) {
  VariableTables& t = Tables();
  auto it = t.builtinIndex.find(std::string(name));
  return it == t.builtinIndex.end() ? -1 : it->second;
}


int32_t BuiltinVariableCount() { return static_cast<int32_t>(Tables().builtins.size()); }

int32_t VariableId(std::string_view name) {
  int32_t builtin = FindBuiltinVariable(name);
  if (builtin >= 0) return builtin;
  VariableTables& t = Tables();
  std::string key(name);
  auto it = t.userIndex.find(key);
  if (it != t.userIndex.end()) return it->second;
  // The first new name gets 100000 and the next 100001; a name that is seen again keeps its
  // number.
  int32_t id = kUserVariableBase + static_cast<int32_t>(t.userNames.size());
  t.userNames.push_back(key);
  t.userIndex.emplace(std::move(key), id);
  return id;
}

std::string VariableName(int32_t id) {
  VariableTables& t = Tables();
  if (id < kUserVariableBase) {
    if (const RBuiltinVariable* v = BuiltinVariable(id)) return v->name;
    // This covers negative numbers and numbers at or beyond the table size, up to 99999.
    return "<unknown built-in variable>";
  }
  size_t n = static_cast<size_t>(id - kUserVariableBase);
  return n < t.userNames.size() ? t.userNames[n] : "<unknown variable>";
}
