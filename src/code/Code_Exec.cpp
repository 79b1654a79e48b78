// The interpreter: expressions and statements of a code tree, walked
// directly. Each node's operation was worked out when the code compiled, so
// the frequent shapes (a variable of self, a `var` slot, a sum of reals)
// take their short path here without looking further.
#include "code/Code_Exec.h"

#include <algorithm>

#include "code/Code_Compact.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Interp.h"
#include "code/Code_Operator.h"
#include "code/Code_Ops.h"
#include "code/Code_Phase1.h"
#include "code/Variable_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"
#include "runner/Support_Stack.h"

namespace {

int32_t Assign(CRun& run, const RToken& node, RValue& result) {
  const RToken& target = node.children[0];
  VarRef ref;
  if (!ResolveVariable(run, target, ref)) return ST_ERROR;
  RValue value;
  if (!Evaluate(run, node.children[1], value)) return ST_ERROR;
  if (node.id == TK_ASSIGN) {
    result = std::move(value);
  } else {
    if (!ReadVariable(run, ref, result)) {
      if (UninitializedIsZero()) return ST_NORMAL;
      std::string message = "Unknown variable " + VariableName(ref.id);
      if (ref.index != 0) message += " or array index out of bounds";
      RecordError(*run.code, node.pos, message);
      return ST_ERROR;
    }
    const int32_t op = CompoundOperator(node.id);
    if (op == TK_PLUS && result.kind == VALUE_REAL && value.kind == VALUE_REAL) {
      result.real += value.real;
    } else if (!ApplyBinary(*run.code, node.children[1].pos, op, value, result)) {
      return ST_ERROR;
    }
  }
  if (!WriteVariable(run, ref, result)) {
    RecordError(*run.code, node.pos, "Cannot assign to the variable");
    return ST_ERROR;
  }
  return ST_NORMAL;
}

// The stored value of a simple `var` slot or user variable of self or other;
// nothing when it holds none.
template <int32_t Owner>
RValue* Stored(CRun& run, const RToken& target) {
  const RVariable* v = FixedVariable<Owner>(run, target);
  return v ? const_cast<RValue*>(&v->value) : nullptr;
}

// The same variable's storage for a write, made if needed.
template <int32_t Owner>
RValue& Place(CRun& run, const RToken& target) {
  return FixedVariableForWrite<Owner>(run, target).value;
}

// `place` += `value` for two strings: the text grows in place when the
// variable holds the only reference to it. The run's result, which may
// hold another reference from the statement before, is let go first; it
// takes the new value in any case.
void AppendString(RValue& place, const RValue& value, RValue& result) {
  result = RValue();
  place.str.Append(value.str.View());
  result = place;
}

// Assignment to a simple `var` slot or user variable of self or other: the
// same steps as the general assignment, on the variable's storage directly,
// once the value is evaluated (`r`, `real`, `value`).
template <int32_t Owner>
[[gnu::noinline]] int32_t AssignSimpleWith(CRun& run, const RToken& node, RValue& result, NumResult r, double real,
                                           RValue& value) {
  const RToken& target = node.children[0];
  if (node.id == TK_ASSIGN) {
    RValue& place = Place<Owner>(run, target);
    if (r == NumResult::Real) {
      SetReal(place, real);
      SetReal(result, real);
    } else {
      place = value;
      result = std::move(value);
    }
    return ST_NORMAL;
  }
  const int32_t op = CompoundOperator(node.id);
  RValue* current = Stored<Owner>(run, target);
  // A real and a real: the operator's real case on the variable itself,
  // which keeps the variable's text as the left operand's.
  double combined;
  if (current && r == NumResult::Real && current->kind == VALUE_REAL && RealBinary(op, current->real, real, combined)) {
    current->real = combined;
    result = *current;
    return ST_NORMAL;
  }
  if (r == NumResult::Real) SetReal(value, real);
  if (!current) {
    // Nothing to read: an error, or with unset variables reading 0 the zero
    // value; a `var` list that does not exist yet has nothing to read.
    if (!UninitializedIsZero()) {
      RecordError(*run.code, node.pos, "Unknown variable " + VariableName(target.id));
      return ST_ERROR;
    }
    if (Owner == OWNER_LOCAL && !run.locals) return ST_NORMAL;
    result = RValue();
    if (!ApplyBinary(*run.code, node.children[1].pos, op, value, result)) return ST_ERROR;
    Place<Owner>(run, target) = result;
    return ST_NORMAL;
  }
  if (op == TK_PLUS && current->kind == VALUE_STRING && value.kind == VALUE_STRING) {
    AppendString(*current, value, result);
    return ST_NORMAL;
  }
  result = *current;
  if (op == TK_PLUS && result.kind == VALUE_REAL && value.kind == VALUE_REAL)
    result.real += value.real;
  else if (!ApplyBinary(*run.code, node.children[1].pos, op, value, result))
    return ST_ERROR;
  *current = result;
  return ST_NORMAL;
}

// Assignment to a simple `var` slot or user variable of self or other with
// the operator (`Op`, 0 for "=") known in advance: a plain real on the right
// and, for a compound operator, a real in the variable take the short way.
template <int32_t Owner, int32_t Op>
int32_t ExecAssignSimple(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  const RToken& source = node.children[1];
  double real = 0;
  RValue value;
  const NumResult r = PlainLeaf(run, source, real) ? NumResult::Real : source.num(run, source, real, value);
  if (r == NumResult::Real) {
    if constexpr (Op == 0) {
      SetReal(Place<Owner>(run, node.children[0]), real);
      SetReal(result, real);
      return ST_NORMAL;
    } else {
      RValue* current = Stored<Owner>(run, node.children[0]);
      double combined;
      if (current && current->kind == VALUE_REAL && RealBinary(Op, current->real, real, combined)) {
        current->real = combined;
        result = *current;
        return ST_NORMAL;
      }
    }
  }
  if (r == NumResult::Error) return ST_ERROR;
  return AssignSimpleWith<Owner>(run, node, result, r, real, value);
}

template <int32_t Owner>
ExecFn AssignSimpleFor(int32_t assignment) {
  switch (assignment) {
    case TK_ASSIGN: return ExecAssignSimple<Owner, 0>;
    case TK_ADD_ASSIGN: return ExecAssignSimple<Owner, TK_PLUS>;
    case TK_SUB_ASSIGN: return ExecAssignSimple<Owner, TK_MINUS>;
    case TK_MUL_ASSIGN: return ExecAssignSimple<Owner, TK_TIMES>;
    case TK_DIV_ASSIGN: return ExecAssignSimple<Owner, TK_SLASH>;
    case TK_OR_ASSIGN: return ExecAssignSimple<Owner, TK_BIT_OR>;
    case TK_AND_ASSIGN: return ExecAssignSimple<Owner, TK_BIT_AND>;
    default: return ExecAssignSimple<Owner, TK_BIT_XOR>;
  }
}

// v = v + e with e a plain read: like the general assignment, but a string
// grows in place.
template <int32_t Owner>
int32_t ExecAppend(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  const RToken& target = node.children[0];
  RValue* current = Stored<Owner>(run, target);
  // An unset variable takes the general path, with its messages.
  if (!current) return Assign(run, node, result);
  const RToken& sum = node.children[1];
  RValue right;
  if (!Evaluate(run, sum.children[1], right)) return ST_ERROR;
  if (current->kind == VALUE_STRING && right.kind == VALUE_STRING) {
    AppendString(*current, right, result);
    return ST_NORMAL;
  }
  RValue left = *current;
  if (left.kind == VALUE_REAL && right.kind == VALUE_REAL)
    left.real += right.real;
  else if (!ApplyBinary(*run.code, sum.children[1].pos, TK_PLUS, right, left))
    return ST_ERROR;
  *current = left;
  result = std::move(left);
  return ST_NORMAL;
}

// Assignment to an element of an array of a `var` slot or of a user
// variable of self: the general steps, without the owner to evaluate.
template <int32_t Owner>
int32_t ExecAssignElement(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  const RToken& target = node.children[0];
  int64_t index;
  if (!ElementIndex(run, target, index)) return ST_ERROR;
  double real = 0;
  RValue value;
  const NumResult r = EvaluateNumber(run, node.children[1], real, value);
  if (r == NumResult::Error) return ST_ERROR;
  if (node.id == TK_ASSIGN && r == NumResult::Real) {
    SetReal(CVariableList::ElementForWrite(FixedVariableForWrite<Owner>(run, target), index), real);
    SetReal(result, real);
    return ST_NORMAL;
  }
  if (r == NumResult::Real) SetReal(value, real);
  if (node.id == TK_ASSIGN) {
    result = std::move(value);
  } else {
    const RVariable* owner = FixedVariable<Owner>(run, target);
    const RValue* current = owner ? CVariableList::Element(*owner, index) : nullptr;
    if (current) {
      result = *current;
    } else {
      if (!UninitializedIsZero()) {
        std::string message = "Unknown variable " + VariableName(target.id);
        if (index != 0) message += " or array index out of bounds";
        RecordError(*run.code, node.pos, message);
        return ST_ERROR;
      }
      if (Owner == OWNER_LOCAL && !run.locals) return ST_NORMAL;
      result = RValue();
    }
    if (!ApplyBinary(*run.code, node.children[1].pos, CompoundOperator(node.id), value, result)) return ST_ERROR;
  }
  CVariableList::ElementForWrite(FixedVariableForWrite<Owner>(run, target), index) = result;
  return ST_NORMAL;
}

// A condition evaluated into a real; `message` when it is a string.
[[gnu::always_inline]] inline bool Condition(CRun& run, const RToken& node, const char* message, double& out) {
  // The usual loop condition, a plain real leaf compared with a constant,
  // is answered on the spot.
  double a;
  switch (node.op) {
    case X_LESS_RC:
      if (PlainLeaf(run, node.children[0], a)) return out = (a - node.value.real) < 0 ? 1 : 0, true;
      break;
    case X_LESS_EQUAL_RC:
      if (PlainLeaf(run, node.children[0], a)) return out = (a - node.value.real) <= 0 ? 1 : 0, true;
      break;
    case X_GREATER_RC:
      if (PlainLeaf(run, node.children[0], a)) return out = (a - node.value.real) > 0 ? 1 : 0, true;
      break;
    case X_GREATER_EQUAL_RC:
      if (PlainLeaf(run, node.children[0], a)) return out = (a - node.value.real) >= 0 ? 1 : 0, true;
      break;
    default:
      break;
  }
  RValue v;
  switch (EvaluateNumber(run, node, out, v)) {
    case NumResult::Real:
      return true;
    case NumResult::Error:
      return false;
    case NumResult::Value:
      break;
  }
  if (v.kind != VALUE_REAL) {
    RecordError(*run.code, node.pos, message);
    return false;
  }
  out = v.real;
  return true;
}

// Runs a loop body; true to go on. `status` receives what the loop passes
// on when it ends.
bool LoopBody(int32_t bodyStatus, int32_t& status) {
  if (bodyStatus == ST_NORMAL || bodyStatus == ST_CONTINUE) return true;
  status = bodyStatus == ST_BREAK ? ST_NORMAL : bodyStatus;
  return false;
}

// Runs the body of a with statement for one instance: self becomes it and
// other the self of the with statement, both restored afterwards.
int32_t WithBody(CRun& run, const RToken& body, CInstance* instance, RValue& result) {
  CInstance* self = run.self;
  CInstance* other = run.other;
  run.other = self;
  run.self = instance;
  int32_t status = ExecuteStatement(run, body, result);
  run.self = self;
  run.other = other;
  return status;
}

int32_t WithEach(CRun& run, const RToken& body, const std::vector<CInstance*>& list, RValue& result) {
  // Instances the body creates are appended after these and not visited.
  const size_t n = list.size();
  int32_t status = ST_NORMAL;
  for (size_t i = 0; i < n && i < list.size(); ++i) {
    CInstance* instance = list[i];
    if (instance->marked_deleted) continue;
    status = WithBody(run, body, instance, result);
    if (status == ST_NORMAL || status == ST_CONTINUE) continue;
    if (status == ST_BREAK) return ST_NORMAL;
    return status;
  }
  return status;
}

int32_t With(CRun& run, const RToken& node, RValue& result) {
  RValue target;
  if (!Evaluate(run, node.children[0], target)) return ST_ERROR;
  if (target.kind != VALUE_REAL) {
    RecordError(*run.code, node.children[0].pos, "Object id expected");
    return ST_ERROR;
  }
  const int32_t n = RoundToInt32(target.real);
  const RToken& body = node.children[1];
  int32_t status = ST_NORMAL;
  switch (n) {
    case OWNER_LOCAL:
      RecordError(*run.code, node.pos, "Cannot use local in with statement.");
      return ST_ERROR;
    case OWNER_GLOBAL:
      RecordError(*run.code, node.pos, "Cannot use global in with statement.");
      return ST_ERROR;
    case OWNER_NOONE:
      return ST_NORMAL;
    case OWNER_SELF:
    case OWNER_NONE_GIVEN:
      status = WithBody(run, body, run.self, result);
      break;
    case OWNER_OTHER:
      status = WithBody(run, body, run.other, result);
      break;
    case OWNER_ALL:
      status = WithEach(run, body, g_Room->active, result);
      break;
    default:
      if (n > 99999) {
        CInstance* instance = g_Room->FindById(n);
        if (instance && !instance->marked_deleted) status = WithBody(run, body, instance, result);
      } else {
        status = WithEach(run, body, g_Room->OfObject(n), result);
      }
      break;
  }
  return status == ST_CONTINUE ? ST_NORMAL : status;
}

int32_t Switch(CRun& run, const RToken& node, RValue& result) {
  RValue value;
  if (!Evaluate(run, node.children[0], value)) return ST_ERROR;
  const size_t count = node.children.size();
  size_t selected = count;
  for (size_t i = 1; i < count && selected == count; ++i) {
    const RToken& label = node.children[i];
    if (label.kind == NK_DEFAULT) {
      selected = i;
    } else if (label.kind == NK_CASE) {
      RValue caseValue;
      if (!Evaluate(run, label.children[0], caseValue)) return ST_ERROR;
      // A string matches the text of any case value; reals match reals.
      bool match = value.kind == VALUE_STRING
                       ? caseValue.str.View() == value.str.View()
                       : caseValue.kind == VALUE_REAL && (value.real - caseValue.real) == 0;
      if (match) selected = i;
    }
  }
  for (size_t i = selected + 1; i < count; ++i) {
    const RToken& statement = node.children[i];
    if (statement.kind == NK_CASE || statement.kind == NK_DEFAULT) continue;
    int32_t status = ExecuteStatement(run, statement, result);
    if (status == ST_BREAK) return ST_NORMAL;
    if (status != ST_NORMAL) return status;
  }
  return ST_NORMAL;
}

}  // namespace

namespace {

// A block; `Steps` when a loop step is among its statements.
template <bool Steps>
int32_t ExecBlock(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  for (const RToken& statement : node.children) {
    int32_t status = Steps ? ExecuteStepOrStatement(run, statement, result) : ExecuteStatement(run, statement, result);
    if (status != ST_NORMAL) return status;
  }
  return ST_NORMAL;
}

// A block of one statement: the statement, which checks the stack itself
// where it needs to.
int32_t ExecSingle(CRun& run, const RToken& node, RValue& result) {
  const RToken& statement = node.children[0];
  return statement.exec(run, statement, result);
}

int32_t ExecAssign(CRun& run, const RToken& node, RValue& result) {
  return TooDeep(run, node) ? ST_ERROR : Assign(run, node, result);
}

template <CallFn Call>
int32_t ExecCall(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  return Call(run, node, result) ? ST_NORMAL : ST_ERROR;
}

template <CallFn Call>
struct BindCallStatement {
  static void To(RToken& node) { node.exec = ExecCall<Call>; }
};

int32_t ExecIf(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  double condition;
  if (!Condition(run, node.children[0], "Expression expected", condition)) return ST_ERROR;
  if (condition > 0.5) return ExecuteStatement(run, node.children[1], result);
  if (node.children.size() > 2) return ExecuteStatement(run, node.children[2], result);
  return ST_NORMAL;
}

int32_t ExecWhile(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  int32_t status = ST_NORMAL;
  for (;;) {
    double condition;
    if (!Condition(run, node.children[0], "Boolean expression expected", condition)) return ST_ERROR;
    if (condition < 0.5) return ST_NORMAL;
    if (!LoopBody(ExecuteStatement(run, node.children[1], result), status)) return status;
  }
}

int32_t ExecDo(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  int32_t status = ST_NORMAL;
  for (;;) {
    if (!LoopBody(ExecuteStatement(run, node.children[0], result), status)) return status;
    double condition;
    if (!Condition(run, node.children[1], "Boolean expression expected", condition)) return ST_ERROR;
    if (condition >= 0.5) return ST_NORMAL;
  }
}

int32_t ExecFor(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  RValue scratch;
  int32_t status = ExecuteStatement(run, node.children[0], scratch);
  while (status == ST_NORMAL) {
    double condition;
    if (!Condition(run, node.children[1], "Expression expected", condition)) return ST_ERROR;
    if (condition < 0.5) return ST_NORMAL;
    int32_t body = ExecuteStatement(run, node.children[3], result);
    if (body == ST_BREAK) return ST_NORMAL;
    if (body != ST_NORMAL && body != ST_CONTINUE) return body;
    status = ExecuteStepOrStatement(run, node.children[2], scratch);
  }
  return status;
}

int32_t ExecRepeat(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  int32_t n;
  if (!RepeatCount(run, node.children[0], n)) return ST_ERROR;
  int32_t status = ST_NORMAL;
  for (int32_t i = 0; i < n; ++i)
    if (!LoopBody(ExecuteStatement(run, node.children[1], result), status)) return status;
  return ST_NORMAL;
}

int32_t ExecExit(CRun&, const RToken&, RValue&) { return ST_EXIT; }
int32_t ExecBreak(CRun&, const RToken&, RValue&) { return ST_BREAK; }
int32_t ExecContinue(CRun&, const RToken&, RValue&) { return ST_CONTINUE; }
int32_t ExecNothing(CRun&, const RToken&, RValue&) { return ST_NORMAL; }

[[gnu::always_inline]] inline int32_t Return(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  return EvaluateInto(run, node.children[0], result) ? ST_EXIT : ST_ERROR;
}

int32_t ExecReturn(CRun& run, const RToken& node, RValue& result) { return Return(run, node, result); }

// `if (...) return ...;` without else, the return made here.
int32_t ExecIfReturn(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  double condition;
  if (!Condition(run, node.children[0], "Expression expected", condition)) return ST_ERROR;
  if (condition > 0.5) return Return(run, node.children[1], result);
  return ST_NORMAL;
}

int32_t ExecWith(CRun& run, const RToken& node, RValue& result) {
  return TooDeep(run, node) ? ST_ERROR : With(run, node, result);
}

int32_t ExecSwitch(CRun& run, const RToken& node, RValue& result) {
  return TooDeep(run, node) ? ST_ERROR : Switch(run, node, result);
}

int32_t ExecCase(CRun& run, const RToken& node, RValue&) {
  RecordError(*run.code, node.pos, "Case statement only allowed inside switch statement.");
  return ST_ERROR;
}

int32_t ExecDefault(CRun& run, const RToken& node, RValue&) {
  RecordError(*run.code, node.pos, "Default statement only allowed inside switch statement.");
  return ST_ERROR;
}

int32_t ExecEmpty(CRun& run, const RToken& node, RValue&) {
  RecordError(*run.code, node.pos, "Statement expected.");
  return ST_ERROR;
}

}  // namespace

bool EvaluateCondition(CRun& run, const RToken& node, const char* message, double& out) {
  return Condition(run, node, message, out);
}

bool RepeatCount(CRun& run, const RToken& count, int32_t& n) {
  RValue value;
  if (!Evaluate(run, count, value)) return false;
  if (value.kind != VALUE_REAL) {
    RecordError(*run.code, count.pos, "Repeat count must be a number");
    return false;
  }
  n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(RoundToInt(value.real))));
  return true;
}

int32_t FinishAssignment(CRun& run, const RToken& node, RValue& result, NumResult r, double real, RValue& value) {
  switch (node.op) {
    case S_ASSIGN_SELF: return AssignSimpleWith<OWNER_SELF>(run, node, result, r, real, value);
    case S_ASSIGN_OTHER: return AssignSimpleWith<OWNER_OTHER>(run, node, result, r, real, value);
    default: return AssignSimpleWith<OWNER_LOCAL>(run, node, result, r, real, value);
  }
}

namespace {

// A loop runs its compact form when it has one, else the tree routine.
template <ExecFn Tree>
int32_t ExecCompact(CRun& run, const RToken& node, RValue& result) {
  CCompact* program = node.compact.tried ? node.compact.program : CompactForm(node);
  if (!program) return Tree(run, node, result);
  if (TooDeep(run, node)) return ST_ERROR;
  return RunCompact(run, *program, result);
}

}  // namespace

void BindNode(RToken& node) {
  BindExpression(node);
  switch (node.op) {
    case X_CALL_BUILTIN:
    case X_CALL_SCRIPT: BindCallRoutine<BindCallStatement>(node); break;
    case S_BLOCK:
      if (node.children.size() == 1) {
        node.exec = ExecSingle;
        break;
      }
      node.exec = std::any_of(node.children.begin(), node.children.end(),
                              [](const RToken& statement) { return statement.op == S_STEP_LOCAL; })
                      ? ExecBlock<true>
                      : ExecBlock<false>;
      break;
    case S_ASSIGN: node.exec = ExecAssign; break;
    case S_ASSIGN_LOCAL:
    case S_STEP_LOCAL: node.exec = AssignSimpleFor<OWNER_LOCAL>(node.id); break;
    case S_ASSIGN_SELF: node.exec = AssignSimpleFor<OWNER_SELF>(node.id); break;
    case S_ASSIGN_OTHER: node.exec = AssignSimpleFor<OWNER_OTHER>(node.id); break;
    case S_APPEND_LOCAL: node.exec = ExecAppend<OWNER_LOCAL>; break;
    case S_APPEND_SELF: node.exec = ExecAppend<OWNER_SELF>; break;
    case S_ASSIGN_ELEM_LOCAL: node.exec = ExecAssignElement<OWNER_LOCAL>; break;
    case S_ASSIGN_ELEM_SELF: node.exec = ExecAssignElement<OWNER_SELF>; break;
    case S_IF:
      node.exec = node.children.size() == 2 && node.children[1].op == S_RETURN ? ExecIfReturn : ExecIf;
      break;
    case S_WHILE: node.exec = ExecCompact<ExecWhile>; break;
    case S_DO: node.exec = ExecCompact<ExecDo>; break;
    case S_FOR: node.exec = ExecCompact<ExecFor>; break;
    case S_REPEAT: node.exec = ExecCompact<ExecRepeat>; break;
    case S_EXIT: node.exec = ExecExit; break;
    case S_BREAK: node.exec = ExecBreak; break;
    case S_CONTINUE: node.exec = ExecContinue; break;
    case S_WITH: node.exec = ExecWith; break;
    case S_RETURN: node.exec = ExecReturn; break;
    case S_SWITCH: node.exec = ExecSwitch; break;
    case S_CASE: node.exec = ExecCase; break;
    case S_DEFAULT: node.exec = ExecDefault; break;
    case S_VAR:
    case S_EMPTY_PROGRAM: node.exec = ExecNothing; break;
    default: node.exec = ExecEmpty; break;
  }
}

bool Execute(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
  ClearErrorFlag();
  if (!code.compiled) {
    RecordError(code, 0, "Internal Error: Executing non-compiled code.");
    return false;
  }
  if (code.codeKind == CODE_CONSTANT) {
    result = code.constValue;
    return true;
  }
  if (!self || !other) {
    RecordError(code, 0, "Internal Error: Executing code for nil instance.");
    return false;
  }
  stack_guard::Init();
  if (code.codeKind != CODE_EXPRESSION) return RunProgram(self, other, code, result);
  CRun run;
  run.self = self;
  run.other = other;
  run.code = &code;
  return Evaluate(run, code.root, result);
}

bool ExecuteAndReport(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
  if (Execute(self, other, code, result)) return true;
  ShowRuntimeError(ErrorMessage(), false);
  ClearErrorFlag();
  return false;
}

bool ExecuteOrError(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
  if (Execute(self, other, code, result)) return true;
  result = RValue(RString("ERROR"));
  return false;
}
