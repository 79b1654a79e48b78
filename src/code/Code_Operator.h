// The operators of the language, shared by the interpreter, constant
// folding and compound assignment.
#pragma once

#include <cmath>
#include <cstdint>

#include "code/Code_Phase1.h"
#include "code/Variable_Value.h"
#include "runner/Support_Number.h"

class CCode;

// Apply an operator; on failure the message is recorded at `pos` of `code`
// and the operand stays unchanged. The result overwrites the left operand's
// kind and the field of its kind; the other field keeps what it held.
bool ApplyUnary(const CCode& code, int32_t pos, int32_t op, RValue& value);
bool ApplyBinary(const CCode& code, int32_t pos, int32_t op, const RValue& right, RValue& left);

namespace operators {

// The quotient truncated toward zero, as the low 32 bits of the truncated
// value read as a signed integer.
inline int32_t TruncatedQuotient(double l, double r) {
  const double q = l / r;
  // NaN, the infinities and anything beyond 64 bits (where the low 32 bits
  // are zero) give 0. The conversion to an integer truncates toward zero.
  if (!(std::fabs(q) < 9.2e18)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(q))));
}

inline int64_t Shift(int64_t value, int64_t count, bool left) {
  // Only the low 8 bits of the count matter, read as a signed byte.
  int8_t c = static_cast<int8_t>(static_cast<uint8_t>(count));
  uint64_t bits = static_cast<uint64_t>(value);
  int shift;
  if (c >= 0 && c <= 63) {
    shift = c;
  } else if (c >= 64) {
    return 0;
  } else {
    shift = ((c % 32) + 32) % 32;
  }
  return static_cast<int64_t>(left ? bits << shift : bits >> shift);
}

}  // namespace operators

// An operator on two reals: false when it fails for these operands (a
// division or modulo by 0), with nothing written then.
[[gnu::always_inline]] inline bool RealBinary(int32_t op, double a, double b, double& r) {
  using namespace operators;
  switch (op) {
    case TK_PLUS: r = a + b; return true;
    case TK_MINUS: r = a - b; return true;
    case TK_TIMES: r = a * b; return true;
    case TK_SLASH:
      if (b == 0) return false;
      r = a / b;
      return true;
    case TK_DIV:
      if (b == 0) return false;
      r = TruncatedQuotient(a, b);
      return true;
    case TK_MOD:
      if (b == 0) return false;
      r = a - TruncatedQuotient(a, b) * b;
      return true;
    // Comparisons go through the difference, so NaN equals nothing.
    case TK_ASSIGN: case TK_EQUAL: r = (a - b) == 0 ? 1 : 0; return true;
    case TK_NOT_EQUAL: r = (a - b) == 0 ? 0 : 1; return true;
    case TK_LESS: r = (a - b) < 0 ? 1 : 0; return true;
    case TK_LESS_EQUAL: r = (a - b) <= 0 ? 1 : 0; return true;
    case TK_GREATER_EQUAL: r = (a - b) >= 0 ? 1 : 0; return true;
    case TK_GREATER: r = (a - b) > 0 ? 1 : 0; return true;
    case TK_AND: r = a >= 0.5 && b >= 0.5 ? 1 : 0; return true;
    case TK_OR: r = a >= 0.5 || b >= 0.5 ? 1 : 0; return true;
    case TK_XOR: r = (a >= 0.5) != (b >= 0.5) ? 1 : 0; return true;
    case TK_BIT_OR: r = static_cast<double>(RoundToInt(a) | RoundToInt(b)); return true;
    case TK_BIT_AND: r = static_cast<double>(RoundToInt(a) & RoundToInt(b)); return true;
    case TK_BIT_XOR: r = static_cast<double>(RoundToInt(a) ^ RoundToInt(b)); return true;
    case TK_SHIFT_LEFT: r = static_cast<double>(Shift(RoundToInt(a), RoundToInt(b), true)); return true;
    case TK_SHIFT_RIGHT: r = static_cast<double>(Shift(RoundToInt(a), RoundToInt(b), false)); return true;
    default: return false;
  }
}

// The operator of a compound assignment ("+=" and the others).
inline int32_t CompoundOperator(int32_t assignment) {
  switch (assignment) {
    case TK_SUB_ASSIGN: return TK_MINUS;
    case TK_MUL_ASSIGN: return TK_TIMES;
    case TK_DIV_ASSIGN: return TK_SLASH;
    case TK_OR_ASSIGN: return TK_BIT_OR;
    case TK_AND_ASSIGN: return TK_BIT_AND;
    case TK_XOR_ASSIGN: return TK_BIT_XOR;
    default: return TK_PLUS;
  }
}

// The equality test of "==" and of switch labels, for two values of one kind.
bool ValuesEqual(const RValue& a, const RValue& b);
// Whether comparison `op` (one of the comparison token codes) holds for two
// values of one kind.
bool CompareHolds(int32_t op, const RValue& l, const RValue& r);
