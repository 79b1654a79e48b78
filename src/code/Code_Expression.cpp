// Expressions. Only calls check the depth of the stack here: the height of
// an expression's tree is bounded when it compiles, and the statement that
// holds it checked the stack before evaluating it.
//
// Each node answers two ways: as a value (eval) and as a
// number (num). Asking for a number lets reals travel as plain doubles
// through arithmetic, comparisons and conditions; whatever is not a plain
// real (a string, or a real that carries a text along) comes back as a
// value, and the operator routines then do exactly what they always do.
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Interp.h"
#include "code/Code_Operator.h"
#include "code/Code_Ops.h"
#include "code/Code_Phase1.h"
#include "code/Variable_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "runner/Support_Stack.h"

bool RecordTooDeep(CRun& run, const RToken& node) {
  RecordTooDeepError(*run.code, node.pos);
  return true;
}

namespace {


inline bool Store(NumResult r, double real, RValue& out) {
  if (r == NumResult::Real) SetReal(out, real);
  return r != NumResult::Error;
}

// --- Leaves -------------------------------------------------------------

NumResult NumConst(CRun&, const RToken& node, double& real, RValue& value) { return LoadNumber(node.value, real, value); }
bool EvalConst(CRun&, const RToken& node, RValue& out) {
  out = node.value;
  return true;
}

// A read that found nothing: the zero value, or an error.
NumResult NumMissing(CRun& run, const RToken& node, RValue& value) {
  return ReadFailed(run, node, 0, value) ? NumResult::Value : NumResult::Error;
}

NumResult NumVarLocal(CRun& run, const RToken& node, double& real, RValue& value) {
  if (run.locals) {
    const RVariable& v = run.locals->slots[static_cast<size_t>(node.slot)];
    if (v.id != CLocalFrame::kUnassigned) return LoadNumber(v.value, real, value);
  }
  return NumMissing(run, node, value);
}
bool EvalVarLocal(CRun& run, const RToken& node, RValue& out) {
  if (run.locals) {
    const RVariable& v = run.locals->slots[static_cast<size_t>(node.slot)];
    if (v.id != CLocalFrame::kUnassigned) {
      out = v.value;
      return true;
    }
  }
  return ReadFailed(run, node, 0, out);
}

template <int Owner>
const CVariableList& ListOf(CRun& run) {
  if constexpr (Owner == OWNER_SELF) return run.self->variables;
  if constexpr (Owner == OWNER_OTHER) return run.other->variables;
  if constexpr (Owner == OWNER_GLOBAL) return g_GlobalVariables;
}

template <int Owner>
NumResult NumVarList(CRun& run, const RToken& node, double& real, RValue& value) {
  if (const RVariable* v = ListOf<Owner>(run).Find(node.id)) return LoadNumber(v->value, real, value);
  return NumMissing(run, node, value);
}
template <int Owner>
bool EvalVarList(CRun& run, const RToken& node, RValue& out) {
  if (const RVariable* v = ListOf<Owner>(run).Find(node.id)) {
    out = v->value;
    return true;
  }
  return ReadFailed(run, node, 0, out);
}

NumResult NumVarArgument(CRun&, const RToken& node, double& real, RValue& value) {
  return LoadNumber(g_ArgumentSlots[node.slot], real, value);
}
bool EvalVarArgument(CRun&, const RToken& node, RValue& out) {
  out = g_ArgumentSlots[node.slot];
  return true;
}

bool EvalVarBuiltin(CRun& run, const RToken& node, RValue& out) {
  const RBuiltinVariable* v = BuiltinVariable(node.id);
  if (!v || !v->get) return ReadFailed(run, node, 0, out);
  v->get(node.owner == OWNER_OTHER ? run.other : run.self, 0, out);
  return true;
}

// A built-in variable that always reads as a plain real, read as that.
NumResult NumVarBuiltinReal(CRun& run, const RToken& node, double& real, RValue&) {
  real = BuiltinVariable(node.id)->real(node.owner == OWNER_OTHER ? run.other : run.self);
  return NumResult::Real;
}

// One that is a real field of the instance, read in place.
NumResult NumVarField(CRun& run, const RToken& node, double& real, RValue&) {
  real = ReadFieldLeaf(run, node);
  return NumResult::Real;
}

bool EvalVar(CRun& run, const RToken& node, RValue& out) { return EvaluateVariable(run, node, out); }

template <int32_t Owner>
NumResult NumElement(CRun& run, const RToken& node, double& real, RValue& value) {
  int64_t index;
  if (!ElementIndex(run, node, index)) return NumResult::Error;
  if (const RVariable* v = FixedVariable<Owner>(run, node))
    if (const RValue* element = CVariableList::Element(*v, index)) return LoadNumber(*element, real, value);
  return ReadFailed(run, node, index, value) ? NumResult::Value : NumResult::Error;
}

template <CallFn Call>
bool EvalCall(CRun& run, const RToken& node, RValue& out) {
  return !TooDeep(run, node) && Call(run, node, out);
}

template <CallFn Call>
NumResult NumCall(CRun& run, const RToken& node, double& real, RValue& value) {
  if (TooDeep(run, node) || !Call(run, node, value)) return NumResult::Error;
  return NumberOf(value, real);
}

template <CallFn Call>
struct BindCallExpression {
  static void To(RToken& node) {
    node.eval = EvalCall<Call>;
    node.num = NumCall<Call>;
  }
};

// Statement nodes never stand where a value is expected.
bool EvalStatement(CRun& run, const RToken& node, RValue&) {
  RecordError(*run.code, node.pos, "Unexpected symbol in expression.");
  return false;
}

// The number of a node that has only a value routine.
template <EvalFn Eval>
NumResult NumFromEval(CRun& run, const RToken& node, double& real, RValue& value) {
  if (!Eval(run, node, value)) return NumResult::Error;
  return NumberOf(value, real);
}

// The value of a node whose number routine is the main one.
template <NumFn Num>
bool EvalFromNum(CRun& run, const RToken& node, RValue& out) {
  double real = 0;
  NumResult r = Num(run, node, real, out);
  return Store(r, real, out);
}

// --- Operators ----------------------------------------------------------

// The real case of a binary operator, where it cannot fail; false sends
// the operands to the operator routine (for its message, say).
struct AddOp {
  static bool Real(double a, double b, double& r) { return r = a + b, true; }
};
struct SubOp {
  static bool Real(double a, double b, double& r) { return r = a - b, true; }
};
struct MulOp {
  static bool Real(double a, double b, double& r) { return r = a * b, true; }
};
// Comparisons of reals go through their difference; of texts, through the
// comparison of their bytes (`c`).
struct LessOp {
  static bool Real(double a, double b, double& r) { return r = (a - b) < 0 ? 1 : 0, true; }
  static bool Text(int c) { return c < 0; }
};
struct LessEqualOp {
  static bool Real(double a, double b, double& r) { return r = (a - b) <= 0 ? 1 : 0, true; }
  static bool Text(int c) { return c <= 0; }
};
struct GreaterOp {
  static bool Real(double a, double b, double& r) { return r = (a - b) > 0 ? 1 : 0, true; }
  static bool Text(int c) { return c > 0; }
};
struct GreaterEqualOp {
  static bool Real(double a, double b, double& r) { return r = (a - b) >= 0 ? 1 : 0, true; }
  static bool Text(int c) { return c >= 0; }
};
struct EqualOp {
  static bool Real(double a, double b, double& r) { return r = (a - b) == 0 ? 1 : 0, true; }
  static bool Text(int c) { return c == 0; }
};
struct NotEqualOp {
  static bool Real(double a, double b, double& r) { return r = (a - b) == 0 ? 0 : 1, true; }
  static bool Text(int c) { return c != 0; }
};
// The other operators by their code.
template <int32_t Code>
struct CodeOp {
  static bool Real(double a, double b, double& r) { return RealBinary(Code, a, b, r); }
};

// When either operand is not a plain real, or the real case declined: the
// operator routine on the two values.
[[gnu::noinline]] NumResult Mixed(CRun& run, const RToken& node, NumResult left, double a, RValue& value,
                                  NumResult right, double b, RValue& rightValue) {
  if (left == NumResult::Real) SetReal(value, a);
  if (right == NumResult::Real) SetReal(rightValue, b);
  if (!ApplyBinary(*run.code, node.children[1].pos, node.id, rightValue, value)) return NumResult::Error;
  return NumResult::Value;
}

template <class Op>
[[gnu::noinline]] NumResult NumBinaryFull(CRun& run, const RToken& node, double& real, RValue& value) {
  const RToken& l = node.children[0];
  const RToken& r = node.children[1];
  double a, b;
  NumResult left = EvaluateNumber(run, l, a, value);
  if (left == NumResult::Error) return NumResult::Error;
  RValue rightValue;
  NumResult right = EvaluateNumber(run, r, b, rightValue);
  if (right == NumResult::Error) return NumResult::Error;
  if (left == NumResult::Real && right == NumResult::Real && Op::Real(a, b, real)) return NumResult::Real;
  return Mixed(run, node, left, a, value, right, b, rightValue);
}

// Two leaves holding texts, compared where they are: the result is a real
// that keeps the left text, as the operator routine gives it.
template <class Op>
[[gnu::noinline]] bool CompareTextLeaves(const CRun& run, const RToken& node, RValue& value) {
  const RValue* x = LeafValue(run, node.children[0]);
  const RValue* y = LeafValue(run, node.children[1]);
  if (!x || !y || x->kind != VALUE_STRING || y->kind != VALUE_STRING) return false;
  const bool holds = Op::Text(x->str.View().compare(y->str.View()));
  value.str = x->str;
  value.kind = VALUE_REAL;
  value.real = holds ? 1 : 0;
  return true;
}

// A user variable of self or other, which PlainOperand<true> reads.
inline bool IsUserLeaf(const RToken& node) { return node.op == X_VAR_SELF || node.op == X_VAR_OTHER; }

// A leaf operand's plain real (PlainLeafOrField); with `Users`, also a user
// variable of self or other.
template <bool Users>
[[gnu::always_inline]] inline bool PlainOperand(const CRun& run, const RToken& node, double& real) {
  if constexpr (Users) {
    if (IsUserLeaf(node)) {
      const RVariable* v = (node.op == X_VAR_OTHER ? run.other : run.self)->variables.Find(node.id);
      return v && ReadPlainReal(v->value, real);
    }
  }
  return PlainLeafOrField(run, node, real);
}

// Two leaves holding plain reals need no calls and no values; anything
// else is evaluated the full way (reading a leaf twice changes nothing).
template <class Op, bool Users>
NumResult NumBinary(CRun& run, const RToken& node, double& real, RValue& value) {
  double a, b;
  if (PlainOperand<Users>(run, node.children[0], a) && PlainOperand<Users>(run, node.children[1], b) &&
      Op::Real(a, b, real))
    return NumResult::Real;
  if constexpr (requires { Op::Text(0); })
    if (CompareTextLeaves<Op>(run, node, value)) return NumResult::Value;
  return NumBinaryFull<Op>(run, node, real, value);
}

// The left operand a leaf and the right one any expression: the right one
// is evaluated once, into `value`, when the left one holds a plain real.
[[gnu::noinline]] NumResult MixedAfterLeaf(CRun& run, const RToken& node, double a, NumResult right, double b,
                                           RValue& value) {
  RValue rightValue;
  if (right == NumResult::Real)
    SetReal(rightValue, b);
  else
    rightValue = std::move(value);
  SetReal(value, a);
  if (!ApplyBinary(*run.code, node.children[1].pos, node.id, rightValue, value)) return NumResult::Error;
  return NumResult::Value;
}
template <class Op, bool Users>
NumResult NumBinaryLeafLeft(CRun& run, const RToken& node, double& real, RValue& value) {
  double a;
  if (!PlainOperand<Users>(run, node.children[0], a)) return NumBinaryFull<Op>(run, node, real, value);
  const RToken& r = node.children[1];
  double b;
  const NumResult right = r.num(run, r, b, value);
  if (right == NumResult::Real && Op::Real(a, b, real)) return NumResult::Real;
  if (right == NumResult::Error) return NumResult::Error;
  return MixedAfterLeaf(run, node, a, right, b, value);
}

// The right operand is a real constant, kept in the node's value.
template <class Op>
[[gnu::noinline]] NumResult NumBinaryConstantFull(CRun& run, const RToken& node, double& real, RValue& value) {
  const RToken& l = node.children[0];
  double a;
  NumResult left = EvaluateNumber(run, l, a, value);
  if (left == NumResult::Error) return NumResult::Error;
  if (left == NumResult::Real && Op::Real(a, node.value.real, real)) return NumResult::Real;
  if (left == NumResult::Real) SetReal(value, a);
  if (!ApplyBinary(*run.code, node.children[1].pos, node.id, node.value, value)) return NumResult::Error;
  return NumResult::Value;
}

template <class Op, bool Users>
NumResult NumBinaryConstant(CRun& run, const RToken& node, double& real, RValue& value) {
  double a;
  if (PlainOperand<Users>(run, node.children[0], a) && Op::Real(a, node.value.real, real)) return NumResult::Real;
  return NumBinaryConstantFull<Op>(run, node, real, value);
}

// Unary operators: "-" and "!" have a real case of their own.
template <int Code>
NumResult NumUnary(CRun& run, const RToken& node, double& real, RValue& value) {
  const RToken& operand = node.children[0];
  double a;
  NumResult r = EvaluateNumber(run, operand, a, value);
  if (r == NumResult::Error) return NumResult::Error;
  if (r == NumResult::Real) {
    if constexpr (Code == TK_MINUS) {
      real = -a;
      return NumResult::Real;
    } else if constexpr (Code == TK_NOT) {
      real = a < 0.5 ? 1 : 0;
      return NumResult::Real;
    }
    SetReal(value, a);
  }
  return ApplyUnary(*run.code, operand.pos, node.id, value) ? NumResult::Value : NumResult::Error;
}

// Whether a node can ever be a leaf that PlainOperand reads.
bool MayBeLeaf(const RToken& node) {
  return node.op == X_CONST || node.op == X_VAR_LOCAL || node.op == X_VAR_ARGUMENT || IsFieldLeaf(node) ||
         IsUserLeaf(node);
}

template <class Op, bool Users>
void BindLeafBinary(RToken& node, bool constant, bool leaves) {
  if (constant) {
    node.num = leaves ? NumBinaryConstant<Op, Users> : NumBinaryConstantFull<Op>;
    node.eval = leaves ? EvalFromNum<NumBinaryConstant<Op, Users>> : EvalFromNum<NumBinaryConstantFull<Op>>;
  } else if (leaves) {
    node.num = NumBinary<Op, Users>;
    node.eval = EvalFromNum<NumBinary<Op, Users>>;
  } else {
    node.num = NumBinaryLeafLeft<Op, Users>;
    node.eval = EvalFromNum<NumBinaryLeafLeft<Op, Users>>;
  }
}

template <class Op>
void BindBinary(RToken& node, bool constant) {
  // Operands that are no leaves go the full way at once: one frame less on
  // the native stack for every such operator. Routines that also read user
  // variables of self and other as leaves only serve operators that have
  // such operands.
  const RToken& l = node.children[0];
  const bool leaves = MayBeLeaf(l) && (constant || MayBeLeaf(node.children[1]));
  const bool users = IsUserLeaf(l) || (!constant && IsUserLeaf(node.children[1]));
  if (constant || leaves || MayBeLeaf(l)) {
    if (users)
      BindLeafBinary<Op, true>(node, constant, leaves);
    else
      BindLeafBinary<Op, false>(node, constant, leaves);
  } else {
    node.num = NumBinaryFull<Op>;
    node.eval = EvalFromNum<NumBinaryFull<Op>>;
  }
}

// The operators without a node operation of their own, by their code.
void BindOtherBinary(RToken& node, bool constant) {
  switch (node.id) {
    case TK_DIV: return BindBinary<CodeOp<TK_DIV>>(node, constant);
    case TK_MOD: return BindBinary<CodeOp<TK_MOD>>(node, constant);
    case TK_SLASH: return BindBinary<CodeOp<TK_SLASH>>(node, constant);
    case TK_AND: return BindBinary<CodeOp<TK_AND>>(node, constant);
    case TK_OR: return BindBinary<CodeOp<TK_OR>>(node, constant);
    case TK_XOR: return BindBinary<CodeOp<TK_XOR>>(node, constant);
    case TK_BIT_OR: return BindBinary<CodeOp<TK_BIT_OR>>(node, constant);
    case TK_BIT_AND: return BindBinary<CodeOp<TK_BIT_AND>>(node, constant);
    case TK_BIT_XOR: return BindBinary<CodeOp<TK_BIT_XOR>>(node, constant);
    case TK_SHIFT_LEFT: return BindBinary<CodeOp<TK_SHIFT_LEFT>>(node, constant);
    case TK_SHIFT_RIGHT: return BindBinary<CodeOp<TK_SHIFT_RIGHT>>(node, constant);
    default: return BindBinary<CodeOp<0>>(node, constant);
  }
}

}  // namespace

void BindExpression(RToken& node) {
  switch (node.op) {
    case X_CONST:
      node.eval = EvalConst;
      node.num = NumConst;
      return;
    case X_VAR_LOCAL:
      node.eval = EvalVarLocal;
      node.num = NumVarLocal;
      return;
    case X_VAR_SELF:
      node.eval = EvalVarList<OWNER_SELF>;
      node.num = NumVarList<OWNER_SELF>;
      return;
    case X_VAR_OTHER:
      node.eval = EvalVarList<OWNER_OTHER>;
      node.num = NumVarList<OWNER_OTHER>;
      return;
    case X_VAR_GLOBAL:
      node.eval = EvalVarList<OWNER_GLOBAL>;
      node.num = NumVarList<OWNER_GLOBAL>;
      return;
    case X_VAR_ARGUMENT:
      node.eval = EvalVarArgument;
      node.num = NumVarArgument;
      return;
    case X_VAR_BUILTIN:
      node.eval = EvalVarBuiltin;
      if (const RBuiltinVariable* v = BuiltinVariable(node.id); v && v->get && v->real) {
        // The slot of a built-in is free: it holds the field number of a
        // real field, which is read in place.
        node.slot = v->field;
        node.num = node.slot >= 0 ? NumVarField : NumVarBuiltinReal;
      } else {
        node.num = NumFromEval<EvalVarBuiltin>;
      }
      return;
    case X_VAR:
      node.eval = EvalVar;
      node.num = NumFromEval<EvalVar>;
      return;
    case X_ELEM_LOCAL:
      node.num = NumElement<OWNER_LOCAL>;
      node.eval = EvalFromNum<NumElement<OWNER_LOCAL>>;
      return;
    case X_ELEM_SELF:
      node.num = NumElement<OWNER_SELF>;
      node.eval = EvalFromNum<NumElement<OWNER_SELF>>;
      return;
    case X_CALL_BUILTIN:
    case X_CALL_SCRIPT:
      BindCallRoutine<BindCallExpression>(node);
      if (node.op == X_CALL_SCRIPT && node.count() <= kMaxFixedArity) node.num = ScriptCallNumber(node.count());
      return;
    case X_NEG:
      node.num = NumUnary<TK_MINUS>;
      node.eval = EvalFromNum<NumUnary<TK_MINUS>>;
      return;
    case X_NOT:
      node.num = NumUnary<TK_NOT>;
      node.eval = EvalFromNum<NumUnary<TK_NOT>>;
      return;
    case X_UNARY:
      node.num = NumUnary<0>;
      node.eval = EvalFromNum<NumUnary<0>>;
      return;
    case X_ADD: return BindBinary<AddOp>(node, false);
    case X_SUB: return BindBinary<SubOp>(node, false);
    case X_MUL: return BindBinary<MulOp>(node, false);
    case X_DIV_REAL: return BindBinary<CodeOp<TK_SLASH>>(node, false);
    case X_LESS: return BindBinary<LessOp>(node, false);
    case X_LESS_EQUAL: return BindBinary<LessEqualOp>(node, false);
    case X_GREATER: return BindBinary<GreaterOp>(node, false);
    case X_GREATER_EQUAL: return BindBinary<GreaterEqualOp>(node, false);
    case X_EQUAL: return BindBinary<EqualOp>(node, false);
    case X_NOT_EQUAL: return BindBinary<NotEqualOp>(node, false);
    case X_BINARY: return BindOtherBinary(node, false);
    case X_ADD_RC: return BindBinary<AddOp>(node, true);
    case X_SUB_RC: return BindBinary<SubOp>(node, true);
    case X_MUL_RC: return BindBinary<MulOp>(node, true);
    case X_LESS_RC: return BindBinary<LessOp>(node, true);
    case X_LESS_EQUAL_RC: return BindBinary<LessEqualOp>(node, true);
    case X_GREATER_RC: return BindBinary<GreaterOp>(node, true);
    case X_GREATER_EQUAL_RC: return BindBinary<GreaterEqualOp>(node, true);
    case X_EQUAL_RC: return BindBinary<EqualOp>(node, true);
    case X_NOT_EQUAL_RC: return BindBinary<NotEqualOp>(node, true);
    case X_BINARY_RC: return BindOtherBinary(node, true);
    default:
      node.eval = EvalStatement;
      node.num = NumFromEval<EvalStatement>;
      return;
  }
}
