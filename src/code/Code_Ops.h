// The operations of code-tree nodes as the interpreter dispatches them. A
// node's kind says what it is; its operation also says which of the
// variants of that kind it is (a variable of self, a local slot, a sum of
// two reals...), worked out once when the code is compiled.
#pragma once

#include <cstdint>

enum Op : uint16_t {
  // Expressions.
  X_CONST,
  X_CALL_BUILTIN,
  X_CALL_SCRIPT,
  X_VAR_SELF,      // simple variable of self: a user variable
  X_VAR_OTHER,     // simple variable of other: a user variable
  X_VAR_GLOBAL,    // simple global variable
  X_VAR_LOCAL,     // simple `var` variable with a slot
  X_VAR_ARGUMENT,  // argument0 to argument15 of self or other: slot = the number
  X_VAR_BUILTIN,   // simple built-in variable of self or other
  X_VAR,           // any other variable: owner and indices evaluated at run time
  X_ELEM_LOCAL,    // an array element of a `var` slot: only the indices evaluated
  X_ELEM_SELF,     // an array element of a user variable of self
  X_NOT,
  X_NEG,
  X_UNARY,
  X_ADD,
  X_SUB,
  X_MUL,
  X_DIV_REAL,
  X_LESS,
  X_LESS_EQUAL,
  X_GREATER,
  X_GREATER_EQUAL,
  X_EQUAL,
  X_NOT_EQUAL,
  X_BINARY,
  // Binary operators whose right operand is a real constant (kept in the
  // node's value): the constant needs no evaluation.
  X_ADD_RC,
  X_SUB_RC,
  X_MUL_RC,
  X_LESS_RC,
  X_LESS_EQUAL_RC,
  X_GREATER_RC,
  X_GREATER_EQUAL_RC,
  X_EQUAL_RC,
  X_NOT_EQUAL_RC,
  X_BINARY_RC,
  // Statements.
  S_BLOCK,
  S_ASSIGN,
  // Assignments to a simple `var` slot or user variable of self, and the
  // form v = v + e of these with e a constant or a plain variable read.
  S_ASSIGN_LOCAL,
  S_ASSIGN_SELF,
  S_ASSIGN_OTHER,  // the same for a user variable of other
  S_APPEND_LOCAL,
  S_APPEND_SELF,
  // v += c or v -= c on a `var` slot with c a real constant: a loop's step,
  // done inline where statements are run when v holds a real.
  S_STEP_LOCAL,
  // Assignments to an array element of a `var` slot or of self.
  S_ASSIGN_ELEM_LOCAL,
  S_ASSIGN_ELEM_SELF,
  S_IF,
  S_WHILE,
  S_DO,
  S_FOR,
  S_REPEAT,
  S_EXIT,
  S_BREAK,
  S_CONTINUE,
  S_WITH,
  S_RETURN,
  S_SWITCH,
  S_CASE,
  S_DEFAULT,
  S_VAR,
  S_EMPTY,
  S_EMPTY_PROGRAM,
};
