/*
 * Implements the conversion and string built-ins. Numbers become text through RealToText and
 * FormatReal, which rebuild the digits from snprintf's scientific form. Text becomes a number
 * through TextToReal, which checks the syntax itself and then uses std::from_chars. The string
 * functions read 1-based positions and counts with Int64, search with Find, and build a
 * std::string that SetText stores. kMaxBuiltText bounds the output of string_repeat and the
 * padding width of string_format.
 */
#include "functions/Function_String.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "runner/Support_Number.h"

namespace {

// Caps the decimal places of FormatReal and string_format, so a huge request cannot build an
// endless run of digits.
constexpr int kMaxDecimals = 1000;
// Caps significant digits at 18, about what a double can distinguish; string_format always asks
// for this many.
constexpr int kMaxPrecision = 18;

// snprintf of one real with a given number of places, "%.*e" or "%.*f",
// into a string of the size it asks for.
std::string PrintReal(bool scientific, int places, double value) {
  auto print = [&](char* out, size_t size) {
    return scientific ? std::snprintf(out, size, "%.*e", places, value)
                      : std::snprintf(out, size, "%.*f", places, value);
  };
  // A null buffer of size 0 makes snprintf return the needed length without writing; 0 or a
  // negative result gives empty text.
  const int n = print(nullptr, 0);
  if (n <= 0) return std::string();
  // The extra byte holds the terminating NUL that snprintf writes, and the resize then drops it.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  print(out.data(), out.size());
  out.resize(static_cast<size_t>(n));
  return out;
}

bool AllZeroDigits(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Finds `pattern` in `text` from byte `from` on; npos when absent. glibc's
// memmem runs in linear time whatever the pattern, so that counting and
// replacing in long texts stays linear too.
size_t Find(std::string_view text, std::string_view pattern, size_t from) {
  // Checking the bounds first returns npos when `from` is past the end or the pattern is longer
  // than what remains. Callers never pass an empty pattern.
  if (from > text.size() || pattern.size() > text.size() - from) return std::string_view::npos;
  const void* hit = ::memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

// A 1-based position or count argument, rounded.
using args::Int64;

void SetText(RValue& result, std::string_view text) {
  // A one-byte text is stored through RString::Char, and any other length as a full RString.
  result = RValue(text.size() == 1 ? RString::Char(text[0]) : RString(text));
}

// --- Conversions ---

void F_Real(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  if (args[0].kind == VALUE_REAL) {
    result = args[0];
    return;
  }
  // Blanks around the number are allowed, and empty text reads as 0.
  if (std::optional<double> v = TextToReal(args[0].str.View())) {
    result = RValue(*v);
    return;
  }
  // On failure no result is set; only the non-fatal message appears.
  ShowRuntimeError("Error in function real().", false);
}

void F_String(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  if (args[0].kind == VALUE_STRING) {
    result = args[0];
    return;
  }
  SetText(result, RealToText(args[0].real));
}

// string_format(x, total, decimals)
void F_StringFormat(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  if (args[0].kind == VALUE_STRING) {
    result = args[0];
    return;
  }
  // Decimals are clamped to 0..kMaxDecimals, so -3 acts as 0.
  const int64_t decimals = std::clamp<int64_t>(Int64(args[2]), 0, kMaxDecimals);
  std::string text = FormatReal(args[0].real, static_cast<int>(decimals), kMaxPrecision);
  const int64_t total = Int64(args[1]);
  // A width above kMaxBuiltText gives empty text instead of a huge padding.
  if (total > static_cast<int64_t>(kMaxBuiltText)) {
    SetText(result, "");
    return;
  }
  // The text is padded on the left with spaces, and text already wider than total stays as it is.
  // For example, 3.14159 with total 8 and decimals 2 gives "    3.14".
  if (total > static_cast<int64_t>(text.size())) text.insert(0, static_cast<size_t>(total) - text.size(), ' ');
  SetText(result, text);
}

// Only the low byte counts, so chr(321) equals chr(65).
void F_Chr(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // The code modulo 256, negative codes included: the low byte.
  const char c = static_cast<char>(static_cast<uint8_t>(static_cast<uint64_t>(Int64(args[0])) & 0xff));
  SetText(result, std::string_view(&c, 1));
}

void F_Ord(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  std::string_view s = args[0].str.View();
  // The first byte is read unsigned, so a byte 0xFF gives 255, not -1. Empty text gives 0.
  result = RValue(s.empty() ? 0.0 : static_cast<double>(static_cast<uint8_t>(s[0])));
}

// --- Strings ---

void F_StringLength(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // The length is in bytes.
  result = RValue(static_cast<double>(args[0].str.Size()));
}

// string_pos(substr, str): 0 when absent, and for an empty substr.
void F_StringPos(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  std::string_view pattern = args[0].str.View();
  if (pattern.empty()) return;
  const size_t at = Find(args[1].str.View(), pattern, 0);
  // Positions are 1-based: a match at byte 0 gives 1. When the pattern is absent, the result stays
  // unset, which is 0.
  if (at != std::string_view::npos) result = RValue(static_cast<double>(at + 1));
}

// string_copy(str, index, count)
void F_StringCopy(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  std::string_view s = args[0].str.View();
  // An index below 1 acts as 1, so ("hello", 0, 3) gives "hel".
  const int64_t index = std::max<int64_t>(Int64(args[1]), 1);
  const int64_t count = Int64(args[2]);
  if (count <= 0 || index > static_cast<int64_t>(s.size())) {
    SetText(result, "");
    return;
  }
  // substr stops at the end, so ("hello", 4, 10) gives "lo".
  SetText(result, s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

// string_char_at(str, index)
void F_StringCharAt(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  std::string_view s = args[0].str.View();
  const int64_t index = std::max<int64_t>(Int64(args[1]), 1);
  if (index > static_cast<int64_t>(s.size())) {
    SetText(result, "");
    return;
  }
  SetText(result, s.substr(static_cast<size_t>(index - 1), 1));
}

// string_delete(str, index, count)
void F_StringDelete(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  std::string_view s = args[0].str.View();
  const int64_t index = Int64(args[1]);
  const int64_t count = Int64(args[2]);
  // An index outside 1..length or a count below 1 returns the input unchanged.
  if (index < 1 || index > static_cast<int64_t>(s.size()) || count <= 0) {
    result = RValue(args[0].str);
    return;
  }
  const size_t at = static_cast<size_t>(index - 1);
  // The count is cut to what remains: ("hello", 4, 10) deletes 2 bytes and gives "hel".
  const size_t n = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(s.size() - at)));
  std::string out;
  out.reserve(s.size() - n);
  out.append(s.substr(0, at)).append(s.substr(at + n));
  SetText(result, out);
}

// string_insert(substr, str, index)
void F_StringInsert(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  std::string_view piece = args[0].str.View();
  std::string_view s = args[1].str.View();
  // The index is clamped to 1..length+1, so 0 puts the piece in front and a large index appends
  // it.
  const int64_t index = std::clamp<int64_t>(Int64(args[2]), 1, static_cast<int64_t>(s.size()) + 1);
  const size_t at = static_cast<size_t>(index - 1);
  std::string out;
  out.reserve(s.size() + piece.size());
  out.append(s.substr(0, at)).append(piece).append(s.substr(at));
  SetText(result, out);
}

template <bool Upper>
void ChangeCase(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  std::string out(args[0].str.View());
  for (char& c : out) {
    // Only ASCII letters change; XOR 0x20 flips the case bit, so 'a' (0x61) becomes 'A' (0x41).
    // Bytes of 128 and above stay as they are.
    if (Upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z')) c = static_cast<char>(c ^ 0x20);
  }
  SetText(result, out);
}

// string_repeat(str, count)
void F_StringRepeat(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  std::string_view s = args[0].str.View();
  const int64_t count = Int64(args[1]);
  // Comparing count against kMaxBuiltText divided by the size keeps the product from overflowing.
  // A result that would exceed the cap is empty instead.
  if (count <= 0 || s.empty() || static_cast<uint64_t>(count) > kMaxBuiltText / s.size()) {
    SetText(result, "");
    return;
  }
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) out.append(s);
  SetText(result, out);
}

template <bool Letters, bool Digits>
void KeepCharacters(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  std::string out;
  for (char c : args[0].str.View())
    if ((Letters && IsLetter(c)) || (Digits && IsDigit(c))) out += c;
  SetText(result, out);
}

// string_replace(str, substr, newstr) and string_replace_all: left to right,
// without overlaps.
template <bool All>
void Replace(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  std::string_view s = args[0].str.View();
  std::string_view pattern = args[1].str.View();
  std::string_view replacement = args[2].str.View();
  // An empty pattern counts as absent, so the input comes back unchanged.
  size_t at = pattern.empty() ? std::string_view::npos : Find(s, pattern, 0);
  if (at == std::string_view::npos) {
    result = RValue(args[0].str);
    return;
  }
  std::string out;
  size_t done = 0;
  do {
    out.append(s.substr(done, at - done)).append(replacement);
    // The search resumes after the replaced match, and the replacement itself is never searched.
    // For example, replacing every "aa" in "aaa" with "b" gives "ba".
    done = at + pattern.size();
    at = All ? Find(s, pattern, done) : std::string_view::npos;
  } while (at != std::string_view::npos);
  out.append(s.substr(done));
  SetText(result, out);
}

// string_count(substr, str)
void F_StringCount(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  std::string_view pattern = args[0].str.View();
  std::string_view s = args[1].str.View();
  if (pattern.empty()) return;
  double n = 0;
  // Counting also skips past each match, so "aa" occurs 2 times in "aaaa", not 3.
  for (size_t at = Find(s, pattern, 0); at != std::string_view::npos; at = Find(s, pattern, at + pattern.size())) ++n;
  result = RValue(n);
}

}  // namespace

std::string FormatReal(double value, int decimals, int precision) {
  // NaN and the infinities get fixed names before any digits are computed.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  precision = std::clamp(precision, 1, kMaxPrecision);
  // The significant digits, rounded to the precision, and the power of ten
  // of the first one.
  const std::string scientific = PrintReal(true, precision - 1, std::fabs(value));
  const size_t e = scientific.find('e');
  // The exponent is the integer after 'e', such as -1 in "6.666666667e-01".
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  std::string digits;
  // Dropping the '.' leaves exactly the precision's number of significant digits.
  for (size_t i = 0; i < e; ++i)
    if (scientific[i] != '.') digits += scientific[i];
  // signbit marks -0.0 as negative too; the all-zero check below removes that sign.
  const bool negative = std::signbit(value);

  std::string out;
  // This branch is taken when the last significant digit, at 10^(exponent - precision + 1), lies
  // below the last decimal. For example, 2/3 with 2 decimals and precision 10 has exponent -1, and
  // -1 - 9 < -2 gives "0.67".
  if (value != 0 && exponent - (precision - 1) < -decimals) {
    // The decimals are the coarser limit: one rounding at the last decimal.
    out = PrintReal(false, decimals, std::fabs(value));
  } else if (exponent + 1 > precision) {
    // More integer digits than the precision holds.
    std::string rest = digits.substr(1);
    while (!rest.empty() && rest.back() == '0') rest.pop_back();
    // For example, 1e20 with precision 10 leaves digits "1000000000" and an empty rest, giving
    // "1E20". Digits 1234567890 at exponent 14 give "1.23456789E14".
    out = digits.substr(0, 1) + (rest.empty() ? "" : "." + rest) + "E" + std::to_string(exponent);
  } else {
    // The precision is the coarser limit: the rounded digits, then zeros.
    // digits[i] stands for 10^(exponent - i).
    auto digitAt = [&](int power) {
      const int i = exponent - power;
      // Places past the rounded digits are filled with '0'. For example, 12345.678 with precision
      // 5 and 2 decimals gives digits "12346", and the result is "12346.00".
      return value != 0 && i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
    };
    for (int power = std::max(exponent, 0); power >= 0; --power) out += digitAt(power);
    if (decimals > 0) {
      out += '.';
      for (int power = -1; power >= -decimals; --power) out += digitAt(power);
    }
  }
  // A negative value that rounds to all zeros, such as -0.001 with 2 decimals giving "0.00", is
  // written without a minus sign.
  if (negative && !AllZeroDigits(out)) out.insert(0, 1, '-');
  return out;
}

std::string RealToText(double value) {
  // Whole values below 2^63 are printed as integers: 3.0 gives "3" and -0.0 gives "0". Anything
  // else gets 2 decimals at 10 significant digits, so 0.1 gives "0.10".
  if (value == std::nearbyint(value) && std::fabs(value) < 9223372036854775808.0)
    return std::to_string(static_cast<int64_t>(value));
  return FormatReal(value, 2, 10);
}

std::optional<double> TextToReal(std::string_view text) {
  while (!text.empty() && static_cast<uint8_t>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<uint8_t>(text.back()) <= ' ') text.remove_suffix(1);
  // Any byte up to ' ', control bytes included, counts as a blank, and text made only of blanks
  // reads as 0.
  if (text.empty()) return 0.0;

  // Check the syntax, and estimate the power of ten of the number for the
  // case that it is out of range.
  size_t i = 0;
  const size_t n = text.size();
  if (text[i] == '+' || text[i] == '-') ++i;
  // from_chars rejects a leading '+' but accepts '-', so only a '+' is skipped.
  const size_t numberStart = text[0] == '+' ? 1 : 0;
  int64_t magnitude = 0;  // the power of ten of the first significant digit, before the exponent
  bool significant = false;
  size_t mantissaDigits = 0;
  // After the first nonzero integer digit, each further digit raises the magnitude: "00123" gives
  // 2.
  for (; i < n && IsDigit(text[i]); ++i, ++mantissaDigits) {
    if (significant) ++magnitude;
    else if (text[i] != '0') significant = true;
  }
  if (i < n && text[i] == '.') {
    // Fraction digits lower the magnitude until a nonzero one appears: "0.005" goes through -1 and
    // -2 and stops at -3.
    for (++i; i < n && IsDigit(text[i]); ++i, ++mantissaDigits) {
      if (!significant) {
        --magnitude;
        if (text[i] != '0') significant = true;
      }
    }
  }
  // A mantissa needs at least one digit, so ".", "e5", "inf" and "nan" are not numbers.
  if (mantissaDigits == 0) return std::nullopt;
  int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    if (i == n || !IsDigit(text[i])) return std::nullopt;
    // Capping the exponent at 10^9 keeps a very long exponent from overflowing the int64 while
    // still marking it as huge.
    for (; i < n && IsDigit(text[i]); ++i) exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 1000000000);
    if (negativeExponent) exponent = -exponent;
  }
  // Anything left over, such as "12abc" or the 'x' of "0x10", makes the whole text invalid.
  if (i != n) return std::nullopt;

  double value = 0;
  const char* first = text.data() + numberStart;
  const char* last = text.data() + n;
  // chars_format::general accepts fixed and exponent forms only, so hexadecimal floats are not
  // read.
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error == std::errc() && end == last) return value;
  if (error == std::errc::result_out_of_range && end == last) {
    // Too small for a real reads as zero; too large is no number.
    if (significant && magnitude + exponent >= 0) return std::nullopt;
    return text[0] == '-' ? -0.0 : 0.0;
  }
  return std::nullopt;
}

// Each name is entered with the number of arguments its handler reads; the templates supply the
// case, filter and replace-all variants.
void RegisterStringFunctions() {
  RegisterFunction("real", F_Real, 1);
  RegisterFunction("string", F_String, 1);
  RegisterFunction("string_format", F_StringFormat, 3);
  RegisterFunction("chr", F_Chr, 1);
  RegisterFunction("ord", F_Ord, 1);

  RegisterFunction("string_length", F_StringLength, 1);
  RegisterFunction("string_pos", F_StringPos, 2);
  RegisterFunction("string_copy", F_StringCopy, 3);
  RegisterFunction("string_char_at", F_StringCharAt, 2);
  RegisterFunction("string_delete", F_StringDelete, 3);
  RegisterFunction("string_insert", F_StringInsert, 3);
  RegisterFunction("string_lower", ChangeCase<false>, 1);
  RegisterFunction("string_upper", ChangeCase<true>, 1);
  RegisterFunction("string_repeat", F_StringRepeat, 2);
  RegisterFunction("string_letters", KeepCharacters<true, false>, 1);
  RegisterFunction("string_digits", KeepCharacters<false, true>, 1);
  RegisterFunction("string_lettersdigits", KeepCharacters<true, true>, 1);
  RegisterFunction("string_replace", Replace<false>, 3);
  RegisterFunction("string_replace_all", Replace<true>, 3);
  RegisterFunction("string_count", F_StringCount, 2);
}
