/*
 * Turns reals too large for RoundToInt's fast path into saturated 64-bit integers, and writes
 * reals as fixed-point text limited to a number of significant digits.
 */
#include "runner/Support_Number.h"

#include <cstdio>
#include <cstdlib>

int64_t RoundLargeToInt(double v) {
  if (std::isnan(v)) return 0;
  // 9223372036854775807.0 rounds to 2^63 as a double, so every value from 2^63 up saturates;
  // casting it would be undefined.
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::nearbyint(v));  // integral already, or ties to even
}

std::string FormatFixed(double value, int decimals, int precision) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (decimals < 0) decimals = 0;
  if (precision < 1) precision = 1;
  // The significant digits and the exponent of the first one.
  char buf[64];
  // One digit before the point and precision - 1 after it gives exactly `precision` significant
  // digits, already rounded, e.g. 1234.5678 with precision 10 gives "1.234567800e+03", so digits
  // "1234567800" and exponent 3.
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
  std::string text(buf);
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  size_t e = text.find('e');
  int exponent = std::atoi(text.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') digits += text[i];
  // A zero value prints with exponent 0 even when snprintf wrote "0.000e+00".
  if (digits.find_first_not_of('0') == std::string::npos) {
    negative = false;  // no "-0.00"
    exponent = 0;
  }
  // E.g. 1e12 with precision 10: exponent 12 needs 13 integer digits, so the result is "1E12" once
  // the trailing zeros are dropped.
  if (exponent + 1 > precision) {
    // Too many integer digits for the precision: an exponent instead.
    std::string mantissa = digits.substr(0, 1);
    std::string rest = digits.substr(1);
    while (!rest.empty() && rest.back() == '0') rest.pop_back();
    if (!rest.empty()) mantissa += "." + rest;
    return (negative ? "-" : "") + mantissa + "E" + std::to_string(exponent);
  }
  // digits[i] stands for 10^(exponent - i).
  auto digitAt = [&](int power) -> char {
    int i = exponent - power;
    return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
  };
  std::string out = negative ? "-" : "";
  // A value below 1 still gets one integer digit: 0.05 (exponent -2) gives "0", then decimals 2
  // give ".05" through digits[0] at power -2.
  for (int power = exponent < 0 ? 0 : exponent; power >= 0; --power) out += digitAt(power);
  if (decimals > 0) {
    out += '.';
    for (int power = -1; power >= -decimals; --power) out += digitAt(power);
  }
  return out;
}
