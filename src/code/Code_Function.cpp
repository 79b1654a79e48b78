#include "code/Code_Function.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Interp.h"
#include "code/Code_Main.h"
#include "code/Code_Variables.h"
#include "code/Variable_Main.h"
#include "resources/Script_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"

RValue g_Arguments[kMaxArguments];
int32_t g_ArgumentsUsed = 0;

namespace {

struct RFunction {
  std::string name;
  BuiltinFunction handler;
  int32_t argCount;
};

struct FunctionTable {
  std::vector<RFunction> entries;
  std::unordered_map<std::string, int32_t> first;
};

FunctionTable& Table() {
  static FunctionTable table;
  return table;
}

constexpr size_t kMaxNameLength = 64;

// The argument slots a call changes, saved on the native stack and put
// back afterwards: only the slots that held something, or that the call
// fills.
class SavedArguments {
public:
  // Takes the slots out; they are all zero values afterwards.
  explicit SavedArguments(int32_t filled) : count_(std::max(g_ArgumentsUsed, filled)) {
    for (int32_t i = 0; i < count_; ++i) {
      new (&saved_[i]) RValue(std::move(g_Arguments[i]));
      g_Arguments[i] = RValue();
    }
    g_ArgumentsUsed = 0;
  }
  ~SavedArguments() {
    for (int32_t i = count_; i < g_ArgumentsUsed; ++i) g_Arguments[i] = RValue();
    for (int32_t i = 0; i < count_; ++i) {
      g_Arguments[i] = std::move(saved_[i]);
      saved_[i].~RValue();
    }
    g_ArgumentsUsed = count_;
  }
  SavedArguments(const SavedArguments&) = delete;
  SavedArguments& operator=(const SavedArguments&) = delete;

private:
  int32_t count_;
  union {
    RValue saved_[kMaxArguments];
  };
};

}  // namespace

int32_t RegisterFunction(std::string_view name, BuiltinFunction handler, int32_t argCount) {
  FunctionTable& t = Table();
  std::string cut(name.substr(0, kMaxNameLength));
  int32_t id = static_cast<int32_t>(t.entries.size());
  t.first.emplace(cut, id);
  t.entries.push_back(RFunction{std::move(cut), handler, argCount});
  return id;
}

std::optional<int32_t> FindFunction(std::string_view name) {
  FunctionTable& t = Table();
  auto it = t.first.find(std::string(name));
  if (it != t.first.end()) return it->second;
  int32_t script = g_Scripts.Find(name);
  if (script >= 0) return kScriptIdBase + script;
  return std::nullopt;
}

int32_t FunctionArgCount(int32_t id) {
  FunctionTable& t = Table();
  return id >= 0 && static_cast<size_t>(id) < t.entries.size() ? t.entries[static_cast<size_t>(id)].argCount : -100;
}

const std::string& FunctionName(int32_t id) {
  static const std::string kNone;
  FunctionTable& t = Table();
  return id >= 0 && static_cast<size_t>(id) < t.entries.size() ? t.entries[static_cast<size_t>(id)].name : kNone;
}

int32_t FunctionCount() { return static_cast<int32_t>(Table().entries.size()); }

BuiltinFunction FunctionHandler(int32_t id) {
  FunctionTable& t = Table();
  return id >= 0 && static_cast<size_t>(id) < t.entries.size() ? t.entries[static_cast<size_t>(id)].handler
                                                                : nullptr;
}

void SetArgument(int32_t slot, const RValue& value) {
  if (slot < 0 || slot >= kMaxArguments) return;
  g_Arguments[slot] = value;
  if (slot >= g_ArgumentsUsed) g_ArgumentsUsed = slot + 1;
}

bool ScriptExists(int64_t index) { return g_Scripts.Exists(index); }

const std::string& ScriptName(int64_t index) { return g_Scripts.Name(index); }

bool CallScript(int64_t index, CInstance* self, CInstance* other, RValue& result, const RValue* args, int32_t count) {
  CScript* script = g_Scripts.Get(index);
  if (!script || !script->code) return false;
  SavedArguments saved(count);
  for (int32_t i = 0; i < count; ++i) g_Arguments[i] = args[i];
  g_ArgumentsUsed = count;
  bool ok = ExecuteOrError(self, other, *script->code, result);
  if (!ok) g_Error.message = "In script " + g_Scripts.Name(index) + ":\r" + g_Error.message;
  return ok;
}

bool CallFunction(CRun& run, const RToken& node, RValue& target) {
  RValue args[kMaxArguments];
  const int32_t count = node.count();
  for (int32_t i = 0; i < count; ++i)
    if (!Evaluate(run, node.children[static_cast<size_t>(i)], args[i])) return false;
  if (node.id < kScriptIdBase) {
    RValue result;
    Table().entries[static_cast<size_t>(node.id)].handler(run.self, run.other, count, result, args);
    target = std::move(result);
    return true;
  }
  return CallScript(node.id - kScriptIdBase, run.self, run.other, target, args, count);
}

bool CompileScripts() {
  for (int32_t i = 0; i < g_Scripts.Count(); ++i) {
    CScript* script = g_Scripts.Get(i);
    if (!script) continue;
    script->code = std::make_unique<CCode>(script->text, false);
    if (!script->code->Compile()) {
      ShowError("COMPILATION ERROR in Script: " + g_Scripts.Name(i) + "\r" + ErrorMessage(), true);
      return false;
    }
  }
  return true;
}

namespace {

void F_ScriptExecute(CInstance* self, CInstance* other, int32_t argc, RValue& result, RValue* args) {
  int64_t index = argc > 0 ? RoundToInt(args[0].real) : -1;
  if (!ScriptExists(index)) {
    ShowRuntimeError("Trying to execute non-existing script.", false);
    return;
  }
  if (!CallScript(index, self, other, result, args + 1, argc > 0 ? argc - 1 : 0)) {
    ShowRuntimeError(ErrorMessage(), false);
    ClearErrorFlag();
  }
}

// The variable functions name variables by text. Indices are rounded; an
// index of 32000 or more is an error, a negative one finds nothing.
bool CombinedIndex(const RValue* args, int32_t indices, int64_t& out) {
  int64_t i = RoundToInt(args[1].real);
  int64_t j = indices == 2 ? RoundToInt(args[2].real) : 0;
  if (i >= kArrayDimension || j >= kArrayDimension) {
    ShowRuntimeError("Array index >= 32000", false);
    return false;
  }
  out = indices == 2 ? i * kArrayDimension + j : i;
  return true;
}

template <int Indices>
void GlobalGet(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  int64_t index = 0;
  if (Indices > 0 && !CombinedIndex(args, Indices, index)) return;
  if (!g_GlobalVariables.GetValue(VariableId(args[0].str.View()), index, result)) result = RValue();
}

template <int Indices>
void LocalGet(CInstance* self, CInstance*, int32_t, RValue& result, RValue* args) {
  int64_t index = 0;
  if (Indices > 0 && !CombinedIndex(args, Indices, index)) return;
  if (!GetInstanceVariable(self, VariableId(args[0].str.View()), index, result)) result = RValue();
}

template <int Indices>
void GlobalSet(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  int64_t index = 0;
  if (Indices > 0 && !CombinedIndex(args, Indices, index)) return;
  g_GlobalVariables.SetValue(VariableId(args[0].str.View()), index, args[Indices + 1]);
}

template <int Indices>
void LocalSet(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  int64_t index = 0;
  if (Indices > 0 && !CombinedIndex(args, Indices, index)) return;
  // A refusal (a read-only built-in, say) is silent here.
  SetInstanceVariable(self, VariableId(args[0].str.View()), index, args[Indices + 1]);
}

void F_GlobalExists(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  RValue ignored;
  result = RValue(g_GlobalVariables.GetValue(VariableId(args[0].str.View()), 0, ignored) ? 1.0 : 0.0);
}

void F_LocalExists(CInstance* self, CInstance*, int32_t, RValue& result, RValue* args) {
  RValue ignored;
  result = RValue(GetInstanceVariable(self, VariableId(args[0].str.View()), 0, ignored) ? 1.0 : 0.0);
}

}  // namespace

void RegisterCodeFunctions() {
  RegisterFunction("script_execute", F_ScriptExecute, kAnyArgumentCount);
  RegisterFunction("variable_global_exists", F_GlobalExists, 1);
  RegisterFunction("variable_local_exists", F_LocalExists, 1);
  RegisterFunction("variable_global_get", GlobalGet<0>, 1);
  RegisterFunction("variable_global_array_get", GlobalGet<1>, 2);
  RegisterFunction("variable_global_array2_get", GlobalGet<2>, 3);
  RegisterFunction("variable_local_get", LocalGet<0>, 1);
  RegisterFunction("variable_local_array_get", LocalGet<1>, 2);
  RegisterFunction("variable_local_array2_get", LocalGet<2>, 3);
  RegisterFunction("variable_global_set", GlobalSet<0>, 2);
  RegisterFunction("variable_global_array_set", GlobalSet<1>, 3);
  RegisterFunction("variable_global_array2_set", GlobalSet<2>, 4);
  RegisterFunction("variable_local_set", LocalSet<0>, 2);
  RegisterFunction("variable_local_array_set", LocalSet<1>, 3);
  RegisterFunction("variable_local_array2_set", LocalSet<2>, 4);
}
