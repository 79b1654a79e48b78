// The compact form of loops (see Code_Compact.h).
#include "code/Code_Compact.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Interp.h"
#include "code/Code_Operator.h"
#include "code/Code_Ops.h"
#include "code/Code_Phase1.h"
#include "code/Variable_Class.h"
#include "code/Variable_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"

namespace {

enum COp : uint8_t {
  // Reads into register a; each goes to `fail` when it finds no plain real.
  C_LOAD_SLOT,   // `var` slot b
  C_LOAD_ARG,    // argument slot b
  C_LOAD_FIELD,  // instance field b of self, or of other when `other`
  C_LOAD_USER,   // user variable node->id of self, or of other when `other`
  C_LOAD_GLOBAL,  // global variable node->id
  C_LOAD_ELEM,   // element [c] or [c, d] (d != kNoIndex) of node's variable; indices are
                 // registers, or `var` slots -2 - c and -2 - d
  // a = b op c; b and c are registers, or `var` slots -2 - b and -2 - c
  // (`fail` when they hold no plain real).
  C_ADD,
  C_SUB,
  C_MUL,
  C_LESS,
  C_LESS_EQUAL,
  C_GREATER,
  C_GREATER_EQUAL,
  C_EQUAL,
  C_NOT_EQUAL,
  C_DIVIDE,  // "/", `fail` on a division by 0
  C_DIV,     // `fail` on a division by 0
  C_MOD,     // `fail` on a division by 0
  C_BINARY,  // operator d; `fail` when it fails for these operands
  C_NEG,     // a = -b
  C_NOT,     // a = !b
  // Writes of operand b (a register, or `var` slot -2 - b, as for the
  // operators); the run's result becomes the value when `result`.
  C_SET_SLOT,  // `var` slot a (node: the target)
  C_SET_USER,  // user variable node->id of self, or of other when `other`
  C_SET_ELEM,  // element [c] or [c, d] (as C_LOAD_ELEM) of node's variable (`var` slot e)
  // Compound assignment with operator d of operand b to the variable; `fail`
  // when it holds no plain real or the operator fails.
  C_OP_SLOT,  // `var` slot a
  C_ADD_SLOT,  // the same for "+=" and "-="
  C_SUB_SLOT,
  // A for loop's step and test: "+=" or "-=" on `var` slot a, then a jump
  // to e while the slot compares with register c, past the test (the next
  // instruction) otherwise.
  C_ADD_SLOT_WHILE_LESS,
  C_ADD_SLOT_WHILE_LESS_EQUAL,
  C_SUB_SLOT_WHILE_GREATER,
  C_SUB_SLOT_WHILE_GREATER_EQUAL,
  C_OP_USER,
  // Jumps to a unless the comparison of operands b and c holds (registers,
  // or `var` slots as for the operators).
  C_JUMP_UNLESS_LESS,
  C_JUMP_UNLESS_LESS_EQUAL,
  C_JUMP_UNLESS_GREATER,
  C_JUMP_UNLESS_GREATER_EQUAL,
  C_JUMP_UNLESS_EQUAL,
  C_JUMP_UNLESS_NOT_EQUAL,
  // Jumps to a: always, or on register b against one half.
  C_JUMP,
  C_JUMP_UNLESS_ABOVE_HALF,  // unless r[b] > 0.5 (if)
  C_JUMP_BELOW_HALF,         // when r[b] < 0.5 (while, for)
  C_JUMP_UNLESS_HALF_OR_MORE,  // unless r[b] >= 0.5 (do ... until)
  // The condition node evaluated the tree's way into register a, with
  // `message` when it is no real; then on to b.
  C_CONDITION,
  // repeat: the count node evaluated into register b, counter a set to 0.
  C_REPEAT_START,
  // Unless counter a < r[b], jump to c.
  C_REPEAT_TEST,
  // Counter a + 1, then jump to c.
  C_REPEAT_NEXT,
  // The quick form of a built-in with 1 to 4 arguments (as the call after
  // it, whose arguments it reads): when every one is a plain real and
  // the quick form makes the call, its value goes to register a (and to the
  // run's result when `result`) and the code goes on past that call;
  // otherwise on to that call.
  C_QUICK1,
  C_QUICK2,
  C_QUICK3,
  C_QUICK4,
  // Calls of a built-in of fixed arity with c arguments listed from args[d]
  // on, or of a script with c arguments (which it evaluates from its call
  // node). As a statement: the value goes to the run's result when
  // `result`.
  C_CALL_STATEMENT,
  // As the source of an assignment (statement): a plain real goes to
  // register a; any other value completes the assignment the tree's way,
  // and the code goes on at e.
  C_CALL_ASSIGN,
  // In a condition (statement: the comparison it is an operand of, or
  // nothing when it is the condition): a plain real goes to register a; any
  // other value completes the condition the tree's way into register e (the
  // comparison's left operand is in register b when the call is its right
  // one), and the code goes on at f.
  C_CALL_CONDITION,
  // Completes the assignment `statement` the tree's way with the plain real
  // in register b, after the call that gave it.
  C_FINISH_ASSIGN,
  // The statement node run by its tree routine; on break and continue to b
  // and c when >= 0, otherwise that status ends the loop.
  C_TREE,
  // Ends the loop with status a.
  C_RETURN,
  // return: register a becomes the run's result, and the run ends.
  C_RETURN_VALUE,
  // A retired statement or condition: jumps to its fallback at `retired`.
  C_RETIRED,
  C_COUNT
};

constexpr int32_t kNoTarget = -1;
constexpr int32_t kNoIndex = -1;  // an element's second index when it has one only
// Arguments of calls (CCompact::args) are registers (from 0 up), `var`
// slots (-2 - slot, as for the operators), argument slots
// (kArgumentOperand - n) or constants that are no plain reals
// (kTextOperand - n for texts[n]).
constexpr int32_t kArgumentOperand = -(1 << 24);
constexpr int32_t kTextOperand = kArgumentOperand - kMaxArguments;

enum class Called : uint8_t { Done, Failed, Error };
struct CInstr;
using CallerFn = Called (*)(CRun& run, const CInstr& in, const double* r, const CCompact& program, RValue& target);
CallerFn CallerFor(const RToken& node);

struct CInstr {
  uint8_t op = 0;
  bool other = false;    // self or other
  bool local = false;    // C_LOAD_ELEM, C_SET_ELEM: a `var` slot, not a variable of self
  bool result = false;   // writes set the run's result; C_TREE: the statement writes it
  // C_TREE, C_CONDITION: the fallback of the compact code from e on, which
  // has failed f times so far.
  bool fallback = false;
  bool negate = false;  // jumps on conditions: jump when the condition holds instead
  int32_t retired = 0;
  int32_t a = 0, b = 0, c = 0, d = -1, e = 0, f = 0;
  int32_t fail = kNoTarget;
  const RToken* node = nullptr;
  const RToken* statement = nullptr;
  const char* message = nullptr;
  union {
    BuiltinFunction handler = nullptr;
    QuickBuiltin quick;  // C_QUICK1 to C_QUICK4
  };
  CallerFn caller = nullptr;  // calls: the routine for their arity
};

}  // namespace

struct CCompact {
  std::vector<CInstr> code;
  // The arguments of calls (see kArgumentOperand); those that are no
  // registers are passed as they are, whatever they hold.
  std::vector<int32_t> args;
  std::vector<const RValue*> texts;
  std::vector<double> constants;  // the first registers
  int32_t registers = 0;
};

void CCompactSlot::Reset() noexcept {
  delete program;
  program = nullptr;
  tried = false;
}

namespace {

constexpr int32_t kMaxRegisters = 256;

// The place of a constant among a loop's constants (bit for bit, so that
// 0 and -0 stay apart), or -1.
int32_t ConstantIndex(const std::vector<double>& constants, double v) {
  for (size_t i = 0; i < constants.size(); ++i)
    if (std::memcmp(&constants[i], &v, sizeof v) == 0) return static_cast<int32_t>(i);
  return -1;
}

class Compiler {
public:
  // The program's constants must be in place: they take the first registers.
  explicit Compiler(CCompact& p) : p_(p), registers_(static_cast<int32_t>(p.constants.size())) {}

  bool CompileLoop(const RToken& node) {
    Statement(node, true);
    Emit(C_RETURN).a = ST_NORMAL;
    // The fallbacks' registers lie above all others: a loop's counter may
    // be in use when they run.
    registers_ = std::max(most_, registers_);
    // Fallbacks come after the code; each returns to the statement after
    // the one it stands for.
    for (const Fallback& f : fallbacks_) {
      for (int32_t pc : f.uses) p_.code[static_cast<size_t>(pc)].fail = Here();
      CInstr& tree = Emit(C_TREE);
      tree.node = f.node;
      tree.result = f.result;
      tree.fallback = true;
      tree.e = f.start;
      tree.b = f.loop;  // resolved below
      tree.c = f.loop;
      treeLoops_.push_back(Here() - 1);
      Emit(C_JUMP).a = f.next;
    }
    // A condition whose operands are no plain reals is evaluated the tree's
    // way; then it jumps as the code would have.
    for (const Condition& f : conditions_) {
      for (int32_t pc : f.uses) p_.code[static_cast<size_t>(pc)].fail = Here();
      const int32_t target = p_.code[static_cast<size_t>(f.branch)].a;
      CInstr& c = Emit(C_CONDITION);
      c.a = NewRegister();
      c.b = Here();
      c.node = f.node;
      c.message = f.message;
      c.fallback = true;
      c.e = f.start;
      JumpOnValue(f.jump, f.negate, target, c.a, f.branch);
    }
    // An assignment whose call gave a plain real that its operator refuses
    // completes the tree's way.
    for (const Finish& f : finishes_) {
      p_.code[static_cast<size_t>(f.at)].fail = Here();
      CInstr& in = Emit(C_FINISH_ASSIGN);
      in.b = f.reg;
      in.statement = f.statement;
      in.result = f.result;
      Emit(C_JUMP).a = f.next;
    }
    // A condition whose call gave no plain real jumps on the value the tree
    // worked out.
    for (const CallCondition& f : callConditions_) {
      CInstr& call = p_.code[static_cast<size_t>(f.call)];
      call.f = Here();
      JumpOnValue(f.jump, f.negate, p_.code[static_cast<size_t>(f.branch)].a, call.e, f.branch);
    }
    // Break and continue targets of the loops.
    for (int32_t pc : treeLoops_) {
      CInstr& in = p_.code[static_cast<size_t>(pc)];
      const int32_t loop = in.b;
      in.b = loop == kNoTarget ? kNoTarget : loops_[static_cast<size_t>(loop)].breakAt;
      in.c = loop == kNoTarget ? kNoTarget : loops_[static_cast<size_t>(loop)].continueAt;
    }
    for (const Jump& j : jumps_) {
      const Loop& l = loops_[static_cast<size_t>(j.loop)];
      p_.code[static_cast<size_t>(j.pc)].a = j.toBreak ? l.breakAt : l.continueAt;
    }
    p_.registers = std::max(most_, registers_);
    return p_.registers <= kMaxRegisters;
  }

private:
  struct Loop {
    int32_t breakAt = 0, continueAt = 0;
  };
  struct Fallback {
    int32_t start;
    const RToken* node;
    bool result;
    int32_t loop;
    int32_t next;
    std::vector<int32_t> uses;
  };
  struct Condition {
    int32_t start;
    const RToken* node;
    const char* message;
    uint8_t jump;    // the jump on the condition's value
    bool negate;
    int32_t branch;  // the jump in the code
    std::vector<int32_t> uses;
  };
  struct Finish {
    int32_t at;  // the assignment's write
    const RToken* statement;
    bool result;
    int32_t reg;
    int32_t next;
  };
  struct CallCondition {
    int32_t call;
    int32_t branch;
    uint8_t jump;
    bool negate;
  };
  struct Jump {
    int32_t pc;
    int32_t loop;
    bool toBreak;
  };

  int32_t Here() const { return static_cast<int32_t>(p_.code.size()); }
  // Out of line, after a condition's value came into `reg` the tree's way:
  // the jump on it to `target`, else back behind the jump at `branch`.
  void JumpOnValue(uint8_t jump, bool negate, int32_t target, int32_t reg, int32_t branch) {
    CInstr& j = Emit(jump);
    j.a = target;
    j.b = reg;
    j.negate = negate;
    Emit(C_JUMP).a = branch + 1;
  }
  CInstr& Emit(uint8_t op) {
    p_.code.emplace_back();
    p_.code.back().op = op;
    return p_.code.back();
  }
  int32_t NewRegister() {
    most_ = std::max(most_, registers_ + 1);
    return registers_++;
  }
  int32_t Constant(double v) const {
    const int32_t at = ConstantIndex(p_.constants, v);
    return at >= 0 ? at : 0;  // every real constant of the loop was found beforehand
  }

  // --- Expressions ---------------------------------------------------------

  // Whether the expression has a compact form.
  bool Compact(const RToken& node) {
    switch (node.op) {
      case X_CONST:
        return IsPlainReal(node.value);
      case X_VAR_LOCAL:
      case X_VAR_ARGUMENT:
      case X_VAR_SELF:
      case X_VAR_OTHER:
      case X_VAR_GLOBAL:
        return true;
      case X_VAR_BUILTIN:
        return IsFieldLeaf(node);
      case X_ELEM_LOCAL:
      case X_ELEM_SELF:
        return Indices(node);
      case X_NEG:
      case X_NOT:
        return Compact(node.children[0]);
      case X_ADD: case X_SUB: case X_MUL: case X_DIV_REAL: case X_LESS: case X_LESS_EQUAL: case X_GREATER:
      case X_GREATER_EQUAL: case X_EQUAL: case X_NOT_EQUAL: case X_BINARY: case X_ADD_RC: case X_SUB_RC:
      case X_MUL_RC: case X_LESS_RC: case X_LESS_EQUAL_RC: case X_GREATER_RC: case X_GREATER_EQUAL_RC:
      case X_EQUAL_RC: case X_NOT_EQUAL_RC: case X_BINARY_RC:
        return Compact(node.children[0]) && Compact(node.children[1]);
      default:
        return false;
    }
  }
  bool Indices(const RToken& node) {
    const int32_t n = node.count();
    if (n < 2 || n > 3) return false;
    for (int32_t i = 1; i < n; ++i)
      if (!Compact(node.children[static_cast<size_t>(i)])) return false;
    return true;
  }

  // Emits an expression that has a compact form; its register. Reads that
  // can fail are listed in `uses`.
  int32_t Expression(const RToken& node, std::vector<int32_t>& uses) {
    switch (node.op) {
      case X_CONST:
        return Constant(node.value.real);
      case X_VAR_LOCAL:
        return Load(C_LOAD_SLOT, node, uses, node.slot);
      case X_VAR_ARGUMENT:
        return Load(C_LOAD_ARG, node, uses, node.slot);
      case X_VAR_SELF:
      case X_VAR_OTHER:
        return Load(C_LOAD_USER, node, uses, 0, node.op == X_VAR_OTHER);
      case X_VAR_GLOBAL:
        return Load(C_LOAD_GLOBAL, node, uses, 0);
      case X_VAR_BUILTIN: {
        CInstr& in = Emit(C_LOAD_FIELD);
        in.a = NewRegister();
        in.b = node.slot;
        in.other = node.owner == OWNER_OTHER;
        return in.a;
      }
      case X_ELEM_LOCAL:
      case X_ELEM_SELF: {
        const int32_t i = Operand(node.children[1], uses);
        const int32_t j = node.count() == 3 ? Operand(node.children[2], uses) : kNoIndex;
        const int32_t reg = Load(C_LOAD_ELEM, node, uses, node.slot);
        CInstr& in = p_.code.back();
        in.local = node.op == X_ELEM_LOCAL;
        in.c = i;
        in.d = j;
        return reg;
      }
      case X_NEG:
      case X_NOT: {
        const int32_t operand = Expression(node.children[0], uses);
        CInstr& in = Emit(node.op == X_NEG ? C_NEG : C_NOT);
        in.a = NewRegister();
        in.b = operand;
        return in.a;
      }
      default:
        break;
    }
    const int32_t left = Operand(node.children[0], uses);
    const int32_t right = Operand(node.children[1], uses);
    uint8_t op = C_BINARY;
    switch (node.id) {
      case TK_PLUS: op = C_ADD; break;
      case TK_MINUS: op = C_SUB; break;
      case TK_TIMES: op = C_MUL; break;
      case TK_LESS: op = C_LESS; break;
      case TK_LESS_EQUAL: op = C_LESS_EQUAL; break;
      case TK_GREATER: op = C_GREATER; break;
      case TK_GREATER_EQUAL: op = C_GREATER_EQUAL; break;
      case TK_ASSIGN: case TK_EQUAL: op = C_EQUAL; break;
      case TK_NOT_EQUAL: op = C_NOT_EQUAL; break;
      case TK_SLASH: op = C_DIVIDE; break;
      case TK_DIV: op = C_DIV; break;
      case TK_MOD: op = C_MOD; break;
      default: break;
    }
    CInstr& in = Emit(op);
    in.a = NewRegister();
    in.b = left;
    in.c = right;
    in.d = node.id;
    if (op == C_BINARY || op == C_DIVIDE || op == C_DIV || op == C_MOD || left < 0 || right < 0)
      uses.push_back(Here() - 1);
    return in.a;
  }

  // A call of a built-in of fixed arity whose arguments all have a compact
  // form, or of a script with up to four arguments.
  bool CompactCall(const RToken& node) {
    // A script evaluates its arguments from its call node, whatever they are.
    if (node.op == X_CALL_SCRIPT) return node.count() <= kMaxFixedArity;
    if (node.op != X_CALL_BUILTIN || FixedBuiltinArity(node) < 0) return false;
    for (const RToken& argument : node.children)
      if (!ValueLeaf(argument) && !Compact(argument)) return false;
    return true;
  }
  // An argument whose value is copied as it is, whatever it holds (other
  // constants than plain reals; plain reals take registers).
  static bool ValueLeaf(const RToken& node) {
    return node.op == X_CONST || node.op == X_VAR_LOCAL || node.op == X_VAR_ARGUMENT;
  }

  // Emits the arguments (those of built-ins) and the call; the call's
  // place. Its value register is `a`.
  // `result`: a statement whose value becomes the run's result.
  int32_t Call(const RToken& node, uint8_t op, std::vector<int32_t>& uses, bool result = false) {
    std::vector<int32_t> operands;
    // A built-in's quick form, unless an argument is a constant that is no
    // plain real.
    QuickBuiltin quick = node.op == X_CALL_BUILTIN && node.count() > 0 ? FunctionQuickForm(node.id) : nullptr;
    // A script call evaluates its arguments itself.
    const bool script = node.op == X_CALL_SCRIPT;
    for (const RToken& argument : node.children) {
      if (script) break;
      if (argument.op == X_VAR_LOCAL) {
        operands.push_back(-2 - argument.slot);
      } else if (argument.op == X_VAR_ARGUMENT) {
        operands.push_back(kArgumentOperand - argument.slot);
      } else if (argument.op == X_CONST && !Compact(argument)) {
        quick = nullptr;
        operands.push_back(kTextOperand - static_cast<int32_t>(p_.texts.size()));
        p_.texts.push_back(&argument.value);
      } else {
        operands.push_back(Expression(argument, uses));
      }
    }
    const int32_t value = NewRegister();
    const int32_t args = static_cast<int32_t>(p_.args.size());
    p_.args.insert(p_.args.end(), operands.begin(), operands.end());
    if (quick) {
      CInstr& q = Emit(static_cast<uint8_t>(C_QUICK1 + node.count() - 1));
      q.node = &node;
      q.a = value;
      q.d = args;
      q.quick = quick;
      q.result = result;
    }
    CInstr& in = Emit(op);
    in.node = &node;
    in.c = node.count();
    in.d = args;
    in.handler = FunctionHandler(node.id);
    in.caller = CallerFor(node);
    in.a = value;
    in.result = result;
    // Reading an unset `var` slot fails before the call.
    uses.push_back(Here() - 1);
    return Here() - 1;
  }

  // An operand of an operator or an index of an element: a `var` slot is
  // read by the instruction itself (-2 - slot), anything else goes to a
  // register.
  int32_t Operand(const RToken& node, std::vector<int32_t>& uses) {
    return node.op == X_VAR_LOCAL ? -2 - node.slot : Expression(node, uses);
  }

  int32_t Load(uint8_t op, const RToken& node, std::vector<int32_t>& uses, int32_t b, bool other = false) {
    CInstr& in = Emit(op);
    in.a = NewRegister();
    in.b = b;
    in.other = other;
    in.node = &node;
    uses.push_back(Here() - 1);
    return in.a;
  }

  // --- Statements ----------------------------------------------------------

  int32_t CurrentLoop() const { return loopStack_.empty() ? kNoTarget : loopStack_.back(); }

  // A statement run by its tree routine where it stands.
  void Tree(const RToken& node, bool result) {
    CInstr& in = Emit(C_TREE);
    in.node = &node;
    in.result = result;
    in.b = in.c = CurrentLoop();
    treeLoops_.push_back(Here() - 1);
  }

  // `result`: whether the statement's value becomes the run's result (not
  // for the first and third parts of a for loop).
  void Statement(const RToken& node, bool result) {
    // A statement's registers are free again after it: only a loop's
    // counters live longer, and those only while its body runs.
    const int32_t mark = registers_;
    StatementCode(node, result);
    registers_ = mark;
  }
  void StatementCode(const RToken& node, bool result) {
    switch (node.op) {
      case S_BLOCK:
        for (const RToken& s : node.children) Statement(s, result);
        return;
      case S_VAR:
      case S_EMPTY_PROGRAM:
        return;
      case S_ASSIGN_LOCAL:
      case S_STEP_LOCAL:
      case S_APPEND_LOCAL:
      case S_ASSIGN_SELF:
      case S_APPEND_SELF:
      case S_ASSIGN_OTHER:
        if (!Assignment(node, result)) Tree(node, result);
        return;
      case S_ASSIGN_ELEM_LOCAL:
      case S_ASSIGN_ELEM_SELF:
        if (!ElementAssignment(node, result)) Tree(node, result);
        return;
      case S_IF: {
        const int32_t branch = ConditionJump(node.children[0], "Expression expected", C_JUMP_UNLESS_ABOVE_HALF);
        Statement(node.children[1], result);
        if (node.count() > 2) {
          const int32_t skip = Here();
          Emit(C_JUMP);
          p_.code[static_cast<size_t>(branch)].a = Here();
          Statement(node.children[2], result);
          p_.code[static_cast<size_t>(skip)].a = Here();
        } else {
          p_.code[static_cast<size_t>(branch)].a = Here();
        }
        return;
      }
      case S_WHILE:
        TestedLoop(node.children[0], "Boolean expression expected", node.children[1], nullptr, result);
        return;
      case S_DO: {
        const int32_t loop = NewLoop();
        const int32_t top = Here();
        Body(node.children[0], result, loop);
        const int32_t test = Here();
        const int32_t back = ConditionJump(node.children[1], "Boolean expression expected", C_JUMP_UNLESS_HALF_OR_MORE);
        p_.code[static_cast<size_t>(back)].a = top;
        loops_[static_cast<size_t>(loop)] = Loop{Here(), test};
        return;
      }
      case S_FOR:
        // The first and third parts stand outside the loop: a break or
        // continue there ends the for loop with that status.
        Statement(node.children[0], false);
        TestedLoop(node.children[1], "Expression expected", node.children[3], &node.children[2], result);
        return;
      case S_REPEAT: {
        const int32_t loop = NewLoop();
        CInstr& start = Emit(C_REPEAT_START);
        start.a = NewRegister();
        start.b = NewRegister();
        start.node = &node.children[0];
        const int32_t counter = start.a, limit = start.b;
        const int32_t top = Here();
        CInstr& test = Emit(C_REPEAT_TEST);
        test.a = counter;
        test.b = limit;
        Body(node.children[1], result, loop);
        const int32_t next = Here();
        CInstr& step = Emit(C_REPEAT_NEXT);
        step.a = counter;
        step.c = top;
        p_.code[static_cast<size_t>(top)].c = Here();
        loops_[static_cast<size_t>(loop)] = Loop{Here(), next};
        return;
      }
      case S_BREAK:
      case S_CONTINUE: {
        const int32_t loop = CurrentLoop();
        if (loop == kNoTarget) {
          Emit(C_RETURN).a = node.op == S_BREAK ? ST_BREAK : ST_CONTINUE;
        } else {
          jumps_.push_back(Jump{Here(), loop, node.op == S_BREAK});
          Emit(C_JUMP);
        }
        return;
      }
      case S_EXIT:
        Emit(C_RETURN).a = ST_EXIT;
        return;
      case S_RETURN: {
        if (!Compact(node.children[0])) break;
        Fallback f{Here(), &node, true, CurrentLoop(), 0, {}};
        const int32_t value = Expression(node.children[0], f.uses);
        Emit(C_RETURN_VALUE).a = value;
        AddFallback(std::move(f));
        return;
      }
      case X_CALL_BUILTIN:
      case X_CALL_SCRIPT: {
        if (!CompactCall(node)) break;
        Fallback f{Here(), &node, result, CurrentLoop(), 0, {}};
        Call(node, C_CALL_STATEMENT, f.uses, result);
        AddFallback(std::move(f));
        return;
      }
      default:
        break;
    }
    Tree(node, result);
  }

  // A while or for loop (`step` its third part). The condition stands
  // before the loop and again after the body, which jumps back while it
  // holds: one jump less each time round.
  void TestedLoop(const RToken& condition, const char* message, const RToken& body, const RToken* step,
                  bool result) {
    const int32_t loop = NewLoop();
    const int32_t exit = ConditionJump(condition, message, C_JUMP_BELOW_HALF);
    const int32_t top = Here();
    Body(body, result, loop);
    const int32_t next = Here();
    if (step) Statement(*step, false);
    const int32_t test = Here();
    const int32_t back = ConditionJump(condition, message, C_JUMP_BELOW_HALF, true);
    p_.code[static_cast<size_t>(back)].a = top;
    p_.code[static_cast<size_t>(exit)].a = Here();
    loops_[static_cast<size_t>(loop)] = Loop{Here(), next};
    // A step of one instruction on a `var` slot and a test of that slot
    // against a constant, in one instruction.
    if (step && test == next + 1 && back == test) FuseStepAndTest(next, back, top);
  }

  void FuseStepAndTest(int32_t at, int32_t jump, int32_t top) {
    CInstr& step = p_.code[static_cast<size_t>(at)];
    const CInstr& test = p_.code[static_cast<size_t>(jump)];
    // The test's right operand is a register that no code set: a constant.
    if (step.result || !test.negate || test.b != -2 - step.a || test.c < 0) return;
    uint8_t fused = C_COUNT;
    if (step.op == C_ADD_SLOT && test.op == C_JUMP_UNLESS_LESS) fused = C_ADD_SLOT_WHILE_LESS;
    if (step.op == C_ADD_SLOT && test.op == C_JUMP_UNLESS_LESS_EQUAL) fused = C_ADD_SLOT_WHILE_LESS_EQUAL;
    if (step.op == C_SUB_SLOT && test.op == C_JUMP_UNLESS_GREATER) fused = C_SUB_SLOT_WHILE_GREATER;
    if (step.op == C_SUB_SLOT && test.op == C_JUMP_UNLESS_GREATER_EQUAL) fused = C_SUB_SLOT_WHILE_GREATER_EQUAL;
    if (fused == C_COUNT) return;
    // The test stays in place after it for the step's fallback, which goes
    // on there.
    step.op = fused;
    step.c = test.c;
    step.e = top;
  }

  int32_t NewLoop() {
    loops_.emplace_back();
    return static_cast<int32_t>(loops_.size()) - 1;
  }
  void Body(const RToken& body, bool result, int32_t loop) {
    loopStack_.push_back(loop);
    Statement(body, result);
    loopStack_.pop_back();
  }

  // The condition and the jump on it (its target left to the caller); the
  // jump's place. `jump` is the jump on the condition's value; a comparison
  // of two operands jumps on the comparison itself, which is 1 or 0.
  int32_t ConditionJump(const RToken& condition, const char* message, uint8_t jump, bool negate = false) {
    const int32_t branch = ConditionCode(condition, message, jump, negate);
    p_.code[static_cast<size_t>(branch)].negate = negate;
    return branch;
  }
  int32_t ConditionCode(const RToken& condition, const char* message, uint8_t jump, bool negate) {
    if (const int32_t branch = CallConditionJump(condition, message, jump, negate); branch >= 0) return branch;
    if (!Compact(condition)) {
      const int32_t reg = NewRegister();
      CInstr& c = Emit(C_CONDITION);
      c.a = reg;
      c.b = Here();
      c.node = &condition;
      c.message = message;
      CInstr& j = Emit(jump);
      j.b = reg;
      return Here() - 1;
    }
    Condition f{Here(), &condition, message, jump, negate, 0, {}};
    const uint8_t fused = FusedJump(condition.op);
    if (fused != C_COUNT) {
      // A `var` slot operand is read by the jump itself, after the other
      // operand's code; the tree may read them the other way round, but both
      // are plain reads.
      const int32_t left = Operand(condition.children[0], f.uses);
      const int32_t right = Operand(condition.children[1], f.uses);
      CInstr& j = Emit(fused);
      j.b = left;
      j.c = right;
      if (left < 0 || right < 0) f.uses.push_back(Here() - 1);
    } else {
      const int32_t reg = Expression(condition, f.uses);
      CInstr& j = Emit(jump);
      j.b = reg;
    }
    f.branch = Here() - 1;
    if (!f.uses.empty()) conditions_.push_back(std::move(f));
    return Here() - 1;
  }

  // A condition that is a call, or a comparison of an operand and a call (a
  // call and a constant when the call comes first): the jump's place, or -1
  // for any other condition. Reads after the call cannot fail.
  int32_t CallConditionJump(const RToken& condition, const char* message, uint8_t jump, bool negate) {
    const uint8_t fused = FusedJump(condition.op);
    const RToken* call = nullptr;
    const RToken* left = nullptr;
    if (CompactCall(condition)) {
      call = &condition;
    } else if (fused != C_COUNT) {
      const RToken& l = condition.children[0];
      const RToken& r = condition.children[1];
      if (CompactCall(r) && Compact(l)) {
        call = &r;
        left = &l;
      } else if (CompactCall(l) && r.op == X_CONST && Compact(r)) {
        call = &l;
      }
    }
    if (!call) return -1;
    Condition f{Here(), &condition, message, jump, negate, 0, {}};
    const int32_t leftReg = left ? Expression(*left, f.uses) : -1;
    const int32_t at = Call(*call, C_CALL_CONDITION, f.uses);
    const int32_t value = p_.code[static_cast<size_t>(at)].a;
    {
      CInstr& in = p_.code[static_cast<size_t>(at)];
      in.b = leftReg;
      in.statement = call == &condition ? nullptr : &condition;
      in.message = message;
      in.e = call == &condition ? value : NewRegister();
    }
    if (call == &condition) {
      Emit(jump).b = value;
    } else {
      CInstr& j = Emit(fused);
      j.b = left ? leftReg : value;
      j.c = left ? value : Constant(condition.children[1].value.real);
    }
    const int32_t branch = Here() - 1;
    f.branch = branch;
    callConditions_.push_back(CallCondition{at, branch, jump, negate});
    if (!f.uses.empty()) conditions_.push_back(std::move(f));
    return branch;
  }

  // The jump on a comparison's operands for a condition that is one, or
  // C_COUNT. Jumping when it is false is what every kind of condition does
  // with a value of 1 or 0.
  static uint8_t FusedJump(uint16_t op) {
    switch (op) {
      case X_LESS: case X_LESS_RC: return C_JUMP_UNLESS_LESS;
      case X_LESS_EQUAL: case X_LESS_EQUAL_RC: return C_JUMP_UNLESS_LESS_EQUAL;
      case X_GREATER: case X_GREATER_RC: return C_JUMP_UNLESS_GREATER;
      case X_GREATER_EQUAL: case X_GREATER_EQUAL_RC: return C_JUMP_UNLESS_GREATER_EQUAL;
      case X_EQUAL: case X_EQUAL_RC: return C_JUMP_UNLESS_EQUAL;
      case X_NOT_EQUAL: case X_NOT_EQUAL_RC: return C_JUMP_UNLESS_NOT_EQUAL;
      default: return C_COUNT;
    }
  }

  bool Assignment(const RToken& node, bool result) {
    const RToken& target = node.children[0];
    const RToken& source = node.children[1];
    const bool call = (node.op == S_ASSIGN_LOCAL || node.op == S_ASSIGN_SELF || node.op == S_ASSIGN_OTHER) &&
                      CompactCall(source);
    if (!call && !Compact(source)) return false;
    uint8_t set, combine;
    switch (target.op) {
      case X_VAR_LOCAL: set = C_SET_SLOT; combine = C_OP_SLOT; break;
      case X_VAR_SELF: case X_VAR_OTHER: set = C_SET_USER; combine = C_OP_USER; break;
      default: return false;
    }
    Fallback f{Here(), &node, result, CurrentLoop(), 0, {}};
    int32_t value, callAt = -1;
    if (call) {
      callAt = Call(source, C_CALL_ASSIGN, f.uses);
      CInstr& in = p_.code[static_cast<size_t>(callAt)];
      in.statement = &node;
      in.result = result;
      value = in.a;
    } else {
      value = Operand(source, f.uses);
    }
    const bool plain = node.id == TK_ASSIGN;
    CInstr& in = Emit(plain ? set : combine);
    in.a = target.slot;
    in.b = value;
    in.node = &target;
    in.other = target.op == X_VAR_OTHER;
    in.result = result;
    if (!plain) {
      in.d = CompoundOperator(node.id);
      if (in.op == C_OP_SLOT && in.d == TK_PLUS) in.op = C_ADD_SLOT;
      if (in.op == C_OP_SLOT && in.d == TK_MINUS) in.op = C_SUB_SLOT;
      // After the call, a refusal can no longer run the statement again.
      if (call)
        finishes_.push_back(Finish{Here() - 1, &node, result, value, Here()});
      else
        f.uses.push_back(Here() - 1);
    } else if (value < 0) {
      f.uses.push_back(Here() - 1);
    }
    if (call) p_.code[static_cast<size_t>(callAt)].e = Here();
    AddFallback(std::move(f));
    return true;
  }

  bool ElementAssignment(const RToken& node, bool result) {
    const RToken& target = node.children[0];
    if (node.id != TK_ASSIGN || !Indices(target) || !Compact(node.children[1])) return false;
    Fallback f{Here(), &node, result, CurrentLoop(), 0, {}};
    const int32_t i = Operand(target.children[1], f.uses);
    const int32_t j = target.count() == 3 ? Operand(target.children[2], f.uses) : kNoIndex;
    const int32_t value = Operand(node.children[1], f.uses);
    CInstr& in = Emit(C_SET_ELEM);
    in.b = value;
    in.c = i;
    in.d = j;
    in.e = target.slot;
    in.node = &target;
    in.local = target.op == X_ELEM_LOCAL;
    in.result = result;
    f.uses.push_back(Here() - 1);
    AddFallback(std::move(f));
    return true;
  }

  void AddFallback(Fallback f) {
    f.next = Here();
    if (!f.uses.empty()) fallbacks_.push_back(std::move(f));
  }

  CCompact& p_;
  int32_t registers_;
  int32_t most_ = 0;  // the most registers in use at once
  std::vector<Loop> loops_;
  std::vector<int32_t> loopStack_;
  std::vector<Fallback> fallbacks_;
  std::vector<Condition> conditions_;
  std::vector<Jump> jumps_;
  std::vector<Finish> finishes_;
  std::vector<CallCondition> callConditions_;
  std::vector<int32_t> treeLoops_;
};

// Constants need their registers before anything else is numbered: the
// first pass only finds them.
void FindConstants(const RToken& node, std::vector<double>& out) {
  if (node.op == X_CONST && IsPlainReal(node.value)) {
    if (ConstantIndex(out, node.value.real) < 0) out.push_back(node.value.real);
    return;
  }
  for (const RToken& child : node.children) FindConstants(child, out);
}

}  // namespace

namespace {
bool g_compactLoops = true;
}  // namespace

void SetCompactLoops(bool on) { g_compactLoops = on; }

CCompact* CompactForm(const RToken& node) {
  if (!g_compactLoops) return nullptr;
  CCompactSlot& slot = node.compact;
  if (slot.tried) return slot.program;
  slot.tried = true;
  auto* program = new CCompact;
  FindConstants(node, program->constants);
  Compiler compiler(*program);
  if (!compiler.CompileLoop(node)) {
    delete program;
    return nullptr;
  }
  slot.program = program;
  return program;
}

namespace {

// The user variable of self or other that holds a value, or nothing.
[[gnu::always_inline]] inline RVariable* User(CRun& run, const CInstr& in) {
  return (in.other ? run.other : run.self)->variables.Find(in.node->id);
}

// An index register rounded into the range of one dimension.
[[gnu::always_inline]] inline bool Index(double v, int64_t& out) {
  out = RoundToInt(v);
  return out >= 0 && out < kArrayDimension;
}

// An operand: a register, or `var` slot -2 - operand, which must hold a
// plain real.
[[gnu::always_inline]] inline bool Operand(const double* r, const RVariable* slots, int32_t operand, double& out) {
  if (operand >= 0) {
    out = r[operand];
    return true;
  }
  if (!slots) return false;
  const RVariable& slot = slots[-2 - operand];
  return slot.id != CLocalFrame::kUnassigned && ReadPlainReal(slot.value, out);
}
[[gnu::always_inline]] inline bool IndexValue(const double* r, const RVariable* slots, int32_t operand, int64_t& out) {
  double v;
  return Operand(r, slots, operand, v) && Index(v, out);
}
// The indices of an element instruction; false when one is out of range
// (the tree reports that).
[[gnu::always_inline]] inline bool Indices(const CInstr& in, const double* r, const RVariable* slots, int64_t& i,
                                           int64_t& j) {
  if (!IndexValue(r, slots, in.c, i)) return false;
  if (in.d == kNoIndex) {
    j = i;
    i = 0;
    return true;
  }
  return IndexValue(r, slots, in.d, j);
}

// Element [i, j] (i and j in range) of a variable, or nothing.
[[gnu::always_inline]] inline const RValue* ElementAt(const RVariable& v, int64_t i, int64_t j) {
  if (i == 0) return CVariableList::Element(v, j);
  const auto row = static_cast<size_t>(i);
  if (row >= v.rows.size() || static_cast<size_t>(j) >= v.rows[row].size()) return nullptr;
  return &v.rows[row][static_cast<size_t>(j)];
}

// A statement or condition whose compact code keeps failing is left to the
// tree from then on: its first instruction becomes a jump to its fallback.
constexpr int32_t kFailuresToRetire = 8;
void Retire(CCompact& program, const CInstr* fallback) {
  CInstr& in = program.code[static_cast<size_t>(fallback - program.code.data())];
  if (++in.f != kFailuresToRetire) return;
  // Only the operation changes: a run of the same code further out may be
  // inside that instruction (in a call) and read its fields afterwards.
  CInstr& start = program.code[static_cast<size_t>(in.e)];
  start.retired = static_cast<int32_t>(fallback - program.code.data());
  start.op = C_RETIRED;
}

// The value of a call argument that is no register (see kArgumentOperand);
// null for an unset `var` slot.
[[gnu::always_inline]] inline const RValue* ArgumentValue(const RVariable* slots, const CCompact& program,
                                                          int32_t operand) {
  if (operand > kArgumentOperand) {
    if (!slots) return nullptr;
    const RVariable& v = slots[-2 - operand];
    return v.id == CLocalFrame::kUnassigned ? nullptr : &v.value;
  }
  if (operand > kTextOperand) return &g_ArgumentSlots[kArgumentOperand - operand];
  return program.texts[static_cast<size_t>(kTextOperand - operand)];
}

// Writes the N arguments of a call instruction into `args` (zero values);
// false when one is an unset `var` slot (the tree reports that).
template <int N>
[[gnu::always_inline]] inline bool FillArguments(CRun& run, const CInstr& in, const double* r, const CCompact& program, RValue* args) {
  const int32_t* operands = program.args.data() + in.d;
  const RVariable* slots = run.locals ? run.locals->slots.data() : nullptr;
  for (int32_t k = 0; k < N; ++k) {
    const int32_t operand = operands[k];
    if (operand >= 0) {
      args[k].real = r[operand];
      continue;
    }
    const RValue* value = ArgumentValue(slots, program, operand);
    if (!value) return false;
    if (IsPlainReal(*value))
      args[k].real = value->real;
    else
      args[k] = *value;
  }
  return true;
}

// The N arguments of a quick form's call instruction when they are all
// plain reals.
template <int N>
[[gnu::always_inline]] inline bool QuickArguments(const CInstr& in, const CCompact& program, const double* r,
                                                  const RVariable* slots, double* out) {
  const int32_t* operands = program.args.data() + in.d;
  for (int k = 0; k < N; ++k) {
    const int32_t operand = operands[k];
    if (operand >= 0) {
      out[k] = r[operand];
      continue;
    }
    const RValue* value = ArgumentValue(slots, program, operand);
    if (!value || !ReadPlainReal(*value, out[k])) return false;
  }
  return true;
}

// Calls the built-in or script of a call instruction with its N arguments;
// for a built-in, Failed with nothing called when an argument is an unset
// `var` slot.
template <int N, bool Script>
Called CallWith(CRun& run, const CInstr& in, const double* r, const CCompact& program, RValue& target) {
  if constexpr (Script) {
    if (TooDeep(run, *in.node)) return Called::Error;
    // A script that leaves nothing gives the zero value where its value is
    // used; as a statement it leaves the run's result as it was.
    if (in.op != C_CALL_STATEMENT) SetReal(target, 0);
    // The script reads its arguments from the call's nodes, as the tree
    // does: for a script, that costs less than passing them from here.
    return CallScriptFixed<N>(run, *in.node, target) ? Called::Done : Called::Error;
  } else {
    RValue args[N > 0 ? N : 1];
    if (!FillArguments<N>(run, in, r, program, args)) return Called::Failed;
    if (TooDeep(run, *in.node)) return Called::Error;
    // The handler overwrites a fresh zero value.
    SetReal(target, 0);
    in.handler(run.self, run.other, N, target, args);
    return Called::Done;
  }
}

template <bool Script>
CallerFn CallerFor(int32_t arity) {
  switch (arity) {
    case 0: return CallWith<0, Script>;
    case 1: return CallWith<1, Script>;
    case 2: return CallWith<2, Script>;
    case 3: return CallWith<3, Script>;
    default: return CallWith<4, Script>;
  }
}

CallerFn CallerFor(const RToken& node) {
  return node.op == X_CALL_SCRIPT ? CallerFor<true>(node.count()) : CallerFor<false>(node.count());
}

// Values live in routines like the one below, not in the interpreter:
// leaving a scope by a computed jump does not run destructors.

// The value of a condition whose call gave `got`, no plain real: the
// comparison and the check of the condition as the tree does them. False
// after an error was recorded.
bool ConditionValue(CRun& run, const CInstr& in, const double* r, RValue& got, double& out) {
  const RToken* condition = in.statement ? in.statement : in.node;
  RValue value;
  if (!in.statement) {
    value = std::move(got);
  } else {
    const RToken& comparison = *in.statement;
    RValue right;
    if (in.b >= 0) {
      SetReal(value, r[in.b]);
      right = std::move(got);
    } else {
      value = std::move(got);
      right = comparison.children[1].value;
    }
    if (!ApplyBinary(*run.code, comparison.children[1].pos, comparison.id, right, value)) return false;
  }
  if (value.kind != VALUE_REAL) {
    RecordError(*run.code, condition->pos, in.message);
    return false;
  }
  out = value.real;
  return true;
}

}  // namespace

// Dispatch goes straight from one instruction's code to the next one's
// through a table of labels, a GNU extension.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
int32_t RunCompact(CRun& run, CCompact& program, RValue& result) {
  static const void* const kLabels[] = {
      &&load_slot, &&load_arg, &&load_field, &&load_user, &&load_global, &&load_elem,
      &&add, &&sub, &&mul, &&less, &&less_equal, &&greater, &&greater_equal, &&equal, &&not_equal,
      &&divide, &&div, &&mod, &&binary, &&neg, &&not_, &&set_slot, &&set_user, &&set_elem, &&op_slot,
      &&add_slot, &&sub_slot, &&add_slot_while_less, &&add_slot_while_less_equal, &&sub_slot_while_greater,
      &&sub_slot_while_greater_equal, &&op_user,
      &&jump_unless_less, &&jump_unless_less_equal, &&jump_unless_greater, &&jump_unless_greater_equal,
      &&jump_unless_equal, &&jump_unless_not_equal,
      &&jump, &&jump_unless_above_half, &&jump_below_half, &&jump_unless_half_or_more,
      &&condition, &&repeat_start, &&repeat_test, &&repeat_next,
      &&quick1, &&quick2, &&quick3, &&quick4, &&call_statement, &&call_assign, &&call_condition, &&finish_assign, &&tree, &&return_, &&return_value, &&retired};
  static_assert(sizeof kLabels / sizeof kLabels[0] == C_COUNT);

  double small[64];
  std::vector<double> large;
  double* r = small;
  if (program.registers > 64) {
    large.resize(static_cast<size_t>(program.registers));
    r = large.data();
  }
  std::copy(program.constants.begin(), program.constants.end(), r);
  RValue scratch;
  RValue got;  // a call's value
  const CInstr* const code = program.code.data();
  const CInstr* ip = code;
  // The `var` slots while the run has them; looked up again after anything
  // that may have made them.
  RVariable* slots = run.locals ? run.locals->slots.data() : nullptr;
#define KV_NEXT()            \
  do {                       \
    ++ip;                    \
    goto* kLabels[ip->op];   \
  } while (0)
#define KV_JUMP(target)          \
  do {                           \
    ip = code + (target);        \
    goto* kLabels[ip->op];       \
  } while (0)
// A check failed: the statement's tree routine takes over.
#define KV_FAIL() KV_JUMP(ip->fail)
#define KV_SLOTS() slots = run.locals ? run.locals->slots.data() : nullptr
#define KV_JUMP_UNLESS(label, test)                                              \
  label : {                                                                      \
    double x, y;                                                                 \
    if (!Operand(r, slots, ip->b, x) || !Operand(r, slots, ip->c, y)) KV_FAIL(); \
    if (((x - y) test 0) != ip->negate) KV_NEXT();                               \
    KV_JUMP(ip->a);                                                              \
  }

  goto* kLabels[ip->op];

load_slot : {
  if (!slots) KV_FAIL();
  const RVariable& v = slots[ip->b];
  if (v.id == CLocalFrame::kUnassigned || !ReadPlainReal(v.value, r[ip->a])) KV_FAIL();
  KV_NEXT();
}
load_arg:
  if (!ReadPlainReal(g_ArgumentSlots[ip->b], r[ip->a])) KV_FAIL();
  KV_NEXT();
load_field:
  r[ip->a] = (ip->other ? run.other : run.self)->*BuiltinField(ip->b);
  KV_NEXT();
load_user : {
  const RVariable* v = User(run, *ip);
  if (!v || !ReadPlainReal(v->value, r[ip->a])) KV_FAIL();
  KV_NEXT();
}
load_global : {
  const RVariable* v = g_GlobalVariables.Find(ip->node->id);
  if (!v || !ReadPlainReal(v->value, r[ip->a])) KV_FAIL();
  KV_NEXT();
}
load_elem : {
  int64_t i, j;
  if (!Indices(*ip, r, slots, i, j)) KV_FAIL();
  const RVariable* v;
  if (ip->local)
    v = slots && slots[ip->b].id != CLocalFrame::kUnassigned ? &slots[ip->b] : nullptr;
  else
    v = run.self->variables.Find(ip->node->id);
  const RValue* e = v ? ElementAt(*v, i, j) : nullptr;
  if (!e || !ReadPlainReal(*e, r[ip->a])) KV_FAIL();
  KV_NEXT();
}
// The operator of code `op` on operands b and c into register a, as the
// tree computes it; a refusal (a division by 0) leaves the message to the
// tree.
#define KV_BINARY(label, op)                                                     \
  label : {                                                                      \
    double x, y;                                                                 \
    if (!Operand(r, slots, ip->b, x) || !Operand(r, slots, ip->c, y) ||          \
        !RealBinary(op, x, y, r[ip->a]))                                         \
      KV_FAIL();                                                                 \
    KV_NEXT();                                                                   \
  }
  KV_BINARY(add, TK_PLUS)
  KV_BINARY(sub, TK_MINUS)
  KV_BINARY(mul, TK_TIMES)
  KV_BINARY(less, TK_LESS)
  KV_BINARY(less_equal, TK_LESS_EQUAL)
  KV_BINARY(greater, TK_GREATER)
  KV_BINARY(greater_equal, TK_GREATER_EQUAL)
  KV_BINARY(equal, TK_EQUAL)
  KV_BINARY(not_equal, TK_NOT_EQUAL)
  KV_BINARY(divide, TK_SLASH)
  KV_BINARY(div, TK_DIV)
  KV_BINARY(mod, TK_MOD)
  KV_BINARY(binary, ip->d)
neg:
  r[ip->a] = -r[ip->b];
  KV_NEXT();
not_:
  r[ip->a] = r[ip->b] < 0.5 ? 1 : 0;
  KV_NEXT();
set_slot : {
  double x;
  if (!Operand(r, slots, ip->b, x)) KV_FAIL();
  if (!slots) {
    LocalsForWrite(run);
    KV_SLOTS();
  }
  RVariable& v = slots[ip->a];
  v.id = ip->node->id;
  SetReal(v.value, x);
  if (ip->result) SetReal(result, x);
  KV_NEXT();
}
set_user : {
  double x;
  if (!Operand(r, slots, ip->b, x)) KV_FAIL();
  SetReal((ip->other ? run.other : run.self)->variables.FindOrCreate(ip->node->id).value, x);
  if (ip->result) SetReal(result, x);
  KV_NEXT();
}
set_elem : {
  int64_t i, j;
  double x;
  if (!Indices(*ip, r, slots, i, j) || !Operand(r, slots, ip->b, x)) KV_FAIL();
  if (ip->local && !slots) {
    LocalsForWrite(run);
    KV_SLOTS();
  }
  RVariable& v = ip->local ? slots[ip->e] : run.self->variables.FindOrCreate(ip->node->id);
  v.id = ip->node->id;
  RValue* e = const_cast<RValue*>(ElementAt(v, i, j));
  SetReal(e ? *e : CVariableList::ElementForWrite(v, i * kArrayDimension + j), x);
  if (ip->result) SetReal(result, x);
  KV_NEXT();
}
op_slot : {
  if (!slots) KV_FAIL();
  RVariable& v = slots[ip->a];
  double x, current, combined;
  if (!Operand(r, slots, ip->b, x) || v.id == CLocalFrame::kUnassigned || !ReadPlainReal(v.value, current) ||
      !RealBinary(ip->d, current, x, combined))
    KV_FAIL();
  v.value.real = combined;
  if (ip->result) SetReal(result, combined);
  KV_NEXT();
}
// "+=" and "-=" by operand b on `var` slot a (`v`), which holds a plain real.
#define KV_STEP(assign)                                                                                 \
  if (!slots) KV_FAIL();                                                                                \
  RVariable& v = slots[ip->a];                                                                          \
  double x;                                                                                             \
  if (!Operand(r, slots, ip->b, x) || v.id == CLocalFrame::kUnassigned || !IsPlainReal(v.value)) KV_FAIL(); \
  v.value.real assign x;
#define KV_STEP_SLOT(label, assign)                      \
  label : {                                              \
    KV_STEP(assign)                                      \
    if (ip->result) SetReal(result, v.value.real);       \
    KV_NEXT();                                           \
  }
  KV_STEP_SLOT(add_slot, +=)
  KV_STEP_SLOT(sub_slot, -=)
#define KV_STEP_AND_TEST(label, assign, test)                   \
  label : {                                                     \
    KV_STEP(assign)                                             \
    if ((v.value.real - r[ip->c]) test 0) KV_JUMP(ip->e);       \
    ip += 2;                                                    \
    goto* kLabels[ip->op];                                      \
  }
  KV_STEP_AND_TEST(add_slot_while_less, +=, <)
  KV_STEP_AND_TEST(add_slot_while_less_equal, +=, <=)
  KV_STEP_AND_TEST(sub_slot_while_greater, -=, >)
  KV_STEP_AND_TEST(sub_slot_while_greater_equal, -=, >=)
op_user : {
  RVariable* v = User(run, *ip);
  double x, current, combined;
  if (!Operand(r, slots, ip->b, x) || !v || !ReadPlainReal(v->value, current) || !RealBinary(ip->d, current, x, combined))
    KV_FAIL();
  v->value.real = combined;
  if (ip->result) SetReal(result, combined);
  KV_NEXT();
}
  KV_JUMP_UNLESS(jump_unless_less, <)
  KV_JUMP_UNLESS(jump_unless_less_equal, <=)
  KV_JUMP_UNLESS(jump_unless_greater, >)
  KV_JUMP_UNLESS(jump_unless_greater_equal, >=)
  KV_JUMP_UNLESS(jump_unless_equal, ==)
  KV_JUMP_UNLESS(jump_unless_not_equal, !=)
jump:
  KV_JUMP(ip->a);
jump_unless_above_half:
  if ((r[ip->b] > 0.5) != ip->negate) KV_NEXT();
  KV_JUMP(ip->a);
jump_below_half:
  if ((r[ip->b] < 0.5) != ip->negate) KV_JUMP(ip->a);
  KV_NEXT();
jump_unless_half_or_more:
  if ((r[ip->b] >= 0.5) != ip->negate) KV_NEXT();
  KV_JUMP(ip->a);
condition:
  if (ip->fallback) Retire(program, ip);
  if (!EvaluateCondition(run, *ip->node, ip->message, r[ip->a])) return ST_ERROR;
  KV_SLOTS();
  KV_JUMP(ip->b);
repeat_start : {
  int32_t n;
  if (!RepeatCount(run, *ip->node, n)) return ST_ERROR;
  KV_SLOTS();
  r[ip->b] = n;
  r[ip->a] = 0;
  KV_NEXT();
}
repeat_test:
  if (r[ip->a] < r[ip->b]) KV_NEXT();
  KV_JUMP(ip->c);
repeat_next:
  r[ip->a] += 1;
  KV_JUMP(ip->c);
// A quick form with N arguments.
#define KV_QUICK(label, N)                                            \
  label : {                                                           \
    double args[N];                                                   \
    if (!QuickArguments<N>(*ip, program, r, slots, args)) KV_NEXT();               \
    double value = 0;                                                 \
    if (!ip->quick(args, value)) KV_NEXT();                           \
    r[ip->a] = value;                                                 \
    if (ip->result) SetReal(result, value);                           \
    ip += 2;                                                          \
    goto* kLabels[ip->op];                                            \
  }
  KV_QUICK(quick1, 1)
  KV_QUICK(quick2, 2)
  KV_QUICK(quick3, 3)
  KV_QUICK(quick4, 4)
call_statement:
  switch (ip->caller(run, *ip, r, program, ip->result ? result : scratch)) {
    case Called::Failed: KV_FAIL();
    case Called::Error: return ST_ERROR;
    case Called::Done: break;
  }
  KV_SLOTS();
  KV_NEXT();
// A call whose value goes on in register a when it is a plain real.
#define KV_CALL_INTO_REGISTER()                          \
  switch (ip->caller(run, *ip, r, program, got)) {       \
    case Called::Failed: KV_FAIL();                      \
    case Called::Error: return ST_ERROR;                 \
    case Called::Done: break;                            \
  }                                                      \
  KV_SLOTS();                                            \
  if (ReadPlainReal(got, r[ip->a])) KV_NEXT();
call_assign : {
  KV_CALL_INTO_REGISTER()
  const int32_t status = FinishAssignment(run, *ip->statement, ip->result ? result : scratch, NumResult::Value, 0, got);
  KV_SLOTS();
  if (status != ST_NORMAL) return status;
  KV_JUMP(ip->e);
}
call_condition : {
  KV_CALL_INTO_REGISTER()
  if (!ConditionValue(run, *ip, r, got, r[ip->e])) return ST_ERROR;
  KV_JUMP(ip->f);
}
finish_assign : {
  const int32_t status =
      FinishAssignment(run, *ip->statement, ip->result ? result : scratch, NumResult::Real, r[ip->b], got);
  KV_SLOTS();
  if (status != ST_NORMAL) return status;
  KV_NEXT();
}
tree : {
  if (ip->fallback) Retire(program, ip);
  const int32_t status = ip->node->exec(run, *ip->node, ip->result ? result : scratch);
  KV_SLOTS();
  if (status == ST_NORMAL) KV_NEXT();
  if (status == ST_BREAK && ip->b != kNoTarget) KV_JUMP(ip->b);
  if (status == ST_CONTINUE && ip->c != kNoTarget) KV_JUMP(ip->c);
  return status;
}
return_:
  return ip->a;
return_value:
  SetReal(result, r[ip->a]);
  return ST_EXIT;
retired:
  KV_JUMP(ip->retired);
#undef KV_NEXT
#undef KV_JUMP
#undef KV_FAIL
#undef KV_SLOTS
#undef KV_BINARY
#undef KV_STEP
#undef KV_STEP_SLOT
#undef KV_STEP_AND_TEST
#undef KV_JUMP_UNLESS
#undef KV_CALL_INTO_REGISTER
#undef KV_QUICK
}
#pragma GCC diagnostic pop
