// The language's text functions: conversions between numbers and text
// (real, string, string_format, chr, ord) and the string functions.
//
// Texts are 8-bit: lengths and positions count bytes, positions start at
// 1, and letters are only A to Z and a to z. Every handler reads texts from
// the `str` part of its arguments and numbers from the `real` part,
// whatever their kind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Enters the string functions into the function table.
void RegisterStringFunctions();

// The longest text that string_repeat and string_format build; a longer
// result would be the empty string instead.
constexpr size_t kMaxBuiltText = 0x7fffffff;

// A real in fixed notation with `decimals` decimals (0 to 1000) and at most
// `precision` significant digits (1 to 18): the number is rounded once,
// at whichever of the two limits is coarser, and places beyond the
// significant digits read 0. A number with more integer digits than the
// precision is written as mantissa and exponent ("1.5E25"). A result that
// reads as zero has no minus sign. NaN and the infinities read "NAN", "INF"
// and "-INF".
std::string FormatReal(double value, int decimals, int precision);

// string(x) of a real: a whole number as its digits, any other number in
// fixed notation with two decimals and at most 10 significant digits.
std::string RealToText(double value);

// real(text) of a string: the text without the blanks and control
// characters around it is an optional sign, digits with an optional "."
// and fraction (at least one digit in all), and an optional exponent ("e"
// or "E", optional sign, digits). An empty text gives 0; anything else,
// and a number too large for a real, gives nothing.
std::optional<double> TextToReal(std::string_view text);
