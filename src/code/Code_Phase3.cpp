// The third compile phase: classified tokens to the code tree.
#include "code/Code_Phase3.h"

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Code_Phase2.h"
#include "code/Variable_Main.h"
#include "runner/Support_Stack.h"

namespace {

// Only the first error of a compile is recorded; every routine returns as
// soon as one is, and the incomplete tree is never run.
class Parser {
public:
  // Both references must outlive the parser. Indexes past the last token read as TK_END, so every
  // look-ahead such as Kind(i + 1) is harmless at the end of the code.
  Parser(const CCode& code, const RTokenList2& tokens) : code_(code), t_(tokens) {}

  // With no tokens the root is an empty-program node. Because Pos(0) falls back to 1 when there
  // are no tokens, that node sits at position 1.
  void Program(RToken& root) {
    if (Kind(0) == TK_END) {
      root.kind = NK_EMPTY_PROGRAM;
      root.pos = Pos(0);
      return;
    }
    if (Kind(0) == TK_BEGIN) {
      // A whole-program block: no semicolons may follow it.
      size_t i = Block(0, root);
      // For `{ a = 1 } b = 2` the block ends at `}`, and the error is placed at `b`.
      if (!Failed() && Kind(i) != TK_END) Error(i, "Program ends before end of the code.");
      return;
    }
    // Otherwise the statements up to the end become the children of one block. No closing "}" is
    // required, and none is accepted.
    root.kind = NK_BLOCK;
    root.pos = Pos(0);
    size_t i = 0;
    while (!Failed() && Kind(i) != TK_END) i = Statement(i, root.children.emplace_back());
  }

  // Empty expression code compiles to the constant 0.
  void Expression(RToken& root) {
    if (Kind(0) == TK_END) {
      root.kind = NK_CONSTANT;
      root.pos = Pos(0);
      root.value = RValue(0.0);
      return;
    }
    Expr(0, root);
  }

private:
  bool Failed() const { return g_Error.recorded; }
  // Any index past the end reads as TK_END. Every loop in the parser stops on it.
  int32_t Kind(size_t i) const { return i < t_.size() ? t_[i].kind : TK_END; }
  // Past the end, the last token's position is used, so an error at the end of the code points at
  // its final token.
  int32_t Pos(size_t i) const { return i < t_.size() ? t_[i].pos : (t_.empty() ? 1 : t_.back().pos); }
  void Error(size_t i, std::string_view message) { RecordError(code_, Pos(i), message); }
  // Code nested so deeply that the stack would not hold it is refused.
  bool TooDeep(size_t i) {
    // Statement, Binary and Primary call this check on entry. Those are the points through which
    // all recursion passes.
    if (!stack_guard::Low()) return false;
    Error(i, "Code is nested too deeply.");
    return true;
  }
  static bool IsAssignment(int32_t kind) {
    // The range test relies on the codes from TK_ASSIGN to TK_DIV_ASSIGN being consecutive. The
    // remaining assignment operators are tested one by one.
    return (kind >= TK_ASSIGN && kind <= TK_DIV_ASSIGN) || kind == TK_OR_ASSIGN || kind == TK_AND_ASSIGN ||
           kind == TK_XOR_ASSIGN;
  }

  // "{" statements "}"; the node's position is the token after "{".
  size_t Block(size_t i, RToken& node) {
    // `i` is the "{" itself. For `{}` the position is that of the "}".
    node.kind = NK_BLOCK;
    node.pos = Pos(i + 1);
    return Statements(i + 1, node);
  }

  // Statements up to "}", appended to the node's children; returns the
  // index after the "}".
  size_t Statements(size_t i, RToken& node) {
    // Each statement gets its child slot before it is parsed. A failed statement therefore leaves
    // a partly filled child, which is harmless because the tree is never run.
    while (!Failed()) {
      if (Kind(i) == TK_BLOCK_END) return i + 1;
      if (Kind(i) == TK_END) {
        Error(i, "Symbol } expected.");
        return i;
      }
      i = Statement(i, node.children.emplace_back());
    }
    return i;
  }

  size_t SkipSemicolons(size_t i) const {
    while (Kind(i) == TK_SEMICOLON) ++i;
    return i;
  }

  // Statement is the only place that skips semicolons. That makes them optional between statements
  // and allows runs of them, as in `a = 1;;; b = 2`.
  size_t Statement(size_t i, RToken& node) {
    if (TooDeep(i)) return i;
    i = StatementBody(i, node);
    return Failed() ? i : SkipSemicolons(i);
  }

  // The first token chooses the statement. Anything that is not a keyword, "{" or a function name
  // must be an assignment.
  size_t StatementBody(size_t i, RToken& node) {
    const int32_t kind = Kind(i);
    switch (kind) {
      case TK2_FUNCTION:
        return Call(i, node);
      case TK_BEGIN:
        return Block(i, node);
      // The children are the condition, the then-statement and an optional else-statement. Since
      // Statement has already eaten the semicolons, `if a b = 1; else b = 2` finds the `else`.
      case TK_IF: {
        node.kind = NK_IF;
        node.pos = Pos(i + 1);
        i = Expr(i + 1, node.children.emplace_back());
        if (Failed()) return i;
        if (Kind(i) == TK_THEN) ++i;
        i = Statement(i, node.children.emplace_back());
        if (Failed()) return i;
        if (Kind(i) == TK_ELSE) i = Statement(i + 1, node.children.emplace_back());
        return i;
      }
      case TK_WHILE: {
        node.kind = NK_WHILE;
        node.pos = Pos(i + 1);
        i = Expr(i + 1, node.children.emplace_back());
        if (Failed()) return i;
        if (Kind(i) == TK_DO) ++i;
        return Statement(i, node.children.emplace_back());
      }
      // The children are the body, then the condition after the required `until`.
      case TK_DO: {
        node.kind = NK_DO;
        node.pos = Pos(i + 1);
        i = Statement(i + 1, node.children.emplace_back());
        if (Failed()) return i;
        if (Kind(i) != TK_UNTIL) {
          Error(i, "Keyword until expected.");
          return i;
        }
        return Expr(i + 1, node.children.emplace_back());
      }
      // Takes the form `for (init cond; step) body` with four children. In `for (i = 0; i < 3; i
      // += 1)` the init Statement also eats its ";". The ";" after the condition is optional. The
      // step must be followed by ")".
      case TK_FOR: {
        node.kind = NK_FOR;
        ++i;
        node.pos = Pos(i);
        if (Kind(i) != TK_OPEN) {
          Error(i, "Symbol ( expected.");
          return i;
        }
        i = Statement(i + 1, node.children.emplace_back());
        if (Failed()) return i;
        i = Expr(i, node.children.emplace_back());
        if (Failed()) return i;
        if (Kind(i) == TK_SEMICOLON) ++i;
        i = Statement(i, node.children.emplace_back());
        if (Failed()) return i;
        if (Kind(i) != TK_CLOSE) {
          Error(i, "Symbol ) expected.");
          return i;
        }
        return Statement(i + 1, node.children.emplace_back());
      }
      // The children are the count expression and the repeated statement. No keyword separates
      // them.
      case TK_REPEAT: {
        node.kind = NK_REPEAT;
        node.pos = Pos(i + 1);
        i = Expr(i + 1, node.children.emplace_back());
        if (Failed()) return i;
        return Statement(i, node.children.emplace_back());
      }
      case TK_EXIT:
      case TK_BREAK:
      case TK_CONTINUE:
        // The token code itself becomes the node kind. The later pass maps these only while
        // NK_EXIT, NK_BREAK and NK_CONTINUE carry the same codes.
        node.kind = kind;
        node.pos = Pos(i);
        return i + 1;
      case TK_WITH: {
        node.kind = NK_WITH;
        node.pos = Pos(i + 1);
        i = Expr(i + 1, node.children.emplace_back());
        if (Failed()) return i;
        if (Kind(i) == TK_DO) ++i;
        return Statement(i, node.children.emplace_back());
      }
      // The value is required. A bare `return;` reaches Expr at ";" and records "Unexpected symbol
      // in expression."
      case TK_RETURN:
        node.kind = NK_RETURN;
        node.pos = Pos(i + 1);
        return Expr(i + 1, node.children.emplace_back());
      // Child 0 is the value. The labels and statements inside the braces follow as flat siblings,
      // and Statements consumes the closing "}".
      case TK_SWITCH: {
        node.kind = NK_SWITCH;
        node.pos = Pos(i + 1);
        i = Expr(i + 1, node.children.emplace_back());
        if (Failed()) return i;
        if (Kind(i) != TK_BEGIN) {
          Error(i, "Symbol { expected.");
          return i;
        }
        return Statements(i + 1, node);
      }
      // A label holds only its value. The statements after it are separate siblings in the
      // enclosing list.
      case TK_CASE: {
        node.kind = NK_CASE;
        node.pos = Pos(i + 1);
        i = Expr(i + 1, node.children.emplace_back());
        if (Failed()) return i;
        if (Kind(i) != TK_COLON) {
          Error(i, "Symbol : expected.");
          return i;
        }
        return i + 1;
      }
      case TK_DEFAULT:
        node.kind = NK_DEFAULT;
        node.pos = Pos(i + 1);
        if (Kind(i + 1) != TK_COLON) {
          Error(i + 1, "Symbol : expected.");
          return i + 1;
        }
        return i + 2;
      // Each name becomes a constant child that carries the variable id. Commas are optional, and
      // the list stops at the first token that is not a variable, so `var a, b` gives two children
      // and a bare `var` gives none.
      case TK_VAR: {
        node.kind = NK_VAR;
        node.pos = Pos(i + 1);
        ++i;
        while (Kind(i) == TK2_VARIABLE) {
          if (t_[i].id <= kMaxBuiltinVariableId) {
            Error(i, "Cannot redeclare a builtin variable.");
            return i;
          }
          RToken& name = node.children.emplace_back();
          name.kind = NK_CONSTANT;
          name.id = t_[i].id;
          name.pos = Pos(i);
          ++i;
          if (Kind(i) == TK_COMMA) ++i;
        }
        return i;
      }
      // The ";" is not consumed here. Statement's SkipSemicolons consumes it, so the parser still
      // advances.
      case TK_SEMICOLON:
        node.kind = NK_EMPTY_STATEMENT;
        node.pos = Pos(i);
        return i;
      case TK_END:
        Error(i, "Unexpected end of code reached.");
        return i;
      default:
        return Assignment(i, node);
    }
  }

  // The target is parsed as any postfix expression and only then checked. `-a = 1` and `f(x) = 1`
  // therefore fail with "Variable name expected." at the token after the target. The node's id
  // keeps the assignment operator.
  size_t Assignment(size_t i, RToken& node) {
    node.kind = NK_ASSIGN;
    node.pos = Pos(i);
    RToken& target = node.children.emplace_back();
    i = Postfix(i, target);
    if (Failed()) return i;
    if (target.kind != NK_VARIABLE) {
      Error(i, "Variable name expected.");
      return i;
    }
    if (!IsAssignment(Kind(i))) {
      Error(i, "Assignment operator expected.");
      return i;
    }
    node.id = Kind(i);
    return Expr(i + 1, node.children.emplace_back());
  }

  // The binary levels, loosest first.
  static int Level(int32_t kind) {
    // The levels run from 1 (loosest) to 6. A 0 ends Binary's loop. "=" sits at level 2, so in `a
    // = b = c` the statement assigns the comparison `b = c` to `a`.
    switch (kind) {
      case TK_AND: case TK_OR: case TK_XOR: return 1;
      case TK_ASSIGN: case TK_LESS: case TK_LESS_EQUAL: case TK_EQUAL: case TK_NOT_EQUAL:
      case TK_GREATER_EQUAL: case TK_GREATER: return 2;
      case TK_BIT_OR: case TK_BIT_AND: case TK_BIT_XOR: return 3;
      case TK_SHIFT_LEFT: case TK_SHIFT_RIGHT: return 4;
      case TK_PLUS: case TK_MINUS: return 5;
      case TK_TIMES: case TK_SLASH: case TK_DIV: case TK_MOD: return 6;
      default: return 0;
    }
  }

  size_t Expr(size_t i, RToken& node) { return Binary(i, node, 1); }

  // Left-associative binary operators of `level` and tighter.
  size_t Binary(size_t i, RToken& node, int level) {
    // Each level recurses to the next tighter one, and level 7 reaches Postfix. The loop then
    // wraps the node built so far as the left child, so `a - b - c` becomes ((a - b) - c).
    if (TooDeep(i)) return i;
    if (level > 6) return Postfix(i, node);
    i = Binary(i, node, level + 1);
    while (!Failed() && Level(Kind(i)) == level) {
      // `node` is the caller's slot, possibly inside a parent's children. Its contents must be
      // moved out before the slot is reset to the new binary node.
      RToken left = std::move(node);
      node = RToken{};
      node.kind = NK_BINARY;
      node.id = Kind(i) == TK_ASSIGN ? TK_ASSIGN : Kind(i);
      node.pos = left.pos;
      node.children.push_back(std::move(left));
      i = Binary(i + 1, node.children.emplace_back(), level + 1);
    }
    return i;
  }

  // Each "." rebuilds the node as the variable after the dot. The expression before the dot
  // replaces that variable's placeholder owner at child 0. `p.q.r` is thus r owned by (q owned by
  // p).
  size_t Postfix(size_t i, RToken& node) {
    i = Primary(i, node);
    while (!Failed() && Kind(i) == TK_DOT) {
      if (Kind(i + 1) != TK2_VARIABLE) {
        Error(i + 1, "Variable name expected.");
        return i + 1;
      }
      RToken owner = std::move(node);
      node = RToken{};
      i = Variable(i + 1, node);
      if (!Failed()) node.children[0] = std::move(owner);
    }
    return i;
  }

  // A unary operator applies to a postfix operand only, so `-a * b` parses as (-a) * b.
  // Parentheses add no node, because the inner expression is written straight into `node`.
  size_t Primary(size_t i, RToken& node) {
    if (TooDeep(i)) return i;
    switch (Kind(i)) {
      case TK2_CONSTANT:
        node.kind = NK_CONSTANT;
        node.pos = Pos(i);
        node.value = t_[i].value;
        return i + 1;
      case TK2_FUNCTION:
        return Call(i, node);
      case TK2_VARIABLE:
        return Variable(i, node);
      case TK_OPEN:
        i = Expr(i + 1, node);
        if (Failed()) return i;
        if (Kind(i) != TK_CLOSE) {
          Error(i, "Symbol ) expected.");
          return i;
        }
        return i + 1;
      case TK_NOT:
      case TK_PLUS:
      case TK_MINUS:
      case TK_BIT_NOT:
        node.kind = NK_UNARY;
        node.id = Kind(i);
        node.pos = Pos(i);
        return Postfix(i + 1, node.children.emplace_back());
      default:
        Error(i, "Unexpected symbol in expression.");
        return i;
    }
  }

  // Expressions separated by "," up to `close` (a "," right before it is
  // accepted), appended to the node's children; returns the index of the
  // closing token.
  size_t List(size_t i, RToken& node, int32_t close, const char* atEnd, const char* otherwise) {
    // An empty list such as `f()` returns at once. On an error, the index of the offending token
    // is returned.
    for (;;) {
      if (Kind(i) == close) return i;
      if (Kind(i) == TK_END) {
        Error(i, atEnd);
        return i;
      }
      i = Expr(i, node.children.emplace_back());
      if (Failed()) return i;
      if (Kind(i) == TK_COMMA) {
        ++i;
      } else if (Kind(i) != close) {
        Error(i, otherwise);
        return i;
      }
    }
  }

  // The arguments become the children. Builtin functions, below kScriptIdBase, need exactly the
  // count that FunctionArgCount gives when it is not negative. Scripts take any count, and no call
  // may have more than 16 arguments. The error is placed at the ")".
  size_t Call(size_t i, RToken& node) {
    node.kind = NK_CALL;
    node.id = t_[i].id;
    node.pos = Pos(i);
    i = List(i + 2, node, TK_CLOSE, "Symbol ) expected.", "Symbol , or ) expected.");
    if (Failed()) return i;
    const int32_t count = node.count();
    const int32_t wanted = node.id < kScriptIdBase ? FunctionArgCount(node.id) : -1;
    if (count > 16 || (wanted >= 0 && wanted != count)) {
      Error(i, "Wrong number of arguments to function or script.");
      return i;
    }
    return i + 1;
  }

  // Child 0 is always the owner. It is the OWNER_NONE_GIVEN constant unless Postfix swaps in the
  // expression before a dot. Index expressions become children 1 and 2.
  size_t Variable(size_t i, RToken& node) {
    if (Kind(i) != TK2_VARIABLE) {
      Error(i, "Variable name expected.");
      return i;
    }
    node.kind = NK_VARIABLE;
    node.id = t_[i].id;
    node.pos = Pos(i);
    RToken& owner = node.children.emplace_back();
    owner.kind = NK_CONSTANT;
    owner.value = RValue(static_cast<double>(OWNER_NONE_GIVEN));
    owner.pos = Pos(i + 1);
    ++i;
    if (Kind(i) != TK_OPEN_INDEX) return i;
    i = List(i + 1, node, TK_CLOSE_INDEX, "Symbol ] expected.", "Symbol , or ] expected.");
    if (Failed()) return i;
    ++i;
    // The count includes the owner, so `a[1,2,3]` gives 4 and is refused.
    if (node.count() > 3) {
      Error(i, "Only 1- and 2-dimensional arrays are supported.");
      return i;
    }
    return i;
  }

  const CCode& code_;
  const RTokenList2& t_;
};

}  // namespace

// The error flag is cleared and the root reset first. Failed() must reflect only this compile, and
// no earlier tree may remain.
bool ParseCode(CCode& code, const RTokenList2& tokens) {
  // Code may be compiled before any has run; the depth checks need the
  // limit either way.
  stack_guard::Init();
  ClearErrorFlag();
  code.root = RToken{};
  Parser parser(code, tokens);
  if (code.codeKind == CODE_PROGRAM)
    parser.Program(code.root);
  else
    parser.Expression(code.root);
  return !g_Error.recorded;
}
