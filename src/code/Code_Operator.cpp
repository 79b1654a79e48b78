/*
 * Applies the language's unary and binary operators to RValues in place and gives the equality and
 * ordering tests that comparisons and switch labels share. ApplyBinary first tries RealBinary for
 * two reals. Its own switch is reached only for mixed or string operands, or for a real division
 * or modulo by zero, and there it builds a string or comparison result or records an error at the
 * given position.
 */
#include "code/Code_Operator.h"

#include <cmath>
#include <new>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Code_Phase1.h"
#include "runner/Support_Number.h"

namespace {

// The most bytes a string repetition may produce (2^28); the check below compares count times
// length against it.
constexpr uint64_t kMaxRepeatedLength = uint64_t{1} << 28;

void SetString(RValue& v, RString s) {
  v.kind = VALUE_STRING;
  v.str = std::move(s);
}

}  // namespace

// The kind of a alone picks the test, so both values must share a kind. Reals compare through
// their difference, so an infinity is not equal to itself, since inf - inf is NaN.
bool ValuesEqual(const RValue& a, const RValue& b) {
  return a.kind == VALUE_REAL ? (a.real - b.real) == 0 : a.str.View() == b.str.View();
}

bool CompareHolds(int32_t op, const RValue& l, const RValue& r) {
  if (l.kind == VALUE_REAL) {
    // Reals compare through their difference, so NaN equals nothing.
    double d = l.real - r.real;
    switch (op) {
      case TK_ASSIGN: case TK_EQUAL: return d == 0;
      case TK_NOT_EQUAL: return !(d == 0);
      case TK_LESS: return d < 0;
      case TK_LESS_EQUAL: return d <= 0;
      case TK_GREATER_EQUAL: return d >= 0;
      // Any other code, TK_GREATER included, means greater-than.
      default: return d > 0;
    }
  }
  // Strings compare by their bytes; a prefix is the lesser.
  int c = l.str.View().compare(r.str.View());
  switch (op) {
    case TK_ASSIGN: case TK_EQUAL: return c == 0;
    case TK_NOT_EQUAL: return c != 0;
    case TK_LESS: return c < 0;
    case TK_LESS_EQUAL: return c <= 0;
    case TK_GREATER_EQUAL: return c >= 0;
    default: return c > 0;
  }
}

bool ApplyUnary(const CCode& code, int32_t pos, int32_t op, RValue& v) {
  if (v.kind != VALUE_REAL) {
    RecordError(code, pos, "Wrong type of arguments to unary operator.");
    return false;
  }
  switch (op) {
    // Truth is 0.5 or more, so not 0.4 gives 1, not 0.5 gives 0, and a NaN gives 0.
    case TK_NOT: v.real = v.real < 0.5 ? 1 : 0; break;
    case TK_PLUS: break;
    case TK_MINUS: v.real = -v.real; break;
    case TK_BIT_NOT: v.real = static_cast<double>(~RoundToInt(v.real)); break;
    default: break;
  }
  return true;
}

bool ApplyBinary(const CCode& code, int32_t pos, int32_t op, const RValue& r, RValue& l) {
  const bool reals = l.kind == VALUE_REAL && r.kind == VALUE_REAL;
  // Two reals: every operator has its real case, which fails only for a
  // division or modulo by 0. The result keeps the left operand's text.
  double result;
  // RealBinary writes nothing when it fails, so l is untouched on the way to the error cases.
  if (reals && RealBinary(op, l.real, r.real, result)) {
    l.real = result;
    return true;
  }
  auto fail = [&](const char* message) {
    RecordError(code, pos, message);
    return false;
  };
  switch (op) {
    case TK_ASSIGN:
    case TK_EQUAL:
    case TK_NOT_EQUAL:
    case TK_LESS:
    case TK_LESS_EQUAL:
    case TK_GREATER_EQUAL:
    case TK_GREATER:
      // Two reals never get here, since RealBinary handles every comparison; a real against a
      // string fails.
      if (l.kind != r.kind) return fail("Cannot compare arguments.");
      // Two strings: the result is a real that keeps the left text.
      l.real = CompareHolds(op, l, r) ? 1 : 0;
      l.kind = VALUE_REAL;
      return true;
    case TK_AND: return fail("Wrong type of arguments for &&.");
    case TK_OR: return fail("Wrong type of arguments for ||.");
    case TK_XOR: return fail("Wrong type of arguments for ^^.");
    case TK_PLUS:
      if (l.kind == VALUE_STRING && r.kind == VALUE_STRING) {
        std::string joined;
        joined.reserve(l.str.Size() + r.str.Size());
        joined.append(l.str.View());
        joined.append(r.str.View());
        SetString(l, RString(joined));
        return true;
      }
      return fail("Wrong type of arguments to +.");
    case TK_MINUS: return fail("Wrong type of arguments to -.");
    case TK_TIMES:
      if (l.kind == VALUE_REAL && r.kind == VALUE_STRING) {
        // A count of zero or less gives the empty string: 3 * "ab" gives "ababab", -1 * "ab" gives
        // "", and "ab" * 3 fails.
        int32_t n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(RoundToInt(l.real))));
        std::string repeated;
        // A repetition that would need more memory than any game can use
        // fails as the allocation would, without first taking what the
        // machine has.
        if (n > 0 && static_cast<uint64_t>(n) * r.str.Size() > kMaxRepeatedLength) throw std::bad_alloc();
        if (n > 0) {
          repeated.reserve(static_cast<size_t>(n) * r.str.Size());
          for (int32_t k = 0; k < n; ++k) repeated.append(r.str.View());
        }
        SetString(l, RString(repeated));
        return true;
      }
      return fail("Wrong type of arguments to *.");
    // Two reals reach these cases only after RealBinary refused a zero divisor, so reals picks the
    // message.
    case TK_SLASH: return fail(reals ? "Division by 0." : "Wrong type of arguments to /.");
    case TK_DIV: return fail(reals ? "Division by 0." : "Wrong type of arguments to div.");
    case TK_MOD: return fail(reals ? "Modulo by 0." : "Wrong type of arguments to mod.");
    case TK_BIT_OR: return fail("Wrong type of arguments for |.");
    case TK_BIT_AND: return fail("Wrong type of arguments for &.");
    case TK_BIT_XOR: return fail("Wrong type of arguments for ^.");
    case TK_SHIFT_LEFT: return fail("Wrong type of arguments for <<.");
    case TK_SHIFT_RIGHT: return fail("Wrong type of arguments for >>.");
    // An operator code not listed leaves l unchanged and reports success.
    default: return true;
  }
}
