// The text functions: number formatting and parsing, chr and ord, and the
// string functions with their index rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "functions/Function_String.h"
#include "lang_util.h"

using namespace lang_test;

namespace {

class StringFunctions : public LanguageTest {};

struct Case {
  const char* program;
  Expected value;
};

}  // namespace

TEST_F(StringFunctions, StringOfAReal) {
  // string() writes whole values with no decimals and others with two, so 2.5 gives 2.50 and
  // 3.14159 gives 3.14. 2^40 still prints all thirteen digits, while 10^20 switches to exponent
  // form with the mantissa's trailing zeros dropped, so 1.5 times 10^20 reads 1.5E20.
  const Case cases[] = {
      {"return string(3)", Str("3")},
      {"return string(-42)", Str("-42")},
      {"return string(2.5)", Str("2.50")},
      {"return string(3.14159)", Str("3.14")},
      {"return string('a')", Str("a")},
      {"return string(0)", Str("0")},
      {"return string(-0.001)", Str("0.00")},  // no minus sign on a zero
      {"return string(2.999)", Str("3.00")},   // rounded, not cut
      {"return string(-2.005)", Str("-2.00")},  // -2.005 is a little above -2.005 in binary
      {"return string(0.125)", Str("0.12")},   // an exact tie goes to even
      {"return string(1234567.891)", Str("1234567.89")},
      {"return string(123456789.123)", Str("123456789.10")},  // 10 significant digits, then zeros
      {"return string(power(2, 40))", Str("1099511627776")},
      {"return string(power(10, 20))", Str("1E20")},
      {"return string(power(10, 20) * 1.5 + 0.5)", Str("1.5E20")},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
  // NaN, the infinities and negative zero are checked on RealToText directly. Negative zero loses
  // its sign, just as -0.001 rounded to 0.00 does above.
  EXPECT_EQ(RealToText(std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(RealToText(-std::numeric_limits<double>::infinity()), "-INF");
  EXPECT_EQ(RealToText(-0.0), "0");
}

TEST_F(StringFunctions, StringFormat) {
  // string_format(value, total, decimals) pads on the left with blanks up to total: pi with 3
  // decimals is 3.142, five characters, so three blanks lead to reach 8. Ties go to even, so -1.5
  // gives -2 and 2.5 gives 2. Negative decimals act as 0, and a total below the text's length
  // changes nothing.
  const Case cases[] = {
      {"return string_format(pi, 8, 3)", Str("   3.142")},
      {"return string_format(12, 1, 0)", Str("12")},
      {"return string_format(12, 5, 2)", Str("12.00")},
      {"return string_format(-1.5, 6, 0)", Str("    -2")},
      {"return string_format(2.5, 0, 0)", Str("2")},
      {"return string_format(0.5, 3.6, 1.6)", Str("0.50")},  // total and decimals rounded
      {"return string_format(7, 3, -2)", Str("  7")},
      {"return string_format('abc', 10, 2)", Str("abc")},  // a string is not padded
      {"return string_format(1/3, 0, 20)", Str("0.33333333333333331500")},  // 18 significant digits
      {"return string_format(123456789012345678901, 0, 1)", Str("1.23456789012345684E20")},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
  // A width beyond the longest text built gives the empty string rather
  // than gigabytes of blanks.
  ExpectQuiet("return string_format(1, 100000000000, 0)", Str(""));
}

// FormatReal(value, decimals, precision) keeps at most precision significant digits and decimals
// fraction digits, and rounds once at whichever cut comes first. For 0.000123456, three
// significant digits stop at 0.000123 before eight decimals would, and zeros then fill it to
// 0.00012300. Rounding twice would break 9.995: to ten digits it becomes 9.995000000, a tie that
// would then go up to 10.00.
TEST_F(StringFunctions, FormatRealRoundsOnceAtTheCoarserLimit) {
  // When the integer part needs more digits than precision allows, as 987654 does against 4, the
  // text switches to exponent form.
  const struct {
    double value;
    int decimals;
    int precision;
    const char* text;
  } cases[] = {
      {0.0, 3, 10, "0.000"},
      {9.995, 2, 10, "9.99"},  // 9.995 is below the tie in binary
      {9.9951, 2, 10, "10.00"},
      {0.000123456, 8, 3, "0.00012300"},
      {987654.321, 1, 4, "9.877E5"},  // six integer digits do not fit four
      {9876.54321, 1, 4, "9877.0"},
      {99999.5, 0, 5, "1E5"},  // the carry makes six integer digits
      {-0.0000001, 4, 10, "0.0000"},
      {1e-300, 2, 18, "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatReal(c.value, c.decimals, c.precision), c.text) << c.value;
}

TEST_F(StringFunctions, RealOfAText) {
  // real() skips blanks, tabs, carriage returns and line feeds at either end. It accepts a sign, a
  // missing integer or fraction part, and an exponent, and reads an empty or blank text as 0.
  const Case cases[] = {
      {"return real('  ')", Real(0)},
      {"return real('')", Real(0)},
      {"return real('1e3')", Real(1000)},
      {"return real(' -2.5 ')", Real(-2.5)},
      {"return real('+7')", Real(7)},
      {"return real('.5')", Real(0.5)},
      {"return real('5.')", Real(5)},
      {"return real('1.5E-2')", Real(0.015)},
      {"return real('007')", Real(7)},
      {"return real(chr(9) + '3' + chr(13) + chr(10))", Real(3)},
      {"return real('1e-400')", Real(0)},  // too small reads as zero
      {"return real(12.5)", Real(12.5)},   // a real is returned as it is
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
  // Each of these texts gives 0 and reports the error: texts that are not one whole number,
  // hexadecimal, the words inf and nan, and 1e999, which overflows. A too small exponent, like
  // 1e-400 above, reads as 0 with no error.
  for (const char* text : {"abc", "1,5", "1e", "e5", "-", ".", "1.2.3", "0x10", "inf", "nan", "1 2", "1e999", "++1"}) {
    g_Error.errorOccurred = false;
    const std::string program = std::string("return real('") + text + "')";
    EXPECT_VALUE(program, Real(0));
    // The last error must be the real() message as CreateEventError shapes it, and the failing
    // text is named in the output.
    EXPECT_EQ(Visible(g_Error.errorLast.Str()), Visible(CreateEventError("Error in function real()."))) << text;
  }
}

TEST_F(StringFunctions, ChrAndOrd) {
  // chr keeps the code modulo 256 and drops the fraction: 321 is 256 + 65, so it gives A, as 65.4
  // does, and -1 wraps to 255. ord reads the first byte as unsigned, so chr(200) comes back as
  // 200. An empty text gives 0, and chr(0) is still a one-byte text.
  const Case cases[] = {
      {"return chr(65)", Str("A")},
      {"return chr(321)", Str("A")},
      {"return chr(65.4)", Str("A")},
      {"return ord(chr(-1))", Real(255)},
      {"return string_length(chr(0))", Real(1)},
      {"return ord('')", Real(0)},
      {"return ord('abc')", Real(97)},
      {"return ord(chr(200))", Real(200)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(StringFunctions, PositionsAndPieces) {
  // Positions count from 1; string_pos gives the first match or 0, and 0 for an empty pattern.
  // string_copy treats index 0 as 1 and cuts the count at the end, so (5, 10) on abcdef gives ef.
  // string_char_at clamps low indexes to the first character. string_delete deletes nothing for
  // index 0 or an index past the end. string_insert puts the text in front for 0 and at the end
  // for any index past it.
  const Case cases[] = {
      {"return string_length('hello')", Real(5)},
      {"return string_length(5)", Real(0)},  // a number's text part is empty
      {"return string_pos('lo', 'hello')", Real(4)},
      {"return string_pos('l', 'hello')", Real(3)},
      {"return string_pos('x', 'hello')", Real(0)},
      {"return string_pos('', 'hello')", Real(0)},
      {"return string_pos('hello!', 'hello')", Real(0)},
      {"return string_copy('abcdef', 0, 2)", Str("ab")},
      {"return string_copy('abcdef', 2, 3)", Str("bcd")},
      {"return string_copy('abcdef', 5, 10)", Str("ef")},
      {"return string_copy('abc', 5, 1)", Str("")},
      {"return string_copy('abc', 3, 1)", Str("c")},
      {"return string_copy('abc', 1, -1)", Str("")},
      {"return string_copy('abc', 2, 0)", Str("")},
      {"return string_char_at('abc', 3)", Str("c")},
      {"return string_char_at('abc', 0)", Str("a")},
      {"return string_char_at('abc', -5)", Str("a")},
      {"return string_char_at('abc', 4)", Str("")},
      {"return string_char_at('', 1)", Str("")},
      {"return string_delete('abcdef', 2, 3)", Str("aef")},
      {"return string_delete('abcdef', 5, 10)", Str("abcd")},
      {"return string_delete('abcdef', 0, 2)", Str("abcdef")},
      {"return string_delete('abcdef', 7, 1)", Str("abcdef")},
      {"return string_delete('abcdef', 2, 0)", Str("abcdef")},
      {"return string_delete('abcdef', 6, 1)", Str("abcde")},
      {"return string_insert('XY', 'abc', 2)", Str("aXYbc")},
      {"return string_insert('XY', 'abc', 0)", Str("XYabc")},
      {"return string_insert('XY', 'abc', 4)", Str("abcXY")},
      {"return string_insert('XY', 'abc', 99)", Str("abcXY")},
      {"return string_insert('XY', '', 1)", Str("XY")},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(StringFunctions, CaseRepeatAndFilters) {
  // Case changes touch only A to Z and a to z, so bytes 196 and 228 and the brace pass through
  // unchanged. string_repeat drops its count's fraction, so 2.5 repeats twice, and counts of 0 or
  // less give empty. The filters keep only ASCII letters or digits, dropping hyphen, underscore
  // and blank.
  const Case cases[] = {
      {"return string_lower('AbC-Z' + chr(196))", Str(std::string("abc-z") + '\xC4')},
      {"return string_upper('aBc-z{' + chr(228))", Str(std::string("ABC-Z{") + '\xE4')},
      {"return string_repeat('ab', 3)", Str("ababab")},
      {"return string_repeat('ab', 2.5)", Str("abab")},
      {"return string_repeat('ab', 0)", Str("")},
      {"return string_repeat('ab', -2)", Str("")},
      {"return string_repeat('', 1000)", Str("")},
      {"return string_repeat('ab', 100000000000)", Str("")},  // longer than any text built
      {"return string_letters('a1-B2_c3 ')", Str("aBc")},
      {"return string_digits('a1-B2_c3 ')", Str("123")},
      {"return string_lettersdigits('a1-B2_c3 ')", Str("a1B2c3")},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(StringFunctions, ReplaceAndCount) {
  // Matches are found left to right and never overlap. In aaa, aa is replaced once at the start
  // and the last a stays, giving ba, and string_count finds 1. An empty pattern replaces nothing
  // and counts 0, and string_replace changes only the first match.
  const Case cases[] = {
      {"return string_replace('a-b-c', '-', '+')", Str("a+b-c")},
      {"return string_replace_all('a-b-c', '-', '+')", Str("a+b+c")},
      {"return string_replace_all('aaaa', 'aa', 'b')", Str("bb")},
      {"return string_replace_all('aaa', 'aa', 'b')", Str("ba")},
      {"return string_replace_all('abc', 'b', '')", Str("ac")},
      {"return string_replace_all('abc', 'B', 'x')", Str("abc")},  // case-sensitive
      {"return string_replace_all('abc', '', 'x')", Str("abc")},
      {"return string_replace('abc', '', 'x')", Str("abc")},
      {"return string_replace_all('aXa', 'a', 'aa')", Str("aaXaa")},  // no rescanning of the new text
      {"return string_count('aa', 'aaaa')", Real(2)},
      {"return string_count('aa', 'aaa')", Real(1)},
      {"return string_count('', 'aaa')", Real(0)},
      {"return string_count('b', 'abcabc')", Real(2)},
      {"return string_count('abcd', 'abc')", Real(0)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

// Replacing the zero byte of the three-byte text a, 0, b with two hyphens gives four bytes; b sits
// at position 3 and the zero byte at 2.
TEST_F(StringFunctions, TextsKeepEveryByte) {
  // A zero byte is text like any other: length, search and replace see it.
  const Case cases[] = {
      {"s = 'a' + chr(0) + 'b'; return string_length(string_replace_all(s, chr(0), '--'))", Real(4)},
      {"s = 'a' + chr(0) + 'b'; return string_pos('b', s)", Real(3)},
      {"s = 'a' + chr(0) + 'b'; return ord(string_char_at(s, 2))", Real(0)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}
