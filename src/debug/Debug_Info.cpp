/*
 * Writes a value as the debug window shows it: a string unchanged, and a real with the fewest
 * decimals that hold it.
 */
#include "debug/Debug_Info.h"

#include <cmath>

#include "runner/Support_Number.h"

std::string ValueText(const RValue& value) {
  if (value.kind == VALUE_STRING) return value.str.Str();
  const double a = value.real;
  if (std::fabs(a - std::nearbyint(a)) < 1e-12) {
    if (std::fabs(a) < 9.2e18) return std::to_string(RoundToInt(a));
    return FormatFixed(std::nearbyint(a), 0);
  }
  // For 2.5, k = 2 gives 250, a whole number, so the value is written with 2 decimals; for
  // 0.1234567 no k up to 8 works and 10 decimals are used.
  for (int k = 2; k <= 8; k += 2) {
    double scaled = a * std::pow(10.0, k);
    if (std::fabs(scaled - std::nearbyint(scaled)) < 1e-12) return FormatFixed(a, k);
  }
  return FormatFixed(a, 10);
}
