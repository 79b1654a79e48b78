// A native library for the tests of external functions: reals and texts in
// and out, up to the largest signature a game can declare. Built twice, as
// two libraries that tell themselves apart through ext_which.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#ifndef EXTLIB_NAME
#error "EXTLIB_NAME must name this build of the library"
#endif

namespace {

// The arguments as decimal digits, first argument first, so that a result
// shows the order in which the arguments arrived.
double Digits(std::initializer_list<double> args) {
  double out = 0;
  for (double a : args) out = out * 10 + a;
  return out;
}

// The text of the last text result. A plain buffer: the library keeps no
// object that needs destroying, so that it unloads completely.
char g_text[1024];

int g_calls = 0;

}  // namespace

extern "C" {

double ext_digits0() { return 42; }
double ext_digits1(double a) { return Digits({a}); }
double ext_digits2(double a, double b) { return Digits({a, b}); }
double ext_digits3(double a, double b, double c) { return Digits({a, b, c}); }
double ext_digits4(double a, double b, double c, double d) { return Digits({a, b, c, d}); }
double ext_digits5(double a, double b, double c, double d, double e) { return Digits({a, b, c, d, e}); }
double ext_digits6(double a, double b, double c, double d, double e, double f) { return Digits({a, b, c, d, e, f}); }
double ext_digits7(double a, double b, double c, double d, double e, double f, double g) {
  return Digits({a, b, c, d, e, f, g});
}
double ext_digits8(double a, double b, double c, double d, double e, double f, double g, double h) {
  return Digits({a, b, c, d, e, f, g, h});
}
double ext_digits11(double a, double b, double c, double d, double e, double f, double g, double h, double i,
                    double j, double k) {
  return Digits({a, b, c, d, e, f, g, h, i, j, k});
}
double ext_digits12(double a, double b, double c, double d, double e, double f, double g, double h, double i,
                    double j, double k, double l) {
  return Digits({a, b, c, d, e, f, g, h, i, j, k, l});
}

// Four texts joined with "|".
const char* ext_join4(const char* a, const char* b, const char* c, const char* d) {
  std::snprintf(g_text, sizeof g_text, "%s|%s|%s|%s", a, b, c, d);
  return g_text;
}
// A real and a text in, a real out: the real plus the length of the text.
double ext_mixed(double x, const char* s) { return x + static_cast<double>(std::strlen(s)); }
// A text of a real.
const char* ext_describe(double x) {
  std::snprintf(g_text, sizeof g_text, "<%g>", x);
  return g_text;
}
const char* ext_null() { return nullptr; }
// Counts its calls since the library was loaded.
double ext_counter() { return ++g_calls; }
// Which build of the library this is.
const char* ext_which() { return EXTLIB_NAME; }

}  // extern "C"
