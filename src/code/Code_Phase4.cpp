/*
 * Runs two passes over a parsed code tree. ResolveCode walks it bottom-up and caps its height. It
 * also records the ids named by `var` statements, so that owner-less uses of those names visited
 * afterwards become locals. It turns variables whose owner is a constant and which have no index
 * into simple variables, and it folds unary and binary operations on constants into constant
 * nodes. PrepareCode then walks the resolved tree, gives every node an interpreter operation and
 * numbers the local slots in code.localIds. Simple variables and folded constants exist only after
 * ResolveCode, so PrepareCode expects its output.
 */
#include "code/Code_Phase4.h"

#include <algorithm>
#include <new>

#include "code/Code_Error.h"
#include "code/Code_Interp.h"
#include "code/Code_Main.h"
#include "code/Code_Operator.h"
#include "code/Code_Ops.h"
#include "code/Code_Phase1.h"
#include "code/Variable_Main.h"
#include "runner/Support_Number.h"

namespace {

// The height a code tree may reach (a chain a + b + c ... is as high as it
// is long): the interpreter walks expressions without looking at the
// stack, and this keeps them within the stack's margin.
constexpr int kMaxTreeHeight = 5000;

class Resolver {
public:
  // The only state carried across nodes is `declared_`, which is filled in visiting order.
  explicit Resolver(const CCode& code) : code_(code) {}

  // Returns the height of the node's tree.
  int Visit(RToken& node) {
    // The walk is post-order. A leaf has height 1, and each parent adds one to its tallest child.
    // After an error it stops descending and returns.
    int height = 0;
    for (RToken& child : node.children) {
      height = std::max(height, Visit(child));
      if (g_Error.recorded) return height;
    }
    if (++height > kMaxTreeHeight) {
      RecordError(code_, node.pos, "Code is nested too deeply.");
      return height;
    }
    Fold(node);
    // A constant, including one just folded, counts as height 1. A chain like `1 + 2 + 3` that
    // folds away therefore adds nothing to its parents.
    return node.kind == NK_CONSTANT ? 1 : height;
  }

private:
  // Only declarations, variables and operations on constants change. Because children are folded
  // first, `-(2 * 3)` folds from the bottom up into a single constant.
  void Fold(RToken& node) {
    switch (node.kind) {
      case NK_VAR:
        // Duplicates are kept and the list is never emptied during a walk. A `var` in one branch
        // makes the name local in every node visited after it.
        for (const RToken& name : node.children) declared_.push_back(name.id);
        break;
      case NK_VARIABLE: {
        RToken& owner = node.children[0];
        if (owner.kind != NK_CONSTANT) break;
        // Only names written without an owner become locals. Both `self.x` and a computed owner
        // keep their meaning.
        if (owner.value.kind == VALUE_REAL && owner.value.real == OWNER_NONE_GIVEN &&
            std::find(declared_.begin(), declared_.end(), node.id) != declared_.end())
          owner.value.real = OWNER_LOCAL;
        // Only an unindexed variable with a constant owner becomes simple. Its owner is rounded to
        // an integer here, once and for all.
        if (node.count() != 1) break;
        if (owner.value.kind == VALUE_STRING) {
          RecordError(code_, owner.pos, "Left hand side must be a real value.");
          return;
        }
        node.kind = NK_SIMPLE_VARIABLE;
        node.owner = static_cast<int32_t>(RoundToInt(owner.value.real));
        break;
      }
      case NK_UNARY: {
        RToken& operand = node.children[0];
        if (operand.kind != NK_CONSTANT) break;
        RValue v = operand.value;
        // A false result leaves the node unfolded. Visit's callers stop on the recorded error.
        if (!ApplyUnary(code_, operand.pos, node.id, v)) return;
        MakeConstant(node, std::move(v));
        break;
      }
      case NK_BINARY: {
        RToken& left = node.children[0];
        RToken& right = node.children[1];
        if (left.kind != NK_CONSTANT || right.kind != NK_CONSTANT) break;
        RValue v = left.value;
        try {
          // The left value is copied into `v` and combined with the right one in place, so `v`
          // holds the result. `2 * 3` thus becomes one constant node.
          if (!ApplyBinary(code_, right.pos, node.id, right.value, v)) return;
        } catch (const std::bad_alloc&) {
          // A value too large to make is left to the run, which fails there
          // as any failed allocation does; the program still compiles.
          break;
        }
        MakeConstant(node, std::move(v));
        break;
      }
      default:
        break;
    }
  }

  static void MakeConstant(RToken& node, RValue value) {
    node.kind = NK_CONSTANT;
    node.value = std::move(value);
    // Dropping the children makes the folded node a leaf, which Visit then counts as height 1.
    node.children.clear();
  }

  const CCode& code_;
  // Ids named by the `var` statements visited so far.
  std::vector<int32_t> declared_;
};

// Works out operations bottom-up and numbers the `var` slots.
class Preparer {
public:
  explicit Preparer(CCode& code) : code_(code) {}

  // Post-order matters here. AssignmentOp and IsPlainRead inspect the `op` of the children, which
  // must already be set.
  void Visit(RToken& node) {
    for (RToken& child : node.children) Visit(child);
    node.op = OpOf(node);
    BindNode(node);
  }

private:
  // The first use of an id takes the next slot. localIds' index therefore equals the slot,
  // provided localIds and localSlots grow together. Locals a, b, a get the slots 0, 1, 0.
  int32_t SlotOf(int32_t id) {
    auto it = std::find(code_.localIds.begin(), code_.localIds.end(), id);
    if (it != code_.localIds.end()) return static_cast<int32_t>(it - code_.localIds.begin());
    code_.localIds.push_back(id);
    return code_.localSlots++;
  }

  // Only "argument" followed by 0 to 15 in plain digits matches, and that number becomes the slot.
  // "argument" alone, "argument05" and "argument16" are refused.
  static bool IsArgument(int32_t id, int32_t& number) {
    const RBuiltinVariable* v = BuiltinVariable(id);
    if (!v || v->name.size() < 9 || v->name.compare(0, 8, "argument") != 0) return false;
    std::string_view digits = std::string_view(v->name).substr(8);
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    if (n > 15 || (digits.size() > 1 && digits[0] == '0')) return false;
    number = n;
    return true;
  }

  // Reads that change nothing, so that evaluating them cannot change the
  // variable being assigned.
  static bool IsPlainRead(const RToken& n) {
    // The op values were set by the post-order walk before the parent asks.
    switch (n.op) {
      case X_CONST: case X_VAR_SELF: case X_VAR_OTHER: case X_VAR_GLOBAL: case X_VAR_LOCAL: case X_VAR_ARGUMENT:
        return true;
      default:
        return false;
    }
  }

  // Element targets are checked first, then `other`. Any other target that is not a simple local
  // or self variable, such as a global or a specific owner, takes the general S_ASSIGN.
  static uint16_t AssignmentOp(const RToken& node) {
    const RToken& target = node.children[0];
    const RToken& value = node.children[1];
    if (target.op == X_ELEM_LOCAL) return S_ASSIGN_ELEM_LOCAL;
    if (target.op == X_ELEM_SELF) return S_ASSIGN_ELEM_SELF;
    if (target.kind == NK_SIMPLE_VARIABLE && target.op == X_VAR_OTHER) return S_ASSIGN_OTHER;
    if (target.kind != NK_SIMPLE_VARIABLE || (target.op != X_VAR_LOCAL && target.op != X_VAR_SELF)) return S_ASSIGN;
    const bool local = target.op == X_VAR_LOCAL;
    // v = v + e: the left operand is the target itself.
    if (node.id == TK_ASSIGN && value.op == X_ADD) {
      // X_ADD appears only when the right operand is not a real constant. `s = s + "a"` becomes an
      // append, while `s = s + 1`, which is X_ADD_RC, does not.
      const RToken& left = value.children[0];
      if (left.op == target.op && left.id == target.id && left.owner == target.owner && IsPlainRead(value.children[1]))
        return local ? S_APPEND_LOCAL : S_APPEND_SELF;
    }
    // A local stepped by a real constant, as in `i += 1` or `i -= 2`, takes S_STEP_LOCAL. `i *= 2`
    // does not.
    if (local && (node.id == TK_ADD_ASSIGN || node.id == TK_SUB_ASSIGN) && value.op == X_CONST &&
        IsPlainReal(value.value))
      return S_STEP_LOCAL;
    return local ? S_ASSIGN_LOCAL : S_ASSIGN_SELF;
  }

  // Ops are chosen from the node's kind and, for variables, from their owner and id. Locals get
  // their slot here.
  uint16_t OpOf(RToken& node) {
    switch (node.kind) {
      case NK_CONSTANT: return X_CONST;
      case NK_CALL: return node.id >= kScriptIdBase ? X_CALL_SCRIPT : X_CALL_BUILTIN;
      case NK_SIMPLE_VARIABLE: {
        const bool builtin = node.id <= kMaxBuiltinVariableId;
        const bool instance = node.owner == OWNER_SELF || node.owner == OWNER_NONE_GIVEN || node.owner == OWNER_OTHER;
        // A global owner is tested first, then a local owner. Builtin names on self, other or an
        // unstated owner become argument or builtin reads. `other.argument0` therefore reads
        // argument 0 as well.
        if (node.owner == OWNER_GLOBAL) return X_VAR_GLOBAL;
        if (node.owner == OWNER_LOCAL) {
          node.slot = SlotOf(node.id);
          return X_VAR_LOCAL;
        }
        if (instance && builtin) {
          int32_t number;
          if (IsArgument(node.id, number)) {
            node.slot = number;
            return X_VAR_ARGUMENT;
          }
          return X_VAR_BUILTIN;
        }
        if (instance) return node.owner == OWNER_OTHER ? X_VAR_OTHER : X_VAR_SELF;
        // Owners such as an object or instance number fall back to the general X_VAR.
        return X_VAR;
      }
      case NK_VARIABLE: {
        const RToken& owner = node.children[0];
        // A computed owner is known only at run time, so the general path is used.
        if (owner.kind != NK_CONSTANT || owner.value.kind != VALUE_REAL) return X_VAR;
        if (owner.value.real == OWNER_LOCAL) {
          node.slot = SlotOf(node.id);
          return X_ELEM_LOCAL;
        }
        const bool self = owner.value.real == OWNER_SELF || owner.value.real == OWNER_NONE_GIVEN;
        if (self && node.id > kMaxBuiltinVariableId) return X_ELEM_SELF;
        return X_VAR;
      }
      case NK_UNARY:
        // Only `not` and `-` get their own ops. `+` and bit-not share X_UNARY.
        return node.id == TK_NOT ? X_NOT : node.id == TK_MINUS ? X_NEG : X_UNARY;
      case NK_BINARY: {
        const RToken& right = node.children[1];
        // The constant right value is copied into the node for the *_RC ops, as in `x < 10`
        // becoming X_LESS_RC. Operators without their own form, `/` among them, take X_BINARY_RC.
        if (right.kind == NK_CONSTANT && right.value.kind == VALUE_REAL) {
          node.value = right.value;
          switch (node.id) {
            case TK_PLUS: return X_ADD_RC;
            case TK_MINUS: return X_SUB_RC;
            case TK_TIMES: return X_MUL_RC;
            case TK_LESS: return X_LESS_RC;
            case TK_LESS_EQUAL: return X_LESS_EQUAL_RC;
            case TK_GREATER: return X_GREATER_RC;
            case TK_GREATER_EQUAL: return X_GREATER_EQUAL_RC;
            // An "=" inside an expression is a comparison, so it shares the equality ops.
            case TK_ASSIGN: case TK_EQUAL: return X_EQUAL_RC;
            case TK_NOT_EQUAL: return X_NOT_EQUAL_RC;
            default: return X_BINARY_RC;
          }
        }
        switch (node.id) {
          case TK_PLUS: return X_ADD;
          case TK_MINUS: return X_SUB;
          case TK_TIMES: return X_MUL;
          case TK_SLASH: return X_DIV_REAL;
          case TK_LESS: return X_LESS;
          case TK_LESS_EQUAL: return X_LESS_EQUAL;
          case TK_GREATER: return X_GREATER;
          case TK_GREATER_EQUAL: return X_GREATER_EQUAL;
          case TK_ASSIGN: case TK_EQUAL: return X_EQUAL;
          case TK_NOT_EQUAL: return X_NOT_EQUAL;
          default: return X_BINARY;
        }
      }
      case NK_BLOCK: return S_BLOCK;
      case NK_ASSIGN: return AssignmentOp(node);
      case NK_IF: return S_IF;
      case NK_WHILE: return S_WHILE;
      case NK_DO: return S_DO;
      case NK_FOR: return S_FOR;
      case NK_REPEAT: return S_REPEAT;
      case NK_EXIT: return S_EXIT;
      case NK_BREAK: return S_BREAK;
      case NK_CONTINUE: return S_CONTINUE;
      case NK_WITH: return S_WITH;
      case NK_RETURN: return S_RETURN;
      case NK_SWITCH: return S_SWITCH;
      case NK_CASE: return S_CASE;
      case NK_DEFAULT: return S_DEFAULT;
      case NK_VAR: return S_VAR;
      case NK_EMPTY_STATEMENT: return S_EMPTY;
      case NK_EMPTY_PROGRAM: return S_EMPTY_PROGRAM;
      default: return S_EMPTY;
    }
  }

  CCode& code_;
};

}  // namespace

// The flag is cleared so that only errors from this pass decide the result.
bool ResolveCode(CCode& code) {
  ClearErrorFlag();
  Resolver resolver(code);
  resolver.Visit(code.root);
  return !g_Error.recorded;
}

void PrepareCode(CCode& code) {
  // The slot numbering restarts, so preparing the same code twice gives the same slots.
  code.localIds.clear();
  code.localSlots = 0;
  Preparer preparer(code);
  preparer.Visit(code.root);
}
