// A piece of program text and its compiled code tree.
//
// Every piece of program text in a game is a CCode: scripts, code actions,
// expression arguments, creation code, constant values, strings given to
// execute_string. It compiles once, in four phases (tokens, classified
// tokens, the tree, resolution and folding), and the interpreter then walks
// the tree directly each time the code runs; loops are turned into a compact
// form the first time they run (Code_Compact.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/Code_Site.h"
#include "code/Variable_Value.h"

constexpr int32_t CODE_PROGRAM = 1;
constexpr int32_t CODE_EXPRESSION = 2;
constexpr int32_t CODE_CONSTANT = 3;  // an expression that folded to one constant

// Node kinds. Statement kinds reuse the token codes of their keyword.
enum NodeKind : int32_t {
  NK_EMPTY_PROGRAM = -2,
  NK_EMPTY_STATEMENT = -1,
  NK_CONSTANT = 5,
  NK_CALL = 6,
  NK_VARIABLE = 7,
  NK_SIMPLE_VARIABLE = 8,
  NK_IF = 13,
  NK_WHILE = 16,
  NK_DO = 17,
  NK_FOR = 18,
  NK_REPEAT = 20,
  NK_EXIT = 21,
  NK_BREAK = 22,
  NK_CONTINUE = 23,
  NK_WITH = 24,
  NK_RETURN = 25,
  NK_SWITCH = 26,
  NK_CASE = 27,
  NK_DEFAULT = 28,
  NK_VAR = 29,
  NK_ASSIGN = 101,
  NK_BLOCK = 1000,
  NK_UNARY = 1010,
  NK_BINARY = 1011,
};

// The owner numbers of variables.
constexpr int32_t OWNER_SELF = -1;
constexpr int32_t OWNER_OTHER = -2;
constexpr int32_t OWNER_ALL = -3;
constexpr int32_t OWNER_NOONE = -4;
constexpr int32_t OWNER_GLOBAL = -5;
constexpr int32_t OWNER_NONE_GIVEN = -6;
constexpr int32_t OWNER_LOCAL = -7;

// Function ids: a built-in function's position in the table, or a script's
// index + 100000.
constexpr int32_t kScriptIdBase = 100000;

struct CRun;
struct RToken;
struct CCompact;

// The compact form of a loop (Code_Compact.cpp), made the first time the
// loop runs. A copied or moved node starts without one: the form points
// into the tree it was made from.
class CCompactSlot {
public:
  CCompactSlot() = default;
  CCompactSlot(const CCompactSlot&) noexcept {}
  CCompactSlot(CCompactSlot&&) noexcept {}
  CCompactSlot& operator=(const CCompactSlot&) noexcept {
    Reset();
    return *this;
  }
  CCompactSlot& operator=(CCompactSlot&&) noexcept {
    Reset();
    return *this;
  }
  ~CCompactSlot() { Reset(); }
  void Reset() noexcept;

  CCompact* program = nullptr;
  bool tried = false;  // a loop that has no compact form is not tried again
};
using EvalFn = bool (*)(CRun& run, const RToken& node, RValue& out);
using ExecFn = int32_t (*)(CRun& run, const RToken& node, RValue& result);
// What evaluating a node for a number gave: a plain real (a real without
// text) in `real`, any other value in `value`, or an error.
enum class NumResult : uint8_t { Real, Value, Error };
using NumFn = NumResult (*)(CRun& run, const RToken& node, double& real, RValue& value);

// One node of a code tree; it owns its children.
struct RToken {
  int32_t kind = 0;
  int32_t id = 0;     // function id, variable id or operator code
  int32_t owner = 0;  // simple variables: the owner number
  int32_t pos = 0;    // 1-based character position for messages
  RValue value;       // constants: the value
  std::vector<RToken> children;
  // Set once the tree is final, for the interpreter: the node's operation
  // with its operands' shapes worked out in advance.
  uint16_t op = 0;
  int32_t slot = -1;  // variables: the slot of a `var` variable in the run
  // The interpreter's routines for this node as an expression and as a
  // statement.
  EvalFn eval = nullptr;
  NumFn num = nullptr;
  ExecFn exec = nullptr;
  mutable CCompactSlot compact;

  int32_t count() const { return static_cast<int32_t>(children.size()); }
};

class CCode {
public:
  // A program, or an expression when `isExpression`.
  CCode(std::string_view text, bool isExpression);

  // Runs the four phases; on failure the message is in the error buffer.
  bool Compile();

  int32_t codeKind = CODE_PROGRAM;
  bool compiled = false;
  std::string text;
  RToken root;
  RValue constValue;  // CODE_CONSTANT: the folded value
  // The number of `var` slots a run of this code needs.
  int32_t localSlots = 0;
  // The variable ids of those slots, in slot order.
  std::vector<int32_t> localIds;
  RCodeSite site;
};
