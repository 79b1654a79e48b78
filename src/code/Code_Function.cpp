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
#include "code/Function_Args.h"
#include "code/Variable_Main.h"
#include "resources/Script_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"

RValue g_Arguments[kMaxArguments];
RValue* g_ArgumentSlots = g_Arguments;
int32_t g_ArgumentsUsed = 0;

namespace {

struct RFunction {
  std::string name;
  BuiltinFunction handler;
  int32_t argCount;
  QuickBuiltin quick = nullptr;
};

struct FunctionTable {
  std::vector<RFunction> entries;
  std::unordered_map<std::string, int32_t> first;
};

[[gnu::always_inline]] inline FunctionTable& Table() {
  static FunctionTable table;
  return table;
}

constexpr size_t kMaxNameLength = 64;

// The evaluated arguments of the calls in progress: 16 values a call, zero
// unless a call filled them, in chunks that never move so that a frame
// stays put while deeper calls push theirs.
class ArgumentStack {
public:
  RValue* Push() {
    if (top_ == end_) NextChunk();
    RValue* frame = top_;
    top_ += kMaxArguments;
    return frame;
  }
  // Drops the top frame, clearing the `used` values it was given.
  void Pop(int32_t used) {
    top_ -= kMaxArguments;
    for (int32_t i = 0; i < used; ++i) {
      RValue& v = top_[i];
      if (!v.str.Empty()) v.str = RString();
      v.kind = VALUE_REAL;
      v.real = 0;
    }
    if (top_ == begin_ && chunk_ > 0) {
      --chunk_;
      begin_ = chunks_[chunk_].get();
      top_ = end_ = begin_ + kChunkValues;
    }
  }

private:
  static constexpr size_t kChunkValues = 64 * kMaxArguments;

  [[gnu::noinline]] void NextChunk() {
    if (top_) ++chunk_;
    if (chunk_ == chunks_.size()) chunks_.push_back(std::make_unique<RValue[]>(kChunkValues));
    begin_ = top_ = chunks_[chunk_].get();
    end_ = begin_ + kChunkValues;
  }

  std::vector<std::unique_ptr<RValue[]>> chunks_;
  size_t chunk_ = 0;
  RValue* begin_ = nullptr;
  RValue* top_ = nullptr;
  RValue* end_ = nullptr;
};

ArgumentStack g_argumentStack;

// One call's arguments for as long as the call lasts.
class ArgumentFrame {
public:
  ArgumentFrame() : values(g_argumentStack.Push()) {}
  ~ArgumentFrame() { g_argumentStack.Pop(used); }
  ArgumentFrame(const ArgumentFrame&) = delete;
  ArgumentFrame& operator=(const ArgumentFrame&) = delete;
  RValue* const values;
  int32_t used = 0;
};

// Makes a call's frame the argument slots in force for as long as the call
// runs, and the caller's slots again afterwards.
class ArgumentSwitch {
public:
  ArgumentSwitch(ArgumentFrame& frame, int32_t count)
      : frame_(frame), callerSlots_(g_ArgumentSlots), callerUsed_(g_ArgumentsUsed) {
    g_ArgumentSlots = frame.values;
    g_ArgumentsUsed = count;
  }
  ~ArgumentSwitch() {
    // What the call wrote into its slots is cleared with the frame.
    frame_.used = std::max(frame_.used, g_ArgumentsUsed);
    g_ArgumentSlots = callerSlots_;
    g_ArgumentsUsed = callerUsed_;
  }
  ArgumentSwitch(const ArgumentSwitch&) = delete;
  ArgumentSwitch& operator=(const ArgumentSwitch&) = delete;

private:
  ArgumentFrame& frame_;
  RValue* callerSlots_;
  int32_t callerUsed_;
};

// Runs a script with its arguments in `frame` (a whole frame of 16).
[[gnu::always_inline]] inline bool RunScript(int64_t index, const CScript& script, CInstance* self, CInstance* other, RValue& result,
               ArgumentFrame& frame, int32_t count) {
  bool ok;
  {
    ArgumentSwitch slots(frame, count);
    ClearErrorFlag();
    ok = self && other ? RunProgram(self, other, *script.code, result) : Execute(self, other, *script.code, result);
  }
  if (!ok) {
    result = RValue(RString("ERROR"));
    AddScriptToError(g_Scripts.Name(index));
  }
  return ok;
}


// An argument into its slot, which holds the zero value: constants and
// `var` and argument slots are copied on the spot, anything else evaluated
// through its number routine.
[[gnu::always_inline]] inline bool EvaluateArgument(CRun& run, const RToken& node, RValue& slot) {
  // The slot holds the zero value: a copy needs to let nothing go.
  const auto copy = [&slot](const RValue& v) {
    slot.kind = v.kind;
    slot.real = v.real;
    if (!v.str.Empty()) slot.str = v.str;
  };
  switch (node.op) {
    case X_CONST:
      copy(node.value);
      return true;
    case X_VAR_ARGUMENT:
      copy(g_ArgumentSlots[node.slot]);
      return true;
    case X_VAR_LOCAL:
      if (run.locals) {
        const RVariable& v = run.locals->slots[static_cast<size_t>(node.slot)];
        if (v.id != CLocalFrame::kUnassigned) {
          copy(v.value);
          return true;
        }
      }
      break;
    case X_CALL_BUILTIN:
    case X_CALL_SCRIPT:
      return Evaluate(run, node, slot);
    default:
      break;
  }
  return EvaluateInto(run, node, slot);
}

}  // namespace

int32_t RegisterFunction(std::string_view name, BuiltinFunction handler, int32_t argCount) {
  FunctionTable& t = Table();
  std::string cut(name.substr(0, kMaxNameLength));
  int32_t id = static_cast<int32_t>(t.entries.size());
  t.first.emplace(cut, id);
  t.entries.push_back(RFunction{std::move(cut), handler, argCount});
  return id;
}

void SetQuickForm(int32_t id, QuickBuiltin quick) {
  FunctionTable& t = Table();
  if (id >= 0 && static_cast<size_t>(id) < t.entries.size()) t.entries[static_cast<size_t>(id)].quick = quick;
}

QuickBuiltin FunctionQuickForm(int32_t id) {
  FunctionTable& t = Table();
  return id >= 0 && static_cast<size_t>(id) < t.entries.size() ? t.entries[static_cast<size_t>(id)].quick : nullptr;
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
  g_ArgumentSlots[slot] = value;
  if (slot >= g_ArgumentsUsed) g_ArgumentsUsed = slot + 1;
}

bool ScriptExists(int64_t index) { return g_Scripts.Exists(index); }

const std::string& ScriptName(int64_t index) { return g_Scripts.Name(index); }

bool CallScript(int64_t index, CInstance* self, CInstance* other, RValue& result, RValue* args, int32_t count) {
  CScript* script = g_Scripts.Get(index);
  if (!script || !script->code) return false;
  ArgumentFrame frame;
  for (int32_t i = 0; i < count; ++i) frame.values[i] = std::move(args[i]);
  frame.used = count;
  return RunScript(index, *script, self, other, result, frame, count);
}

namespace {

// The script a script call node calls, with its index; nothing when it has
// no code.
CScript* ScriptOfCall(const RToken& node, int64_t& index) {
  index = node.id - kScriptIdBase;
  CScript* script = g_Scripts.Get(index);
  return script && script->code ? script : nullptr;
}

// The first `count` arguments of a call node into `args` (zero values).
[[gnu::always_inline]] inline bool EvaluateArguments(CRun& run, const RToken& node, RValue* args, int32_t count) {
  const RToken* children = node.children.data();
  for (int32_t i = 0; i < count; ++i)
    if (!EvaluateArgument(run, children[i], args[i])) return false;
  return true;
}

// Runs the script of a script call node with its arguments in `frame`;
// false when it has no code or failed.
[[gnu::always_inline]] inline bool RunScriptOfCall(CRun& run, const RToken& node, RValue& target,
                                                   ArgumentFrame& frame, int32_t count) {
  int64_t index;
  CScript* script = ScriptOfCall(node, index);
  if (!script) return false;
  return RunScript(index, *script, run.self, run.other, target, frame, count);
}

}  // namespace

bool CallFunction(CRun& run, const RToken& node, RValue& target) {
  ArgumentFrame frame;
  RValue* args = frame.values;
  const int32_t count = node.count();
  // Slots not reached yet hold the zero value: clearing them changes nothing.
  frame.used = count;
  if (!EvaluateArguments(run, node, args, count)) return false;
  if (node.id < kScriptIdBase) {
    // The handler overwrites a fresh zero value.
    SetReal(target, 0);
    Table().entries[static_cast<size_t>(node.id)].handler(run.self, run.other, count, target, args);
    return true;
  }
  return RunScriptOfCall(run, node, target, frame, count);
}

template <int N>
bool CallBuiltinFixed(CRun& run, const RToken& node, RValue& target) {
  // A built-in of fixed arity reads exactly its N arguments and keeps none
  // of them beyond the call.
  RValue args[N > 0 ? N : 1];
  if (!EvaluateArguments(run, node, args, N)) return false;
  // The handler overwrites a fresh zero value.
  SetReal(target, 0);
  Table().entries[static_cast<size_t>(node.id)].handler(run.self, run.other, N, target, args);
  return true;
}

template <int N>
[[gnu::always_inline]] inline bool ScriptCall(CRun& run, const RToken& node, RValue& target) {
  ArgumentFrame frame;
  // Slots not reached yet hold the zero value: clearing them changes nothing.
  frame.used = N;
  if (!EvaluateArguments(run, node, frame.values, N)) return false;
  return RunScriptOfCall(run, node, target, frame, N);
}

template <int N>
bool CallScriptFixed(CRun& run, const RToken& node, RValue& target) {
  return ScriptCall<N>(run, node, target);
}

template <int N>
NumResult NumScriptFixed(CRun& run, const RToken& node, double& real, RValue& value) {
  if (TooDeep(run, node) || !ScriptCall<N>(run, node, value)) return NumResult::Error;
  return NumberOf(value, real);
}

NumFn ScriptCallNumber(int32_t count) {
  switch (count) {
    case 0: return NumScriptFixed<0>;
    case 1: return NumScriptFixed<1>;
    case 2: return NumScriptFixed<2>;
    case 3: return NumScriptFixed<3>;
    default: return NumScriptFixed<4>;
  }
}

template bool CallScriptFixed<0>(CRun&, const RToken&, RValue&);
template bool CallScriptFixed<1>(CRun&, const RToken&, RValue&);
template bool CallScriptFixed<2>(CRun&, const RToken&, RValue&);
template bool CallScriptFixed<3>(CRun&, const RToken&, RValue&);
template bool CallScriptFixed<4>(CRun&, const RToken&, RValue&);

template bool CallBuiltinFixed<0>(CRun&, const RToken&, RValue&);
template bool CallBuiltinFixed<1>(CRun&, const RToken&, RValue&);
template bool CallBuiltinFixed<2>(CRun&, const RToken&, RValue&);
template bool CallBuiltinFixed<3>(CRun&, const RToken&, RValue&);
template bool CallBuiltinFixed<4>(CRun&, const RToken&, RValue&);

int32_t FixedBuiltinArity(const RToken& node) {
  const int32_t n = node.count();
  return node.op == X_CALL_BUILTIN && n <= kMaxFixedArity && FunctionArgCount(node.id) == n ? n : -1;
}

bool CompileScripts() {
  for (int32_t i = 0; i < g_Scripts.Count(); ++i) {
    CScript* script = g_Scripts.Get(i);
    if (!script) continue;
    script->code = std::make_unique<CCode>(script->text, false);
    script->code->site = RCodeSite{RCodeSite::Script, i};
    if (!script->code->Compile()) {
      ShowError("COMPILATION ERROR in Script: " + g_Scripts.Name(i) + "\r" + ErrorMessage(), true);
      // A check of the game's code lists every error.
      if (!g_Error.checking) return false;
    }
  }
  return true;
}

namespace {

void F_ScriptExecute(CInstance* self, CInstance* other, int32_t argc, RValue& result, RValue* args) {
  int64_t index = argc > 0 ? args::Int64(args[0]) : -1;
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
  int64_t i = args::Int64(args[1]);
  int64_t j = indices == 2 ? args::Int64(args[2]) : 0;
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
