#include <gtest/gtest.h>

#include "runner/Support_Stream.h"

TEST(Stream, TypedValuesRoundTrip) {
  CStream s;
  WriteInt(s, -7);
  WriteReal(s, 2.5);
  WriteBool(s, true);
  WriteString(s, "hello");
  s.Seek(0);
  EXPECT_EQ(ReadInt(s), -7);
  EXPECT_EQ(ReadReal(s), 2.5);
  EXPECT_TRUE(ReadBool(s));
  EXPECT_EQ(ReadString(s), "hello");
  EXPECT_THROW(ReadInt(s), EStreamError);
}
