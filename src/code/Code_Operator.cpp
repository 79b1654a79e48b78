#include "code/Code_Operator.h"

#include <cmath>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Code_Phase1.h"
#include "runner/Support_Number.h"

namespace {

void SetReal(RValue& v, double x) {
  v.kind = VALUE_REAL;
  v.real = x;
}

void SetString(RValue& v, RString s) {
  v.kind = VALUE_STRING;
  v.str = std::move(s);
}

bool Truth(double x) { return x >= 0.5; }

// The quotient truncated toward zero, as the low 32 bits of the truncated
// value read as a signed integer.
int32_t TruncatedQuotient(double l, double r) {
  double q = std::trunc(l / r);
  if (!std::isfinite(q)) return 0;
  if (std::fabs(q) >= 9.2e18) return 0;  // beyond 64 bits the low 32 bits are zero
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(q))));
}

int64_t Shift(int64_t value, int64_t count, bool left) {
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

}  // namespace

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
    case TK_GREATER: {
      if (l.kind != r.kind) return fail("Cannot compare arguments.");
      // The result is a real that keeps the left operand's text.
      SetReal(l, CompareHolds(op, l, r) ? 1 : 0);
      return true;
    }
    case TK_AND:
      if (!reals) return fail("Wrong type of arguments for &&.");
      SetReal(l, Truth(l.real) && Truth(r.real) ? 1 : 0);
      return true;
    case TK_OR:
      if (!reals) return fail("Wrong type of arguments for ||.");
      SetReal(l, Truth(l.real) || Truth(r.real) ? 1 : 0);
      return true;
    case TK_XOR:
      if (!reals) return fail("Wrong type of arguments for ^^.");
      SetReal(l, Truth(l.real) != Truth(r.real) ? 1 : 0);
      return true;
    case TK_PLUS:
      if (reals) {
        l.real += r.real;
        return true;
      }
      if (l.kind == VALUE_STRING && r.kind == VALUE_STRING) {
        std::string joined;
        joined.reserve(l.str.Size() + r.str.Size());
        joined.append(l.str.View());
        joined.append(r.str.View());
        SetString(l, RString(joined));
        return true;
      }
      return fail("Wrong type of arguments to +.");
    case TK_MINUS:
      if (!reals) return fail("Wrong type of arguments to -.");
      l.real -= r.real;
      return true;
    case TK_TIMES:
      if (reals) {
        l.real *= r.real;
        return true;
      }
      if (l.kind == VALUE_REAL && r.kind == VALUE_STRING) {
        int32_t n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(RoundToInt(l.real))));
        std::string repeated;
        if (n > 0) {
          repeated.reserve(static_cast<size_t>(n) * r.str.Size());
          for (int32_t k = 0; k < n; ++k) repeated.append(r.str.View());
        }
        SetString(l, RString(repeated));
        return true;
      }
      return fail("Wrong type of arguments to *.");
    case TK_SLASH:
      if (!reals) return fail("Wrong type of arguments to /.");
      if (r.real == 0) return fail("Division by 0.");
      l.real /= r.real;
      return true;
    case TK_DIV:
      if (!reals) return fail("Wrong type of arguments to div.");
      if (r.real == 0) return fail("Division by 0.");
      l.real = TruncatedQuotient(l.real, r.real);
      return true;
    case TK_MOD:
      if (!reals) return fail("Wrong type of arguments to mod.");
      if (r.real == 0) return fail("Modulo by 0.");
      l.real = l.real - TruncatedQuotient(l.real, r.real) * r.real;
      return true;
    case TK_BIT_OR:
      if (!reals) return fail("Wrong type of arguments for |.");
      l.real = static_cast<double>(RoundToInt(l.real) | RoundToInt(r.real));
      return true;
    case TK_BIT_AND:
      if (!reals) return fail("Wrong type of arguments for &.");
      l.real = static_cast<double>(RoundToInt(l.real) & RoundToInt(r.real));
      return true;
    case TK_BIT_XOR:
      if (!reals) return fail("Wrong type of arguments for ^.");
      l.real = static_cast<double>(RoundToInt(l.real) ^ RoundToInt(r.real));
      return true;
    case TK_SHIFT_LEFT:
      if (!reals) return fail("Wrong type of arguments for <<.");
      l.real = static_cast<double>(Shift(RoundToInt(l.real), RoundToInt(r.real), true));
      return true;
    case TK_SHIFT_RIGHT:
      if (!reals) return fail("Wrong type of arguments for >>.");
      l.real = static_cast<double>(Shift(RoundToInt(l.real), RoundToInt(r.real), false));
      return true;
    default:
      return true;
  }
}
