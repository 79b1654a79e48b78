#include "functions/Function_Math.h"

#include <cmath>
#include <numbers>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "functions/Support_Random.h"
#include "runner/Support_Number.h"

namespace {

constexpr double kPi = std::numbers::pi;

// A computation fails when it gives no number at all, or an infinity from
// finite arguments (a pole or an overflow).
bool Fails(double result, double a, double b = 0) {
  if (std::isnan(result)) return true;
  return std::isinf(result) && std::isfinite(a) && std::isfinite(b);
}

// Sets the result of a checked computation, or reports the failure and
// leaves the result 0.
void Checked(RValue& result, double value, bool failed, const char* message) {
  if (failed) {
    ShowRuntimeError(message, false);
    return;
  }
  result = RValue(value);
}

// --- Type tests and random numbers ---

void F_IsReal(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(args[0].kind == VALUE_REAL ? 1.0 : 0.0);
}

void F_IsString(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(args[0].kind == VALUE_STRING ? 1.0 : 0.0);
}

void F_Random(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(args[0].real * random_gen::Real());
}

void F_Choose(CInstance*, CInstance*, int32_t argc, RValue& result, RValue* args) {
  if (argc <= 0) return;
  result = args[random_gen::Below(static_cast<uint32_t>(argc))];
}

// --- Numbers ---

void F_Abs(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) { result = RValue(std::fabs(args[0].real)); }

void F_Sign(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const double x = args[0].real;
  result = RValue(x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0);
}

void F_Sqr(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(args[0].real * args[0].real);
}

// Outside their domains sqrt and the functions like it give what IEEE
// arithmetic gives (NaN, or an infinity); only the functions with a message
// of their own check their arguments.
void F_Sqrt(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) { result = RValue(std::sqrt(args[0].real)); }
void F_Exp(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) { result = RValue(std::exp(args[0].real)); }

void F_Round(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(static_cast<double>(args::Int64(args[0])));
}

// floor and ceil give the whole number as a real, so that values beyond the
// range of a 32-bit integer stay correct instead of wrapping around.
void F_Floor(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(std::floor(args[0].real) + 0.0);
}
void F_Ceil(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(std::ceil(args[0].real) + 0.0);  // + 0.0: ceil(-0.5) is 0, not -0
}

void F_Frac(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const double x = args[0].real;
  result = RValue(x - std::trunc(x));
}

void F_Ln(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const double x = args[0].real;
  Checked(result, std::log(x), !(x > 0), "Error in function ln().");
}
void F_Log2(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const double x = args[0].real;
  Checked(result, std::log2(x), !(x > 0), "Error in function log2().");
}
void F_Log10(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const double x = args[0].real;
  Checked(result, std::log10(x), !(x > 0), "Error in function log10().");
}
// logn(n, x): the logarithm of x to base n; a base of 1 has none.
void F_LogN(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const double n = args[0].real;
  const double x = args[1].real;
  const double value = std::log(x) / std::log(n);
  Checked(result, value, !(n > 0) || n == 1 || !(x > 0) || std::isnan(value), "Error in function logn().");
}

void F_Sin(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) { result = RValue(std::sin(args[0].real)); }
void F_Cos(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) { result = RValue(std::cos(args[0].real)); }
void F_Tan(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) { result = RValue(std::tan(args[0].real)); }

void F_ArcSin(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const double x = args[0].real;
  Checked(result, std::asin(x), !(x >= -1 && x <= 1), "Error in function arcsin().");
}
void F_ArcCos(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const double x = args[0].real;
  Checked(result, std::acos(x), !(x >= -1 && x <= 1), "Error in function arccos().");
}
void F_ArcTan(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) { result = RValue(std::atan(args[0].real)); }

// arctan2(y, x)
void F_ArcTan2(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const double y = args[0].real;
  const double x = args[1].real;
  const double value = std::atan2(y, x);
  Checked(result, value, Fails(value, y, x), "Error in function arctan2().");
}

void F_DegToRad(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(args[0].real * kPi / 180);
}
void F_RadToDeg(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(args[0].real * 180 / kPi);
}

// power(base, exponent): no result for a negative base with a fractional
// exponent, for 0 to a negative power, and on overflow.
void F_Power(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const double base = args[0].real;
  const double exponent = args[1].real;
  const double value = std::pow(base, exponent);
  Checked(result, value, Fails(value, base, exponent), "Error in function power().");
}

// --- min, max, mean, median ---

// The running result is replaced by an argument whose real part is below
// (or above) it while the result is a real, and by an argument whose text
// is below (or above) it while the result is a string. So a string can
// replace a real through its real part: min(5, 'x') is 'x'.
template <bool Max>
RValue Extreme(const RValue* args, int32_t count) {
  if (count <= 0) return RValue();
  const RValue* best = &args[0];
  for (int32_t i = 1; i < count; ++i) {
    const RValue& a = args[i];
    if (best->kind == VALUE_REAL && (Max ? a.real > best->real : a.real < best->real)) best = &a;
    if (best->kind == VALUE_STRING && (Max ? a.str.View() > best->str.View() : a.str.View() < best->str.View()))
      best = &a;
  }
  return *best;
}

void F_Min(CInstance*, CInstance*, int32_t argc, RValue& result, RValue* args) { result = Extreme<false>(args, argc); }
void F_Max(CInstance*, CInstance*, int32_t argc, RValue& result, RValue* args) { result = Extreme<true>(args, argc); }
void F_Min3(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) { result = Extreme<false>(args, 3); }
void F_Max3(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) { result = Extreme<true>(args, 3); }

void F_Mean(CInstance*, CInstance*, int32_t argc, RValue& result, RValue* args) {
  if (argc <= 0) return;
  double sum = 0;
  for (int32_t i = 0; i < argc; ++i) sum += args[i].real;
  result = RValue(sum / argc);
}

void F_Median(CInstance*, CInstance*, int32_t argc, RValue& result, RValue* args) { result = MedianOf(args, argc); }

// --- Geometry ---

void F_PointDistance(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const double dx = args[2].real - args[0].real;
  const double dy = args[3].real - args[1].real;
  result = RValue(std::sqrt(dx * dx + dy * dy));
}

void F_PointDirection(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(PointDirection(args[0].real, args[1].real, args[2].real, args[3].real));
}

void F_LengthDirX(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(LengthDirX(args[0].real, args[1].real));
}
void F_LengthDirY(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(LengthDirY(args[0].real, args[1].real));
}

// Snaps a lengthdir result to the whole number it lies within 0.0001 of, so
// that right angles give exact zeros and whole lengths.
double SnapToWhole(double v) {
  const double whole = std::nearbyint(v);
  return std::fabs(v - whole) <= 0.0001 ? whole + 0.0 : v;
}

}  // namespace

RValue MedianOf(const RValue* values, int32_t count) {
  if (count <= 0) return RValue();
  const int32_t rank = (count - 1) / 2;
  for (int32_t i = 0; i < count; ++i) {
    const double v = values[i].real;
    int32_t below = 0;
    int32_t atMost = 0;
    for (int32_t j = 0; j < count; ++j) {
      if (values[j].real < v) ++below;
      if (values[j].real <= v) ++atMost;
    }
    if (below <= rank && atMost > rank) return values[i];
  }
  return RValue();  // only when a NaN spoils every rank
}

double PointDirection(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  if (dx == 0) return dy > 0 ? 270 : dy < 0 ? 90 : 0;
  const double a = std::atan2(dy, dx) * 180 / kPi;
  return a > 0 ? 360 - a : -a + 0.0;
}

double LengthDirX(double length, double direction) { return SnapToWhole(std::cos(direction * kPi / 180) * length); }

double LengthDirY(double length, double direction) { return SnapToWhole(-std::sin(direction * kPi / 180) * length); }

void RegisterMathFunctions() {
  RegisterFunction("is_real", F_IsReal, 1);
  RegisterFunction("is_string", F_IsString, 1);
  RegisterFunction("random", F_Random, 1);
  RegisterFunction("choose", F_Choose, kAnyArgumentCount);

  RegisterFunction("abs", F_Abs, 1);
  RegisterFunction("sign", F_Sign, 1);
  RegisterFunction("sqr", F_Sqr, 1);
  RegisterFunction("sqrt", F_Sqrt, 1);
  RegisterFunction("exp", F_Exp, 1);
  RegisterFunction("round", F_Round, 1);
  RegisterFunction("floor", F_Floor, 1);
  RegisterFunction("ceil", F_Ceil, 1);
  RegisterFunction("frac", F_Frac, 1);
  RegisterFunction("ln", F_Ln, 1);
  RegisterFunction("log2", F_Log2, 1);
  RegisterFunction("log10", F_Log10, 1);
  RegisterFunction("sin", F_Sin, 1);
  RegisterFunction("cos", F_Cos, 1);
  RegisterFunction("tan", F_Tan, 1);
  RegisterFunction("arcsin", F_ArcSin, 1);
  RegisterFunction("arccos", F_ArcCos, 1);
  RegisterFunction("arctan", F_ArcTan, 1);
  RegisterFunction("arctan2", F_ArcTan2, 2);
  RegisterFunction("degtorad", F_DegToRad, 1);
  RegisterFunction("radtodeg", F_RadToDeg, 1);
  RegisterFunction("power", F_Power, 2);
  RegisterFunction("logn", F_LogN, 2);
  RegisterFunction("min", F_Min, kAnyArgumentCount);
  RegisterFunction("max", F_Max, kAnyArgumentCount);
  RegisterFunction("min3", F_Min3, 3);
  RegisterFunction("max3", F_Max3, 3);
  RegisterFunction("mean", F_Mean, kAnyArgumentCount);
  RegisterFunction("median", F_Median, kAnyArgumentCount);

  RegisterFunction("point_distance", F_PointDistance, 4);
  RegisterFunction("point_direction", F_PointDirection, 4);
  RegisterFunction("lengthdir_x", F_LengthDirX, 2);
  RegisterFunction("lengthdir_y", F_LengthDirY, 2);
}
