// What the interpreter's units share: the context of one run of a code
// tree, and the walk itself.
#pragma once

#include <cstdint>
#include <vector>

#include "code/Code_Main.h"
#include "code/Code_Ops.h"
#include "code/Code_Phase1.h"
#include "code/Variable_Class.h"
#include "code/Variable_Main.h"
#include "code/Variable_Value.h"
#include "run/Instance_Class.h"
#include "runner/Support_Number.h"
#include "runner/Support_Stack.h"

class CInstance;

// The statuses of statements.
constexpr int32_t ST_NORMAL = 0;
constexpr int32_t ST_ERROR = -1;
constexpr int32_t ST_EXIT = -2;
constexpr int32_t ST_BREAK = -3;
constexpr int32_t ST_CONTINUE = -4;

// The variables declared with `var` in one run: a slot for each name the
// code uses as a local, and a list for others reached through `local.`
// with an owner computed at run time. Frames are pooled, so that a run
// does not allocate for them.
struct CLocalFrame {
  static constexpr int32_t kUnassigned = -1;
  std::vector<RVariable> slots;  // id kUnassigned until the slot is assigned
  CVariableList extra;
  bool dirtyExtra = false;
};

// One run of a code tree.
struct CRun {
  CInstance* self = nullptr;
  CInstance* other = nullptr;
  const CCode* code = nullptr;
  CLocalFrame* locals = nullptr;  // made at the first assignment to a local
};

// The argument slots in force (Code_Function.cpp).
extern RValue* g_ArgumentSlots;

// A stored value as a number: plain reals by value, anything else copied.
[[gnu::always_inline]] inline NumResult LoadNumber(const RValue& v, double& real, RValue& value) {
  if (ReadPlainReal(v, real)) return NumResult::Real;
  value = v;
  return NumResult::Value;
}

// What a routine left in `value` as a number: a plain real goes to `real`.
[[gnu::always_inline]] inline NumResult NumberOf(const RValue& value, double& real) {
  return ReadPlainReal(value, real) ? NumResult::Real : NumResult::Value;
}

// The value a leaf holds (a constant, a set `var` slot, an argument slot),
// or null. PlainLeaf below walks the same cases itself: built on this
// routine, the operators' code came out about 1 % longer on calls.
[[gnu::always_inline]] inline const RValue* LeafValue(const CRun& run, const RToken& node) {
  switch (node.op) {
    case X_CONST: return &node.value;
    case X_VAR_LOCAL: {
      if (!run.locals) return nullptr;
      const RVariable& slot = run.locals->slots[static_cast<size_t>(node.slot)];
      return slot.id == CLocalFrame::kUnassigned ? nullptr : &slot.value;
    }
    case X_VAR_ARGUMENT: return &g_ArgumentSlots[node.slot];
    default: return nullptr;
  }
}

// A leaf that holds a plain real (a real constant, an assigned `var` slot
// or an argument slot holding a real without text): its number, read
// without side effects. False for anything else, which is then evaluated
// the full way.
[[gnu::always_inline]] inline bool PlainLeaf(const CRun& run, const RToken& node, double& real) {
  const RValue* v;
  switch (node.op) {
    case X_CONST:
      v = &node.value;
      break;
    case X_VAR_LOCAL: {
      if (!run.locals) return false;
      const RVariable& slot = run.locals->slots[static_cast<size_t>(node.slot)];
      if (slot.id == CLocalFrame::kUnassigned) return false;
      v = &slot.value;
      break;
    }
    case X_VAR_ARGUMENT:
      v = &g_ArgumentSlots[node.slot];
      break;
    default:
      return false;
  }
  return ReadPlainReal(*v, real);
}

// A built-in variable that is a real field of the instance: the field
// number in its slot.
[[gnu::always_inline]] inline bool IsFieldLeaf(const RToken& node) {
  return node.op == X_VAR_BUILTIN && node.slot >= 0;
}
[[gnu::always_inline]] inline double ReadFieldLeaf(const CRun& run, const RToken& node) {
  return (node.owner == OWNER_OTHER ? run.other : run.self)->*BuiltinField(node.slot);
}

// PlainLeaf, which also reads such fields: for the operators bound to
// operands that may be leaves.
[[gnu::always_inline]] inline bool PlainLeafOrField(const CRun& run, const RToken& node, double& real) {
  if (PlainLeaf(run, node, real)) return true;
  if (!IsFieldLeaf(node)) return false;
  real = ReadFieldLeaf(run, node);
  return true;
}

// Evaluates an expression node as a number (see RToken::num). The leaves
// that most operands are (constants, `var` slots, argument slots) are read
// on the spot; every other node goes through its routine.
[[gnu::always_inline]] inline NumResult EvaluateNumber(CRun& run, const RToken& node, double& real, RValue& value) {
  switch (node.op) {
    case X_CONST:
      return LoadNumber(node.value, real, value);
    case X_VAR_LOCAL:
      if (run.locals) {
        const RVariable& v = run.locals->slots[static_cast<size_t>(node.slot)];
        if (v.id != CLocalFrame::kUnassigned) return LoadNumber(v.value, real, value);
      }
      break;
    case X_VAR_ARGUMENT:
      return LoadNumber(g_ArgumentSlots[node.slot], real, value);
    default:
      break;
  }
  return node.num(run, node, real, value);
}
// Sets the routines of an expression node from its operation.
void BindExpression(RToken& node);
// Code nested or recursing deeper than the stack holds stops with an error.
bool RecordTooDeep(CRun& run, const RToken& node);
inline bool TooDeep(CRun& run, const RToken& node) { return stack_guard::Low() && RecordTooDeep(run, node); }

// Evaluates an expression node into `out`; false after an error was
// recorded.
inline bool Evaluate(CRun& run, const RToken& node, RValue& out) { return node.eval(run, node, out); }

// Evaluate through the node's number routine, which saves a frame where
// the value routine only wraps it.
[[gnu::always_inline]] inline bool EvaluateInto(CRun& run, const RToken& node, RValue& out) {
  double real = 0;
  switch (EvaluateNumber(run, node, real, out)) {
    case NumResult::Real:
      SetReal(out, real);
      return true;
    case NumResult::Value:
      return true;
    default:
      return false;
  }
}

// Runs a statement node; returns its status.
inline int32_t ExecuteStatement(CRun& run, const RToken& node, RValue& result) {
  return node.exec(run, node, result);
}

// The same for a statement that may be a loop's step on a `var` slot
// (S_STEP_LOCAL): when the slot holds a real, the step is done here as its
// routine would do it.
[[gnu::always_inline]] inline int32_t ExecuteStepOrStatement(CRun& run, const RToken& node, RValue& result) {
  if (node.op == S_STEP_LOCAL && run.locals && !stack_guard::Low()) {
    RVariable& v = run.locals->slots[static_cast<size_t>(node.children[0].slot)];
    if (v.id != CLocalFrame::kUnassigned && v.value.kind == VALUE_REAL) {
      const double c = node.children[1].value.real;
      v.value.real = node.id == TK_ADD_ASSIGN ? v.value.real + c : v.value.real - c;
      result = v.value;
      return ST_NORMAL;
    }
  }
  return node.exec(run, node, result);
}
// Sets the node's routines from its operation.
void BindNode(RToken& node);
// A condition evaluated into a real, with `message` recorded when it is a
// string; false after an error was recorded.
bool EvaluateCondition(CRun& run, const RToken& node, const char* message, double& out);
// The number of times a repeat loop runs, from its count node; false after
// an error was recorded.
bool RepeatCount(CRun& run, const RToken& count, int32_t& n);
// Completes an assignment to a simple `var` slot or user variable of self or
// other (S_ASSIGN_LOCAL, S_STEP_LOCAL, S_ASSIGN_SELF, S_ASSIGN_OTHER) whose
// source was evaluated (`r`, `real`, `value`); returns its status.
int32_t FinishAssignment(CRun& run, const RToken& node, RValue& result, NumResult r, double real, RValue& value);

// Variables (Code_Variable.cpp).
struct VarRef {
  int32_t owner = 0;
  int32_t id = 0;
  int64_t index = 0;
  int32_t slot = -1;  // `var` slot of the running code, when there is one
};
// Works out owner and combined index of a variable node, evaluating its
// owner and index children; false after an error was recorded.
bool ResolveVariable(CRun& run, const RToken& node, VarRef& ref);
// Reads and writes a target without recording anything: false when there
// is nothing to read, or when the write is refused.
bool ReadVariable(CRun& run, const VarRef& ref, RValue& out);
bool WriteVariable(CRun& run, const VarRef& ref, const RValue& value);
// A read that failed: the zero value when unset variables read as 0,
// otherwise "Unknown variable ..." recorded at the node.
bool ReadFailed(CRun& run, const RToken& node, int64_t index, RValue& out);
// Evaluates a variable node of any shape into `out`.
bool EvaluateVariable(CRun& run, const RToken& node, RValue& out);
// The local frame of the run, made when missing.
CLocalFrame& LocalsForWrite(CRun& run);
void ReleaseLocals(CRun& run);

// Calls (Code_Function.cpp).
using CallFn = bool (*)(CRun& run, const RToken& node, RValue& target);
bool CallFunction(CRun& run, const RToken& node, RValue& target);
// A call of a built-in function of fixed arity with N arguments: its
// arguments live on the native stack for the call instead of in a frame of
// the argument stack.
template <int N>
bool CallBuiltinFixed(CRun& run, const RToken& node, RValue& target);
// A call of a script with N arguments, its argument loop unrolled.
template <int N>
bool CallScriptFixed(CRun& run, const RToken& node, RValue& target);
// The number routine of a script call with `count` arguments up to
// kMaxFixedArity: the call and the test of its value in one routine.
NumFn ScriptCallNumber(int32_t count);
constexpr int32_t kMaxFixedArity = 4;
// N when a call node calls a built-in of fixed arity N up to kMaxFixedArity,
// -1 otherwise.
int32_t FixedBuiltinArity(const RToken& node);
// The fixed-arity call routines, by arity.
template <int N>
struct ScriptCallOf {
  static constexpr CallFn kCall = CallScriptFixed<N>;
};
template <int N>
struct BuiltinCallOf {
  static constexpr CallFn kCall = CallBuiltinFixed<N>;
};
// Binds `Bind<Fixed<n>::kCall>` for n up to kMaxFixedArity, CallFunction
// for any other n.
template <template <CallFn> class Bind, template <int> class Fixed>
void BindFixedCall(RToken& node, int32_t n) {
  switch (n) {
    case 0: return Bind<Fixed<0>::kCall>::To(node);
    case 1: return Bind<Fixed<1>::kCall>::To(node);
    case 2: return Bind<Fixed<2>::kCall>::To(node);
    case 3: return Bind<Fixed<3>::kCall>::To(node);
    case 4: return Bind<Fixed<4>::kCall>::To(node);
    default: return Bind<CallFunction>::To(node);
  }
}
// Binds `Bind<Call>` for the call routine of a call node.
template <template <CallFn> class Bind>
void BindCallRoutine(RToken& node) {
  if (node.op == X_CALL_SCRIPT)
    BindFixedCall<Bind, ScriptCallOf>(node, node.count() <= kMaxFixedArity ? node.count() : -1);
  else
    BindFixedCall<Bind, BuiltinCallOf>(node, FixedBuiltinArity(node));
}

// Runs a compiled program that is known to need no checks (compiled, self
// and other present); the run's `var` list is released afterwards.
inline bool RunProgram(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
  CRun run;
  run.self = self;
  run.other = other;
  run.code = &code;
  // Exit, break and continue at the top level end the code normally.
  bool ok = ExecuteStatement(run, code.root, result) != ST_ERROR;
  if (run.locals) ReleaseLocals(run);
  return ok;
}

// The combined index of a variable node's index children (0 without
// them); false after an error was recorded.
bool ElementIndexFull(CRun& run, const RToken& node, int64_t& index);
[[gnu::always_inline]] inline bool ElementIndex(CRun& run, const RToken& node, int64_t& index) {
  // Indices that are plain real leaves within range: nothing to report.
  const size_t count = node.children.size();
  double first, second;
  if (count >= 2 && PlainLeaf(run, node.children[1], first)) {
    const int64_t i = RoundToInt(first);
    if (i >= 0 && i < kArrayDimension) {
      if (count == 2) {
        index = i;
        return true;
      }
      if (PlainLeaf(run, node.children[2], second)) {
        const int64_t j = RoundToInt(second);
        if (j >= 0 && j < kArrayDimension) {
          index = i * kArrayDimension + j;
          return true;
        }
      }
    }
  }
  return ElementIndexFull(run, node, index);
}

// A variable whose owner is fixed at compile time, for its plain value or
// its arrays: a `var` slot (OWNER_LOCAL) or a user variable of self
// (OWNER_SELF) or of other (OWNER_OTHER). Nothing when it holds no value.
template <int32_t Owner>
const RVariable* FixedVariable(const CRun& run, const RToken& node) {
  if constexpr (Owner == OWNER_LOCAL) {
    if (!run.locals) return nullptr;
    const RVariable& v = run.locals->slots[static_cast<size_t>(node.slot)];
    return v.id != CLocalFrame::kUnassigned ? &v : nullptr;
  } else {
    return (Owner == OWNER_OTHER ? run.other : run.self)->variables.Find(node.id);
  }
}

// The same variable for a write, made when missing.
template <int32_t Owner>
RVariable& FixedVariableForWrite(CRun& run, const RToken& node) {
  if constexpr (Owner == OWNER_LOCAL) {
    RVariable& v = LocalsForWrite(run).slots[static_cast<size_t>(node.slot)];
    v.id = node.id;
    return v;
  } else {
    return (Owner == OWNER_OTHER ? run.other : run.self)->variables.FindOrCreate(node.id);
  }
}
