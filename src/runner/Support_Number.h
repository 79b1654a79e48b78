// Turning reals into integers the one way the runner does it everywhere:
// to the nearest integer, ties to the even neighbour (2.5 gives 2, 3.5
// gives 4).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Rounding of the large values, NaN and infinities.
int64_t RoundLargeToInt(double v);

// Rounds half to even into a 64-bit integer. Values beyond the range
// saturate; NaN gives 0.
[[gnu::always_inline]] inline int64_t RoundToInt(double v) {
  // Below 2^51, adding and taking away 1.5 * 2^52 leaves the nearest
  // integer, ties to even, in the default rounding mode.
  constexpr double kShift = 6755399441055744.0;
  if (std::fabs(v) < 2251799813685248.0) return static_cast<int64_t>((v + kShift) - kShift);
  return RoundLargeToInt(v);
}

// The same, saturating to 32 bits.
inline int32_t RoundToInt32(double v) {
  int64_t r = RoundToInt(v);
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

// The flag a real stands for in the game's flag variables: true when its
// rounding is above one half (0.5 rounds to 0 and gives false).
inline bool RoundedFlag(double v) { return RoundToInt(v) > 0.5; }

#include <string>

// A real in fixed notation with `decimals` decimals, rounded to at most
// `precision` significant digits (the places beyond them are zeros). A
// number with more integer digits than that is written with an exponent.
std::string FormatFixed(double value, int decimals, int precision = 10);
