// The interpreter: expressions and statements of a code tree, walked
// directly. Each node's operation was worked out when the code compiled, so
// the frequent shapes (a variable of self, a `var` slot, a sum of reals)
// take their short path here without looking further.
#include "code/Code_Exec.h"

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

// Code nested or recursing deeper than the stack holds stops with an error.
bool TooDeep(CRun& run, const RToken& node) {
  if (!stack_guard::Low()) return false;
  RecordError(*run.code, node.pos, "Recursion too deep.");
  return true;
}

// The binary operators whose operands are both reals most of the time get
// their real case here; everything else goes through the operator routine.
template <class RealOp>
bool Binary(CRun& run, const RToken& node, RValue& out, RealOp realOp) {
  if (!Evaluate(run, node.children[0], out)) return false;
  RValue right;
  if (!Evaluate(run, node.children[1], right)) return false;
  if (out.kind == VALUE_REAL && right.kind == VALUE_REAL) {
    realOp(out, right.real);
    return true;
  }
  return ApplyBinary(*run.code, node.children[1].pos, node.id, right, out);
}

// A comparison of two reals through their difference; the result keeps the
// left operand's text.
template <class Test>
bool Compare(CRun& run, const RToken& node, RValue& out, Test test) {
  return Binary(run, node, out, [test](RValue& l, double r) { l.real = test(l.real - r) ? 1.0 : 0.0; });
}

}  // namespace

bool Evaluate(CRun& run, const RToken& node, RValue& out) {
  switch (node.op) {
    case X_CONST:
      out = node.value;
      return true;
    case X_VAR_SELF:
      if (const RVariable* v = run.self->variables.Find(node.id)) {
        out = v->value;
        return true;
      }
      return ReadFailed(run, node, 0, out);
    case X_VAR_LOCAL:
      if (run.locals) {
        const RVariable& v = run.locals->slots[static_cast<size_t>(node.slot)];
        if (v.id != CLocalFrame::kUnassigned) {
          out = v.value;
          return true;
        }
      }
      return ReadFailed(run, node, 0, out);
    case X_VAR_ARGUMENT:
      out = g_Arguments[node.slot];
      return true;
    case X_VAR_GLOBAL:
      if (const RVariable* v = g_GlobalVariables.Find(node.id)) {
        out = v->value;
        return true;
      }
      return ReadFailed(run, node, 0, out);
    case X_VAR_OTHER:
      if (const RVariable* v = run.other->variables.Find(node.id)) {
        out = v->value;
        return true;
      }
      return ReadFailed(run, node, 0, out);
    case X_VAR_BUILTIN: {
      const RBuiltinVariable* v = BuiltinVariable(node.id);
      if (!v || !v->get) return ReadFailed(run, node, 0, out);
      v->get(node.owner == OWNER_OTHER ? run.other : run.self, 0, out);
      return true;
    }
    case X_VAR:
      return EvaluateVariable(run, node, out);
    case X_CALL_BUILTIN:
    case X_CALL_SCRIPT:
      if (TooDeep(run, node)) return false;
      return CallFunction(run, node, out);
    case X_NOT:
    case X_NEG:
    case X_UNARY: {
      if (TooDeep(run, node)) return false;
      const RToken& operand = node.children[0];
      if (!Evaluate(run, operand, out)) return false;
      if (out.kind == VALUE_REAL) {
        if (node.op == X_NEG) {
          out.real = -out.real;
          return true;
        }
        if (node.op == X_NOT) {
          out.real = out.real < 0.5 ? 1.0 : 0.0;
          return true;
        }
      }
      return ApplyUnary(*run.code, operand.pos, node.id, out);
    }
    case X_ADD:
      if (TooDeep(run, node)) return false;
      return Binary(run, node, out, [](RValue& l, double r) { l.real += r; });
    case X_SUB:
      if (TooDeep(run, node)) return false;
      return Binary(run, node, out, [](RValue& l, double r) { l.real -= r; });
    case X_MUL:
      if (TooDeep(run, node)) return false;
      return Binary(run, node, out, [](RValue& l, double r) { l.real *= r; });
    case X_LESS:
      if (TooDeep(run, node)) return false;
      return Compare(run, node, out, [](double d) { return d < 0; });
    case X_LESS_EQUAL:
      if (TooDeep(run, node)) return false;
      return Compare(run, node, out, [](double d) { return d <= 0; });
    case X_GREATER:
      if (TooDeep(run, node)) return false;
      return Compare(run, node, out, [](double d) { return d > 0; });
    case X_GREATER_EQUAL:
      if (TooDeep(run, node)) return false;
      return Compare(run, node, out, [](double d) { return d >= 0; });
    case X_EQUAL:
      if (TooDeep(run, node)) return false;
      return Compare(run, node, out, [](double d) { return d == 0; });
    case X_NOT_EQUAL:
      if (TooDeep(run, node)) return false;
      return Compare(run, node, out, [](double d) { return !(d == 0); });
    case X_DIV_REAL:
    case X_BINARY: {
      if (TooDeep(run, node)) return false;
      if (!Evaluate(run, node.children[0], out)) return false;
      RValue right;
      if (!Evaluate(run, node.children[1], right)) return false;
      return ApplyBinary(*run.code, node.children[1].pos, node.id, right, out);
    }
    default:
      // Statement nodes never stand where a value is expected.
      RecordError(*run.code, node.pos, "Unexpected symbol in expression.");
      return false;
  }
}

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
    int32_t op = TK_PLUS;
    switch (node.id) {
      case TK_ADD_ASSIGN: op = TK_PLUS; break;
      case TK_SUB_ASSIGN: op = TK_MINUS; break;
      case TK_MUL_ASSIGN: op = TK_TIMES; break;
      case TK_DIV_ASSIGN: op = TK_SLASH; break;
      case TK_OR_ASSIGN: op = TK_BIT_OR; break;
      case TK_AND_ASSIGN: op = TK_BIT_AND; break;
      case TK_XOR_ASSIGN: op = TK_BIT_XOR; break;
      default: break;
    }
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

// A condition evaluated into a real; `message` when it is a string.
bool Condition(CRun& run, const RToken& node, const char* message, double& out) {
  RValue v;
  if (!Evaluate(run, node, v)) return false;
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
      status = WithEach(run, body, g_Room.active, result);
      break;
    default:
      if (n > 99999) {
        CInstance* instance = g_Room.FindById(n);
        if (instance && !instance->marked_deleted) status = WithBody(run, body, instance, result);
      } else {
        status = WithEach(run, body, g_Room.OfObject(n), result);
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

int32_t ExecuteStatement(CRun& run, const RToken& node, RValue& result) {
  if (TooDeep(run, node)) return ST_ERROR;
  switch (node.op) {
    case S_BLOCK:
      for (const RToken& statement : node.children) {
        int32_t status = ExecuteStatement(run, statement, result);
        if (status != ST_NORMAL) return status;
      }
      return ST_NORMAL;
    case S_ASSIGN:
      return Assign(run, node, result);
    case X_CALL_BUILTIN:
    case X_CALL_SCRIPT:
      return CallFunction(run, node, result) ? ST_NORMAL : ST_ERROR;
    case S_IF: {
      double condition;
      if (!Condition(run, node.children[0], "Expression expected", condition)) return ST_ERROR;
      if (condition > 0.5) return ExecuteStatement(run, node.children[1], result);
      if (node.children.size() > 2) return ExecuteStatement(run, node.children[2], result);
      return ST_NORMAL;
    }
    case S_WHILE: {
      int32_t status = ST_NORMAL;
      for (;;) {
        double condition;
        if (!Condition(run, node.children[0], "Boolean expression expected", condition)) return ST_ERROR;
        if (condition < 0.5) return ST_NORMAL;
        if (!LoopBody(ExecuteStatement(run, node.children[1], result), status)) return status;
      }
    }
    case S_DO: {
      int32_t status = ST_NORMAL;
      for (;;) {
        if (!LoopBody(ExecuteStatement(run, node.children[0], result), status)) return status;
        double condition;
        if (!Condition(run, node.children[1], "Boolean expression expected", condition)) return ST_ERROR;
        if (condition >= 0.5) return ST_NORMAL;
      }
    }
    case S_FOR: {
      RValue scratch;
      int32_t status = ExecuteStatement(run, node.children[0], scratch);
      while (status == ST_NORMAL) {
        double condition;
        if (!Condition(run, node.children[1], "Expression expected", condition)) return ST_ERROR;
        if (condition < 0.5) return ST_NORMAL;
        int32_t body = ExecuteStatement(run, node.children[3], result);
        if (body == ST_BREAK) return ST_NORMAL;
        if (body != ST_NORMAL && body != ST_CONTINUE) return body;
        status = ExecuteStatement(run, node.children[2], scratch);
      }
      return status;
    }
    case S_REPEAT: {
      RValue count;
      if (!Evaluate(run, node.children[0], count)) return ST_ERROR;
      if (count.kind != VALUE_REAL) {
        RecordError(*run.code, node.children[0].pos, "Repeat count must be a number");
        return ST_ERROR;
      }
      const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(RoundToInt(count.real))));
      int32_t status = ST_NORMAL;
      for (int32_t i = 0; i < n; ++i)
        if (!LoopBody(ExecuteStatement(run, node.children[1], result), status)) return status;
      return ST_NORMAL;
    }
    case S_EXIT:
      return ST_EXIT;
    case S_BREAK:
      return ST_BREAK;
    case S_CONTINUE:
      return ST_CONTINUE;
    case S_RETURN:
      return Evaluate(run, node.children[0], result) ? ST_EXIT : ST_ERROR;
    case S_WITH:
      return With(run, node, result);
    case S_SWITCH:
      return Switch(run, node, result);
    case S_CASE:
      RecordError(*run.code, node.pos, "Case statement only allowed inside switch statement.");
      return ST_ERROR;
    case S_DEFAULT:
      RecordError(*run.code, node.pos, "Default statement only allowed inside switch statement.");
      return ST_ERROR;
    case S_VAR:
    case S_EMPTY_PROGRAM:
      return ST_NORMAL;
    case S_EMPTY:
    default:
      RecordError(*run.code, node.pos, "Statement expected.");
      return ST_ERROR;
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
  CRun run;
  run.self = self;
  run.other = other;
  run.code = &code;
  bool ok;
  if (code.codeKind == CODE_EXPRESSION)
    ok = Evaluate(run, code.root, result);
  else
    ok = ExecuteStatement(run, code.root, result) != ST_ERROR;
  ReleaseLocals(run);
  return ok;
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
