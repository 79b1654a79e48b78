/*
 * Unit tests for the shared text type RString, the tagged value RValue, and RValue's stream form.
 * The RString cases check that empty text still gives a zero-terminated, non-null buffer, and that
 * copies and assignments share one buffer while text built separately gets its own. They also
 * check that the buffer survives any release order and that comparison goes byte by byte and
 * counts case. The RValue cases check the default +0.0 real, the Real and String constructors, and
 * truth taken only from a real of at least 0.5. WriteValue and ReadValue must keep kind, real and
 * text, read any stored kind other than string as real, and raise EStreamError on a short text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "code/Variable_Value.h"
#include "runner/Support_Stream.h"

// ---------------------------------------------------------------------------
// RString

TEST(RString, EmptyTextHoldsNoBuffer) {
  // Each way of making empty text is tried, and each must still give a non-null pointer to a zero
  // byte.
  for (const RString& s : {RString(), RString(""), RString(std::string()), RString(std::string_view())}) {
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(s.Size(), 0u);
    ASSERT_NE(s.Data(), nullptr);
    EXPECT_STREQ(s.Data(), "");
    EXPECT_EQ(s.View(), "");
  }
}

TEST(RString, CopiesShareTheBuffer) {
  RString a("shared text");
  RString b = a;
  RString c;
  c = b;
  // Equal Data() pointers show that copy construction and assignment share the buffer instead of
  // copying the characters.
  EXPECT_EQ(b.Data(), a.Data());
  EXPECT_EQ(c.Data(), a.Data());
  EXPECT_EQ(c.View(), "shared text");

  // A text made separately from the same characters has its own buffer.
  RString d("shared text");
  EXPECT_NE(d.Data(), a.Data());
}

TEST(RString, CopiesOutliveTheOriginalInAnyOrder) {
  // Reference counting errors show up as use-after-free or leaks in the
  // sanitizer build.
  std::vector<RString> copies;
  {
    // Fifty copies outlive the original's scope. Then every even copy is replaced, dropping its
    // reference, and every odd copy must still read the 100 characters.
    RString original(std::string(100, 'q'));
    for (int i = 0; i < 50; ++i) copies.push_back(original);
  }
  for (size_t i = 0; i < copies.size(); i += 2) copies[i] = RString("replaced");
  for (size_t i = 1; i < copies.size(); i += 2) EXPECT_EQ(copies[i].View(), std::string(100, 'q'));

  RString a("self");
  const RString& alias = a;
  // Self-assignment through an alias must keep the buffer alive and the text intact.
  a = alias;
  EXPECT_EQ(a.View(), "self");

  // Moving, whether by construction or by assignment over a text that already exists, hands the
  // text to the target.
  RString moved = std::move(a);
  EXPECT_EQ(moved.View(), "self");
  RString target("old");
  target = std::move(moved);
  EXPECT_EQ(target.View(), "self");
}

TEST(RString, HoldsAnyBytes) {
  // The size comes from the view's length, so the zero byte and 0xFF are kept instead of ending
  // the text at the first zero.
  RString s(std::string_view("a\0b\xFF", 4));
  EXPECT_EQ(s.Size(), 4u);
  EXPECT_EQ(s.Str(), std::string("a\0b\xFF", 4));
}

TEST(RString, Comparison) {
  EXPECT_EQ(RString("abc"), RString("abc"));
  EXPECT_NE(RString("abc"), RString("abd"));
  EXPECT_NE(RString("abc"), RString("ABC"));  // case counts
  EXPECT_NE(RString("ab"), RString("abc"));
  EXPECT_EQ(RString(), RString(""));
  EXPECT_LT(RString("abc"), RString("abd"));
  EXPECT_LT(RString("ab"), RString("abc"));
  EXPECT_LT(RString(""), RString("a"));
  // Order goes by byte value, so "B" (0x42) sorts before "a" (0x61). The first differing byte
  // decides, so "b" sorts above the longer "abc".
  EXPECT_LT(RString("B"), RString("a"));
  EXPECT_GT(RString("b"), RString("abc"));
  // The three-way comparison looks past an embedded zero and orders by the byte after it.
  EXPECT_EQ(RString(std::string_view("a\0b", 3)) <=> RString(std::string_view("a\0c", 3)),
            std::strong_ordering::less);
}

// ---------------------------------------------------------------------------
// RValue

TEST(RValue, ZeroValue) {
  RValue v;
  EXPECT_EQ(v.kind, VALUE_REAL);
  EXPECT_EQ(v.real, 0.0);
  // The default real must be +0.0, not -0.0. The kind numbers are pinned because the stream form
  // stores the kind as an int.
  EXPECT_FALSE(std::signbit(v.real));
  EXPECT_TRUE(v.str.Empty());
  EXPECT_TRUE(v.IsReal());
  EXPECT_FALSE(v.IsString());
  EXPECT_EQ(VALUE_REAL, 0);
  EXPECT_EQ(VALUE_STRING, 1);
}

TEST(RValue, ConstructedKinds) {
  RValue r = RValue::Real(2.5);
  EXPECT_TRUE(r.IsReal());
  EXPECT_EQ(r.real, 2.5);
  EXPECT_TRUE(r.str.Empty());

  RValue s = RValue::String("text");
  EXPECT_TRUE(s.IsString());
  EXPECT_EQ(s.str.View(), "text");
  // A string value keeps its real part at 0.
  EXPECT_EQ(s.real, 0.0);

  RValue empty = RValue::String("");
  EXPECT_TRUE(empty.IsString());
}

TEST(RValue, CopyingSharesTheText) {
  RValue v = RValue::String("a long enough text to be worth sharing");
  RValue w = v;
  // The vector's fill constructor copies v ten times, and every copy must point at the same text
  // buffer.
  std::vector<RValue> many(10, v);
  EXPECT_EQ(w.str.Data(), v.str.Data());
  for (const RValue& m : many) EXPECT_EQ(m.str.Data(), v.str.Data());
}

TEST(RValue, TruthNeedsARealOfAtLeastOneHalf) {
  struct Case {
    RValue value;
    bool expected;
  };
  RValue stringWithReal = RValue::String("1");
  stringWithReal.real = 1.0;
  // Truth looks at the real part of a real value only. The largest double below 0.5 is false, NaN
  // is false, and infinity is true. A string is false even with its real part set to 1.0.
  const Case cases[] = {
      {RValue(0.5), true},
      {RValue(0.49), false},
      {RValue(std::nextafter(0.5, 0.0)), false},
      {RValue(1.0), true},
      {RValue(1e300), true},
      {RValue(std::numeric_limits<double>::infinity()), true},
      {RValue(0.0), false},
      {RValue(-1.0), false},
      {RValue(std::numeric_limits<double>::quiet_NaN()), false},
      {RValue::String("1"), false},
      {RValue::String("true"), false},
      {stringWithReal, false},
  };
  // The failure message names the case, as a quoted string or as a real.
  for (const Case& c : cases)
    EXPECT_EQ(c.value.IsTrue(), c.expected)
        << (c.value.IsString() ? "string \"" + c.value.str.Str() + "\"" : "real " + std::to_string(c.value.real));
}

TEST(RValue, StreamRoundTripKeepsAllThreeFields) {
  RValue realWithText(3.25);
  realWithText.str = "left over";  // a comparison result carries its text along
  RValue stringWithReal = RValue::String(std::string("a\0b", 3));
  stringWithReal.real = -7.0;
  // -0.0 needs its own signbit check because EXPECT_EQ treats -0.0 and 0.0 as equal. 1e-300 checks
  // that the real keeps full double precision.
  const RValue values[] = {RValue(), RValue(-0.0), RValue(1e-300), realWithText, stringWithReal,
                           RValue::String("")};
  CStream s;
  for (const RValue& v : values) WriteValue(s, v);
  // The int written after the values must read back last, so each ReadValue takes exactly the
  // bytes its WriteValue wrote.
  WriteInt(s, 12345);
  s.Seek(0);
  for (const RValue& v : values) {
    RValue got = ReadValue(s);
    EXPECT_EQ(got.kind, v.kind);
    EXPECT_EQ(got.real, v.real);
    EXPECT_EQ(std::signbit(got.real), std::signbit(v.real));
    EXPECT_EQ(got.str, v.str);
  }
  EXPECT_EQ(ReadInt(s), 12345);
}

TEST(RValue, StreamLayout) {
  CStream s;
  // The layout is the kind as an int, then the real, then the text, with nothing after it.
  WriteValue(s, RValue::String("hi"));
  s.Seek(0);
  EXPECT_EQ(ReadInt(s), VALUE_STRING);
  EXPECT_EQ(ReadReal(s), 0.0);
  EXPECT_EQ(ReadString(s), "hi");
  EXPECT_EQ(s.Remaining(), 0u);
}

TEST(RValue, StoredKindOtherThanStringReadsAsReal) {
  // Kinds 0, 2, -1 and 100 all read as real with their stored real part.
  for (int32_t kind : {0, 2, -1, 100}) {
    CStream s;
    WriteInt(s, kind);
    WriteReal(s, 4.0);
    WriteString(s, "");
    s.Seek(0);
    RValue v = ReadValue(s);
    EXPECT_EQ(v.kind, VALUE_REAL) << "stored kind " << kind;
    EXPECT_EQ(v.real, 4.0);
  }
}

TEST(RValue, TruncatedValueRaises) {
  CStream s;
  WriteInt(s, VALUE_STRING);
  WriteReal(s, 1.0);
  WriteInt(s, 5);  // five characters announced, two present
  s.WriteRaw("ab", 2);
  s.Seek(0);
  // Reading past the end raises instead of returning the two bytes that are there.
  EXPECT_THROW(ReadValue(s), EStreamError);
}
