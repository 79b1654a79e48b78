/*
 * Unit tests for CVariableList, which keeps variables by integer id, each with a plain value and
 * ragged rows of values reached through one combined index. Tests call SetValue, GetValue and
 * Find, then check how setting an element pads rows with zeros, and how a read outside the stored
 * elements either fails or yields zero. That choice depends on the process-wide
 * g_Settings.UninitializedIsZero, which the fixture clears before and after each test. Further
 * tests cover first-assignment order, deep copying by Assign, Clear, and the stream written by
 * SaveToStream and read by LoadFromStream, including a wrong version and forged counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "code/Variable_Class.h"
#include "runner/Runner_Global.h"
#include "runner/Support_Stream.h"

namespace {

// Three distinct variable ids; the tests rely only on their being different.
constexpr int32_t A = 100000;
constexpr int32_t B = 100001;
constexpr int32_t C = 100002;

// Row i, column j folded into one index; the range test shows kArrayDimension is 32000, so
// Index(1, 0) is 32000 and Index(0, j) is just j.
int64_t Index(int64_t i, int64_t j) { return i * kArrayDimension + j; }

// The setting is process-wide; every test starts and ends with it off.
class VariableList : public ::testing::Test {
protected:
  void SetUp() override { g_Settings.UninitializedIsZero = false; }
  void TearDown() override { g_Settings.UninitializedIsZero = false; }

  // A value that no read of the list can produce, to see `out` untouched.
  static RValue Sentinel() {
    RValue v = RValue::String("untouched");
    // Giving the string a real part too lets ExpectMissing catch a failed read that still
    // overwrote only the number.
    v.real = 99.0;
    return v;
  }
  static void ExpectReal(const CVariableList& list, int32_t id, int64_t index, double expected) {
    RValue v = Sentinel();
    // ASSERT in a helper only returns from the helper; the calling test goes on.
    ASSERT_TRUE(list.GetValue(id, index, v)) << "id " << id << " index " << index;
    EXPECT_EQ(v.kind, VALUE_REAL) << "id " << id << " index " << index;
    EXPECT_EQ(v.real, expected) << "id " << id << " index " << index;
  }
  static void ExpectMissing(const CVariableList& list, int32_t id, int64_t index) {
    RValue v = Sentinel();
    EXPECT_FALSE(list.GetValue(id, index, v)) << "id " << id << " index " << index;
    // A failed read must leave every field of the sentinel as it was.
    EXPECT_EQ(v.kind, VALUE_STRING);
    EXPECT_EQ(v.real, 99.0);
    EXPECT_EQ(v.str.View(), "untouched");
  }
  static void ExpectZeroValue(const CVariableList& list, int32_t id, int64_t index) {
    RValue v = Sentinel();
    ASSERT_TRUE(list.GetValue(id, index, v)) << "id " << id << " index " << index;
    EXPECT_EQ(v.kind, VALUE_REAL);
    EXPECT_EQ(v.real, 0.0);
    // A zero read replaces the whole value, so the sentinel's text must be gone too.
    EXPECT_TRUE(v.str.Empty());
  }
};

}  // namespace

TEST_F(VariableList, ElementOfANewVariableCreatesItsRowWithZeros) {
  CVariableList list;
  // Element 3 of a new variable builds row 0 with four elements, the first three padded with real
  // zero, while the plain value starts as real zero.
  ASSERT_TRUE(list.SetValue(A, 3, RValue(7.0)));
  ASSERT_EQ(list.count(), 1);
  const RVariable* a = list.Find(A);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->value.kind, VALUE_REAL);
  EXPECT_EQ(a->value.real, 0.0);
  ASSERT_EQ(a->rows.size(), 1u);
  ASSERT_EQ(a->rows[0].size(), 4u);

  ExpectReal(list, A, 0, 0.0);
  ExpectReal(list, A, 1, 0.0);
  ExpectReal(list, A, 2, 0.0);
  ExpectReal(list, A, 3, 7.0);
  // Index 4 is one past row 0's four elements and Index(1, 0) names a row that does not exist, so
  // both reads fail while the setting is off.
  ExpectMissing(list, A, 4);
  ExpectMissing(list, A, Index(1, 0));

  // With the setting on, the same reads answer zero without storing anything, and element 3 is
  // unchanged.
  g_Settings.UninitializedIsZero = true;
  ExpectZeroValue(list, A, 4);
  ExpectZeroValue(list, A, Index(1, 0));
  ExpectReal(list, A, 3, 7.0);
}

TEST_F(VariableList, IndexZeroIsThePlainValue) {
  CVariableList list;
  ASSERT_TRUE(list.SetValue(A, 0, RValue(5.0)));
  ExpectReal(list, A, 0, 5.0);
  // Index(0, 0) is 0, so both reads name the plain value; setting index 0 builds no rows.
  ExpectReal(list, A, Index(0, 0), 5.0);
  EXPECT_TRUE(list.Find(A)->rows.empty());
  ExpectMissing(list, A, 1);
}

TEST_F(VariableList, SecondRowOfANewVariable) {
  CVariableList list;
  // Index(1, 0) is 32000: row 1 gets one element and row 0 is created empty in front of it.
  ASSERT_TRUE(list.SetValue(A, Index(1, 0), RValue(2.0)));
  const RVariable* a = list.Find(A);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->rows.size(), 2u);
  EXPECT_TRUE(a->rows[0].empty());
  EXPECT_EQ(a->rows[1].size(), 1u);

  ExpectReal(list, A, Index(1, 0), 2.0);
  // The plain value of a new variable reads as real zero even though row 0 is empty.
  ExpectReal(list, A, 0, 0.0);
  ExpectMissing(list, A, Index(0, 1));
  ExpectMissing(list, A, 1);  // a[1] is a[0,1]
  ExpectMissing(list, A, Index(1, 1));
  ExpectMissing(list, A, Index(2, 0));
}

TEST_F(VariableList, OneDimensionalAndSecondIndexZeroAreTheSameElement) {
  CVariableList list;
  // Index(0, 5) is 5, so this and the next set address one element.
  list.SetValue(A, Index(0, 5), RValue(11.0));
  ExpectReal(list, A, 5, 11.0);
  // Overwriting with a string changes the element's kind in place.
  list.SetValue(A, 5, RValue::String("five"));
  RValue v;
  ASSERT_TRUE(list.GetValue(A, Index(0, 5), v));
  EXPECT_EQ(v.str.View(), "five");
}

TEST_F(VariableList, UnknownVariable) {
  CVariableList list;
  list.SetValue(A, 0, RValue(1.0));
  // An unknown id fails at any index while the setting is off.
  ExpectMissing(list, B, 0);
  ExpectMissing(list, B, 7);
  g_Settings.UninitializedIsZero = true;
  ExpectZeroValue(list, B, 0);
  ExpectZeroValue(list, B, 7);
  // Reading does not create the variable.
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.Find(B), nullptr);
}

TEST_F(VariableList, VariablesKeepTheOrderOfFirstAssignment) {
  CVariableList list;
  // The later sets of B and A do not move them; order follows each id's first SetValue, giving B,
  // A, C.
  list.SetValue(B, 0, RValue(1.0));
  list.SetValue(A, 2, RValue(2.0));
  list.SetValue(B, 0, RValue(3.0));
  list.SetValue(C, 0, RValue(4.0));
  list.SetValue(A, 0, RValue(5.0));
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.items()[0].id, B);
  EXPECT_EQ(list.items()[1].id, A);
  EXPECT_EQ(list.items()[2].id, C);
  ExpectReal(list, B, 0, 3.0);
  ExpectReal(list, A, 0, 5.0);
  ExpectReal(list, A, 2, 2.0);
}

TEST_F(VariableList, IndexRange) {
  CVariableList list;
  // Negative indices, those above kMaxCombinedIndex, and both int64 extremes are refused with
  // false.
  EXPECT_FALSE(list.SetValue(A, -1, RValue(1.0)));
  EXPECT_FALSE(list.SetValue(A, kMaxCombinedIndex + 1, RValue(1.0)));
  EXPECT_FALSE(list.SetValue(A, std::numeric_limits<int64_t>::min(), RValue(1.0)));
  EXPECT_FALSE(list.SetValue(A, std::numeric_limits<int64_t>::max(), RValue(1.0)));
  EXPECT_EQ(list.count(), 0) << "a refused index must not create the variable";

  EXPECT_EQ(kMaxCombinedIndex, 1023999999);
  // The largest index is Index(31999, 31999), so this builds 32000 rows with a full last row.
  ASSERT_TRUE(list.SetValue(A, kMaxCombinedIndex, RValue(9.0)));
  const RVariable* a = list.Find(A);
  ASSERT_EQ(a->rows.size(), 32000u);
  EXPECT_EQ(a->rows[31999].size(), 32000u);
  ExpectReal(list, A, kMaxCombinedIndex, 9.0);
  // kMaxCombinedIndex - 1 is Index(31999, 31998), one of the padding zeros.
  ExpectReal(list, A, kMaxCombinedIndex - 1, 0.0);
  ExpectMissing(list, A, kMaxCombinedIndex + 1);
  ExpectMissing(list, A, -1);
  ExpectMissing(list, A, std::numeric_limits<int64_t>::min());

  g_Settings.UninitializedIsZero = true;
  // An out-of-range read answers zero with the setting on, like any missing element.
  ExpectZeroValue(list, A, -1);
}

TEST_F(VariableList, AssignIsADeepCopy) {
  CVariableList source;
  source.SetValue(A, 0, RValue::String("text"));
  source.SetValue(A, Index(2, 3), RValue(23.0));
  source.SetValue(B, 1, RValue(1.0));

  CVariableList copy;
  // Assign discards what the target held before.
  copy.SetValue(C, 0, RValue(-1.0));  // replaced, not kept
  copy.Assign(source);
  ASSERT_EQ(copy.count(), 2);
  EXPECT_EQ(copy.items()[0].id, A);
  EXPECT_EQ(copy.items()[1].id, B);
  EXPECT_EQ(copy.Find(C), nullptr);

  // After Assign, changes to either list must not show in the other, so rows are not shared.
  source.SetValue(A, Index(2, 3), RValue(0.5));
  source.SetValue(A, Index(2, 10), RValue(0.5));
  source.SetValue(B, 0, RValue(100.0));
  copy.SetValue(A, 0, RValue(7.0));

  ExpectReal(copy, A, Index(2, 3), 23.0);
  ExpectMissing(copy, A, Index(2, 10));
  // The copy still has B's plain value from before: real zero.
  ExpectReal(copy, B, 0, 0.0);
  RValue v;
  ASSERT_TRUE(source.GetValue(A, 0, v));
  EXPECT_EQ(v.str.View(), "text");

  // Clearing the source leaves the copy whole, so the copy owns its values.
  source.Clear();
  ExpectReal(copy, A, 0, 7.0);
  ExpectReal(copy, B, 1, 1.0);
}

TEST_F(VariableList, ClearEmptiesTheList) {
  CVariableList list;
  list.SetValue(A, 5, RValue(1.0));
  list.Clear();
  EXPECT_EQ(list.count(), 0);
  ExpectMissing(list, A, 0);
}

namespace {

// A list with rows of different lengths, an empty row, strings and reals
// with leftover text.
CVariableList SampleList() {
  CVariableList list;
  // A real that also carries text checks that saving keeps str whatever the kind.
  RValue realWithText(3.5);
  realWithText.str = "kept";
  list.SetValue(B, 0, realWithText);
  list.SetValue(A, 2, RValue::String("a2"));
  list.SetValue(A, Index(2, 0), RValue(20.0));
  // Index(2, 7) with an empty string gives row 2 eight elements; row 1 stays empty, and row 0 has
  // three from index 2.
  list.SetValue(A, Index(2, 7), RValue::String(""));
  list.SetValue(C, Index(3, 1), RValue(-31.0));
  list.SetValue(C, 0, RValue::String("plain"));
  return list;
}

// Compares order, ids and row shapes, then every value that can be read.
void ExpectSameLists(const CVariableList& a, const CVariableList& b) {
  ASSERT_EQ(a.count(), b.count());
  for (int32_t i = 0; i < a.count(); ++i) {
    const RVariable& x = a.items()[static_cast<size_t>(i)];
    const RVariable& y = b.items()[static_cast<size_t>(i)];
    EXPECT_EQ(x.id, y.id);
    ASSERT_EQ(x.rows.size(), y.rows.size()) << "id " << x.id;
    for (size_t r = 0; r < x.rows.size(); ++r) ASSERT_EQ(x.rows[r].size(), y.rows[r].size()) << "id " << x.id;
    // Every index that either list could answer, and one beyond each row.
    std::vector<int64_t> indices = {0, 1};
    // r runs to rows.size() and c to len inclusive, so one missing row and one index past each row
    // are probed too.
    for (size_t r = 0; r <= x.rows.size(); ++r) {
      size_t len = r < x.rows.size() ? x.rows[r].size() : 0;
      for (size_t c = 0; c <= len; ++c) indices.push_back(Index(static_cast<int64_t>(r), static_cast<int64_t>(c)));
    }
    for (int64_t index : indices) {
      RValue u = RValue::String("u"), w = RValue::String("w");
      bool gotU = a.GetValue(x.id, index, u), gotW = b.GetValue(x.id, index, w);
      // Both lists must fail at the same indices, not only agree where values exist.
      ASSERT_EQ(gotU, gotW) << "id " << x.id << " index " << index;
      if (!gotU) continue;
      EXPECT_EQ(u.kind, w.kind) << "id " << x.id << " index " << index;
      EXPECT_EQ(u.real, w.real) << "id " << x.id << " index " << index;
      EXPECT_EQ(u.str.View(), w.str.View()) << "id " << x.id << " index " << index;
    }
  }
}

}  // namespace

TEST_F(VariableList, SaveAndLoadRoundTrip) {
  const CVariableList original = SampleList();
  CStream s;
  original.SaveToStream(s);
  // The trailing int checks that loading consumes exactly the list's bytes.
  WriteInt(s, 777);  // whatever follows in a saved game
  s.Seek(0);

  CVariableList loaded;
  loaded.SetValue(100999, 0, RValue(1.0));  // replaced by the load
  loaded.LoadFromStream(s);
  EXPECT_EQ(ReadInt(s), 777);
  EXPECT_EQ(loaded.Find(100999), nullptr);
  ExpectSameLists(original, loaded);
  ExpectReal(loaded, A, Index(2, 0), 20.0);
  ExpectMissing(loaded, A, Index(1, 0));
  ExpectMissing(loaded, C, Index(3, 2));
}

TEST_F(VariableList, StreamLayout) {
  CVariableList list;
  list.SetValue(A, 0, RValue(1.5));
  list.SetValue(A, Index(1, 1), RValue::String("x"));
  CStream s;
  list.SaveToStream(s);
  s.Seek(0);
  // Layout: version 440, count, then per variable its id, its plain value (kind, real, string),
  // the row count, and each row's length followed by its values.
  EXPECT_EQ(ReadInt(s), 440);
  EXPECT_EQ(ReadInt(s), 1);  // count
  EXPECT_EQ(ReadInt(s), A);
  EXPECT_EQ(ReadInt(s), VALUE_REAL);
  EXPECT_EQ(ReadReal(s), 1.5);
  EXPECT_EQ(ReadString(s), "");
  EXPECT_EQ(ReadInt(s), 2);  // rows
  EXPECT_EQ(ReadInt(s), 0);  // row 0 is empty
  // Setting column 1 padded column 0 with zero, so row 1 holds two values.
  EXPECT_EQ(ReadInt(s), 2);  // row 1: a zero, then "x"
  EXPECT_EQ(ReadInt(s), VALUE_REAL);
  EXPECT_EQ(ReadReal(s), 0.0);
  EXPECT_EQ(ReadString(s), "");
  EXPECT_EQ(ReadInt(s), VALUE_STRING);
  EXPECT_EQ(ReadReal(s), 0.0);
  EXPECT_EQ(ReadString(s), "x");
  EXPECT_EQ(s.Remaining(), 0u);
}

TEST_F(VariableList, WrongVersionLoadsAnEmptyListAndReadsNothingMore) {
  // Only 440 is accepted; neighbours and the negated value are all rejected.
  for (int32_t version : {0, 439, 441, -440}) {
    CStream good;
    SampleList().SaveToStream(good);
    CStream s;
    WriteInt(s, version);
    // Copies a valid save minus its first four bytes, so only the version differs.
    s.WriteRaw(good.Data() + 4, good.Size() - 4);
    s.Seek(0);
    CVariableList list = SampleList();
    list.LoadFromStream(s);
    EXPECT_EQ(list.count(), 0) << "version " << version;
    // A bad version empties the list and stops right after the version int.
    EXPECT_EQ(s.Position(), 4u) << "version " << version;
  }
}

// Each stream claims more data than it holds, and loading must throw EStreamError.
TEST_F(VariableList, ForgedCountsRaiseInsteadOfAllocating) {
  auto header = [](CStream& s) {
    WriteInt(s, 440);
  };
  std::vector<CStream> streams;
  {
    CStream s;  // a huge variable count
    header(s);
    WriteInt(s, std::numeric_limits<int32_t>::max());
    streams.push_back(std::move(s));
  }
  {
    CStream s;  // one variable with a huge row count
    header(s);
    WriteInt(s, 1);
    WriteInt(s, A);
    WriteValue(s, RValue());
    WriteInt(s, 0x40000000);
    streams.push_back(std::move(s));
  }
  {
    CStream s;  // one row with a huge element count
    header(s);
    WriteInt(s, 1);
    WriteInt(s, A);
    WriteValue(s, RValue());
    WriteInt(s, 1);
    WriteInt(s, 0x7FFFFFF0);
    WriteValue(s, RValue());
    streams.push_back(std::move(s));
  }
  {
    CStream s;  // a list that simply ends early
    header(s);
    WriteInt(s, 2);
    WriteInt(s, A);
    WriteValue(s, RValue());
    // The first variable has no rows; the second variable's data never comes.
    WriteInt(s, 0);
    streams.push_back(std::move(s));
  }
  for (size_t i = 0; i < streams.size(); ++i) {
    // Rewind each stream before loading it.
    streams[i].Seek(0);
    CVariableList list;
    EXPECT_THROW(list.LoadFromStream(streams[i]), EStreamError) << "case " << i;
  }
}
