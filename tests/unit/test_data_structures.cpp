// The ds_ functions: handles and their reuse, the element comparison and
// its precision, each kind's operations in sequences of calls, the one
// message, and the fast sort and priority searches against the plain
// algorithms they stand in for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "functions/Function_Data_Structures.h"
#include "lang_util.h"

using namespace lang_test;

namespace {

constexpr const char* kNoStructure = "Data structure with index does not exist.";

class DataStructures : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    ClearDataStructures();
  }
  void TearDown() override {
    ClearDataStructures();
    LanguageTest::TearDown();
  }
  // The program runs, shows the missing-structure message and gives 0.
  void ExpectMissing(const std::string& program) {
    g_Error.errorOccurred = false;
    EXPECT_VALUE(program, Real(0));
    EXPECT_TRUE(g_Error.errorOccurred) << program;
    EXPECT_EQ(Visible(g_Error.errorLast.Str()), Visible(CreateEventError(kNoStructure))) << program;
  }
  // Runs a program that sets up global state for the checks after it.
  void Setup(const std::string& program) {
    Outcome o = Run(program);
    ASSERT_TRUE(o.compiled && o.ran) << Visible(program) << "\n" << Visible(o.error);
    ASSERT_FALSE(g_Error.errorOccurred) << Visible(g_Error.errorLast.Str());
  }
};

struct Case {
  const char* program;
  Expected value;
};

RValue R(double x) { return RValue(x); }
RValue S(const char* s) { return RValue(RString(s)); }

// A small deterministic generator for the randomised comparisons.
struct CTestRandom {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
  uint32_t Below(uint32_t n) { return Next() % n; }
};

// Values crowded within a few tolerances of each other, with exact
// duplicates, infinities, NaN and strings mixed in: the inputs on which a
// sort or a search that only assumes a consistent order would go wrong.
std::vector<RValue> CrowdedValues(CTestRandom& rng, size_t n) {
  std::vector<RValue> out;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t k = rng.Below(100);
    if (k < 70) out.push_back(R(1.0 + rng.Below(40) * 0.3e-8));  // steps of 0.3 tolerance
    else if (k < 80) out.push_back(R(static_cast<double>(rng.Below(5))));
    else if (k < 85) out.push_back(R(rng.Below(2) ? 1e-13 * rng.Below(30) : -1e-13 * rng.Below(30)));
    else if (k < 88) out.push_back(R(rng.Below(2) ? std::numeric_limits<double>::infinity()
                                                  : -std::numeric_limits<double>::infinity()));
    else if (k < 90) out.push_back(R(std::numeric_limits<double>::quiet_NaN()));
    else out.push_back(S(rng.Below(2) ? "a" : "b"));
  }
  return out;
}

// Identity of values, NaN included.
bool Same(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == VALUE_STRING) return a.str == b.str;
  return (std::isnan(a.real) && std::isnan(b.real)) || std::memcmp(&a.real, &b.real, sizeof(double)) == 0;
}

}  // namespace

TEST_F(DataStructures, HandlesTakeTheLowestFreeSlotPerKind) {
  Setup("global.a = ds_stack_create(); global.b = ds_stack_create(); ds_stack_destroy(global.a);"
        "global.c = ds_stack_create(); global.d = ds_stack_create(); global.l = ds_list_create();"
        "global.g = ds_grid_create(2, 2)");
  const Case cases[] = {
      {"return global.a", Real(0)}, {"return global.b", Real(1)}, {"return global.c", Real(0)},
      {"return global.d", Real(2)}, {"return global.l", Real(0)}, {"return global.g", Real(0)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
  // A handle is rounded; the kinds do not share handles.
  ExpectQuiet("ds_stack_push(1.4, 'x'); return ds_stack_top(1)", Str("x"));
  ExpectMissing("return ds_queue_size(0)");
  ExpectMissing("return ds_map_size(0)");
}

TEST_F(DataStructures, EveryFunctionChecksItsHandle) {
  Setup("s = ds_stack_create(); ds_stack_destroy(s)");
  const char* programs[] = {
      "return ds_stack_pop(0)",
      "return ds_stack_size(-1)",
      "ds_stack_destroy(0)",
      "ds_stack_push(5, 1)",
      "ds_queue_enqueue(0, 1)",
      "return ds_queue_dequeue(0)",
      "return ds_list_find_value(0, 0)",
      "ds_list_sort(0, 1)",
      "return ds_map_find_first(3)",
      "ds_map_add(0, 1, 2)",
      "return ds_priority_find_min(0)",
      "ds_priority_clear(0)",
      "return ds_grid_get(0, 0, 0)",
      "return ds_grid_get_disk_sum(0, 0, 0, 1)",
      "ds_grid_destroy(0)",
      "return ds_list_empty(100000000000)",
  };
  for (const char* p : programs) ExpectMissing(p);
}

TEST_F(DataStructures, ElementComparison) {
  // Reals within the precision are equal; a real is below every string.
  const struct {
    RValue a, b;
    int expected;
  } cases[] = {
      {R(1), R(1 + 0.5e-8), 0},
      {R(1), R(1 + 2e-8), -1},
      {R(3), R(2), 1},
      {R(1e9), S(""), -1},
      {S("B"), S("a"), -1},  // by bytes: upper case first
      {S("ab"), S("a"), 1},
      {S(""), S(""), 0},
      {R(std::numeric_limits<double>::infinity()), R(std::numeric_limits<double>::infinity()), 0},
      {R(std::numeric_limits<double>::quiet_NaN()), R(1e300), 1},
      {R(std::numeric_limits<double>::quiet_NaN()), S("a"), -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareValues(c.a, c.b), c.expected) << c.a.real << " " << c.b.real;
    EXPECT_EQ(CompareValues(c.b, c.a), -c.expected);
  }
  SetPrecision(-0.5);
  EXPECT_EQ(Precision(), 0.5);
  EXPECT_EQ(CompareValues(R(1), R(1.5)), 0);
  EXPECT_EQ(CompareValues(R(1), R(1.6)), -1);
  // Precision 0: a relative tolerance of 1e-12, at least 1e-12.
  SetPrecision(0);
  EXPECT_EQ(CompareValues(R(1e6), R(1e6 + 0.5e-6)), 0);
  EXPECT_EQ(CompareValues(R(1e6), R(1e6 + 2e-6)), -1);
  EXPECT_EQ(CompareValues(R(0), R(0.9e-12)), 0);
  EXPECT_EQ(CompareValues(R(0), R(2e-12)), -1);
  EXPECT_EQ(CompareValues(R(-std::numeric_limits<double>::infinity()), R(std::numeric_limits<double>::infinity())),
            -1);
}

TEST_F(DataStructures, StackSequence) {
  Setup("global.s = ds_stack_create(); ds_stack_push(global.s, 1); ds_stack_push(global.s, 'two');"
        "ds_stack_push(global.s, 3)");
  const Case cases[] = {
      {"return ds_stack_size(global.s)", Real(3)},
      {"return ds_stack_top(global.s)", Real(3)},
      {"return ds_stack_pop(global.s)", Real(3)},
      {"return ds_stack_pop(global.s)", Str("two")},
      {"return ds_stack_empty(global.s)", Real(0)},
      {"return ds_stack_pop(global.s)", Real(1)},
      {"return ds_stack_empty(global.s)", Real(1)},
      // popping an empty stack gives 0 without a message
      {"return ds_stack_pop(global.s)", Real(0)},
      {"return ds_stack_top(global.s)", Real(0)},
      {"ds_stack_push(global.s, 9); ds_stack_clear(global.s); return ds_stack_size(global.s)", Real(0)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
  ExpectMissing("ds_stack_destroy(global.s); return ds_stack_pop(global.s)");
}

TEST_F(DataStructures, QueueSequence) {
  Setup("global.q = ds_queue_create(); for (i = 0; i < 20; i += 1) ds_queue_enqueue(global.q, i);"
        "global.sum = 0; for (i = 0; i < 17; i += 1) global.sum += ds_queue_dequeue(global.q)");
  const Case cases[] = {
      {"return global.sum", Real(136)},
      {"return ds_queue_size(global.q)", Real(3)},
      {"return ds_queue_head(global.q)", Real(17)},
      {"return ds_queue_tail(global.q)", Real(19)},
      {"ds_queue_enqueue(global.q, 'x'); return ds_queue_tail(global.q)", Str("x")},
      {"return ds_queue_dequeue(global.q)", Real(17)},
      {"return ds_queue_dequeue(global.q)", Real(18)},
      {"return ds_queue_dequeue(global.q)", Real(19)},
      {"return ds_queue_dequeue(global.q)", Str("x")},
      {"return ds_queue_dequeue(global.q)", Real(0)},
      {"return ds_queue_head(global.q) + ds_queue_tail(global.q)", Real(0)},
      {"return ds_queue_empty(global.q)", Real(1)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(DataStructures, ListSequence) {
  Setup("global.l = ds_list_create(); ds_list_add(global.l, 'b'); ds_list_add(global.l, 0.1);"
        "ds_list_insert(global.l, 0, 'a'); ds_list_insert(global.l, 3, 'end');"
        "ds_list_insert(global.l, 5, 'ignored'); ds_list_insert(global.l, -1, 'ignored')");
  const Case cases[] = {
      {"return ds_list_size(global.l)", Real(4)},
      {"return ds_list_find_value(global.l, 0)", Str("a")},
      {"return ds_list_find_value(global.l, 3)", Str("end")},
      {"return ds_list_find_value(global.l, 4)", Real(0)},
      {"return ds_list_find_value(global.l, -1)", Real(0)},
      {"return ds_list_find_value(global.l, 0.6)", Str("b")},  // positions are rounded
      // 0.1 found through its single-precision neighbour, not through text
      {"return ds_list_find_index(global.l, 0.100000001490116)", Real(2)},
      {"return ds_list_find_index(global.l, '0.1')", Real(-1)},
      {"return ds_list_find_index(global.l, 'b')", Real(1)},
      {"ds_list_replace(global.l, 1, 'B'); ds_list_replace(global.l, 4, 'x'); return ds_list_find_value(global.l, 1)",
       Str("B")},
      {"ds_list_delete(global.l, 0); ds_list_delete(global.l, 3); return ds_list_find_value(global.l, 0)", Str("B")},
      {"return ds_list_size(global.l)", Real(3)},
      {"ds_list_clear(global.l); return ds_list_empty(global.l)", Real(1)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(DataStructures, ListSortOrders) {
  auto sorted = [&](const std::string& fill, bool ascending) {
    Setup("global.l = ds_list_create(); " + fill + "; ds_list_sort(global.l, " + (ascending ? "1" : "0") +
          "); global.out = ''; for (i = 0; i < ds_list_size(global.l); i += 1) { v = ds_list_find_value(global.l, i);"
          " if (is_string(v)) global.out += v + ' ' else global.out += string(v) + ' ' } ds_list_destroy(global.l)");
    return Value("return global.out").str.Str();
  };
  EXPECT_EQ(sorted("ds_list_add(global.l, 3); ds_list_add(global.l, 'a'); ds_list_add(global.l, 1)", true), "1 3 a ");
  EXPECT_EQ(sorted("ds_list_add(global.l, 3); ds_list_add(global.l, 'a'); ds_list_add(global.l, 1)", false), "a 3 1 ");
  EXPECT_EQ(sorted("ds_list_add(global.l, 'b'); ds_list_add(global.l, 'B'); ds_list_add(global.l, 'a')", true),
            "B a b ");
  // Equal elements keep their order ascending and reverse it descending:
  // 1.000000001 and 1 are equal within the precision.
  const std::string pairs = "ds_list_add(global.l, 2); ds_list_add(global.l, 1.000000001); ds_list_add(global.l, 1);"
                            "ds_list_add(global.l, 0)";
  Setup("global.l = ds_list_create(); " + pairs + "; ds_list_sort(global.l, 0.5);"
        "global.first = ds_list_find_value(global.l, 1)");
  EXPECT_EQ(Value("return global.first").real, 1.000000001);
  Setup("ds_list_clear(global.l); " + pairs + "; ds_list_sort(global.l, 0.49);"
        "global.first = ds_list_find_value(global.l, 1)");
  EXPECT_EQ(Value("return global.first").real, 1.0);
}

// The tree-based sort against the plain insertion sort, on crowded values
// where the tolerance makes the comparison non-transitive, for both
// directions and both kinds of precision.
TEST_F(DataStructures, FastSortMatchesInsertionSortExactly) {
  CTestRandom rng{7};
  for (double precision : {kDefaultPrecision, 0.0, 1e-9}) {
    SetPrecision(precision);
    for (int round = 0; round < 40; ++round) {
      const size_t n = 33 + rng.Below(400);
      std::vector<RValue> values = CrowdedValues(rng, n);
      if (precision == 0.0)
        for (RValue& v : values)
          if (v.kind == VALUE_REAL && std::isfinite(v.real) && v.real > 0.5) v.real = 1.0 + (v.real - 1.0) * 1e-4;
      for (bool ascending : {true, false}) {
        std::vector<RValue> fast = values;
        std::vector<RValue> plain = values;
        SortValues(fast, ascending);
        InsertionSortValues(plain, ascending);
        ASSERT_EQ(fast.size(), plain.size());
        for (size_t i = 0; i < fast.size(); ++i)
          ASSERT_TRUE(Same(fast[i], plain[i])) << "precision " << precision << " round " << round << " at " << i;
      }
    }
  }
}

TEST_F(DataStructures, MapSequence) {
  Setup("global.m = ds_map_create(); ds_map_add(global.m, 3, 'three'); ds_map_add(global.m, 1, 'one');"
        "ds_map_add(global.m, 2, 'two'); ds_map_add(global.m, 'k', 'text key')");
  const Case cases[] = {
      {"return ds_map_size(global.m)", Real(4)},
      {"return ds_map_find_value(global.m, 2)", Str("two")},
      {"return ds_map_find_value(global.m, 2.000000001)", Str("two")},
      {"return ds_map_find_value(global.m, 'k')", Str("text key")},
      {"return ds_map_find_value(global.m, 4)", Real(0)},
      {"return ds_map_exists(global.m, 1)", Real(1)},
      {"return ds_map_exists(global.m, '1')", Real(0)},
      {"return ds_map_find_first(global.m)", Real(1)},
      {"return ds_map_find_last(global.m)", Str("k")},
      {"ds_map_delete(global.m, 'k'); return ds_map_find_last(global.m)", Real(3)},
      // previous: the largest key below; next: the smallest key above
      {"return ds_map_find_previous(global.m, 2)", Real(1)},
      {"return ds_map_find_previous(global.m, 1)", Real(0)},
      {"return ds_map_find_previous(global.m, 0)", Real(0)},
      {"return ds_map_find_previous(global.m, 10)", Real(3)},
      {"return ds_map_find_previous(global.m, 2.5)", Real(2)},
      {"return ds_map_find_next(global.m, 2)", Real(3)},
      {"return ds_map_find_next(global.m, 0)", Real(1)},
      {"return ds_map_find_next(global.m, 3)", Real(0)},
      {"return ds_map_find_next(global.m, 1.5)", Real(2)},
      {"ds_map_replace(global.m, 2, 'TWO'); ds_map_replace(global.m, 7, 'x'); return ds_map_find_value(global.m, 2)",
       Str("TWO")},
      {"return ds_map_size(global.m)", Real(3)},
      {"ds_map_delete(global.m, 99); return ds_map_size(global.m)", Real(3)},
      {"ds_map_clear(global.m); return ds_map_empty(global.m) + ds_map_find_first(global.m)", Real(1)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(DataStructures, MapKeepsEqualKeysInTheOrderAdded) {
  Setup("global.m = ds_map_create(); ds_map_add(global.m, 5, 'first'); ds_map_add(global.m, 5, 'second');"
        "ds_map_add(global.m, 5.000000001, 'third')");
  const Case cases[] = {
      {"return ds_map_size(global.m)", Real(3)},
      {"return ds_map_find_value(global.m, 5)", Str("first")},
      {"ds_map_delete(global.m, 5); return ds_map_find_value(global.m, 5)", Str("second")},
      {"ds_map_replace(global.m, 5, 'changed'); return ds_map_find_value(global.m, 5)", Str("changed")},
      {"ds_map_delete(global.m, 5); return ds_map_find_value(global.m, 5)", Str("third")},
      {"return ds_map_size(global.m)", Real(1)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

// A map large enough to span many blocks, filled in a scrambled order and
// thinned out again, keeps every key findable and in order.
TEST_F(DataStructures, LargeMapStaysOrdered) {
  CDS_Map map;
  const int n = 5000;
  for (int i = 0; i < n; ++i) {
    const int key = (i * 7919) % n;
    map.Add(R(key), R(key * 10.0));
  }
  ASSERT_EQ(map.Size(), static_cast<size_t>(n));
  for (size_t i = 0; i < map.Size(); ++i) ASSERT_EQ(map.entries[i].key.real, static_cast<double>(i));
  for (int key = 0; key < n; key += 2) map.entries.Erase(*map.Find(R(key)));
  ASSERT_EQ(map.Size(), static_cast<size_t>(n / 2));
  for (int key = 0; key < n; ++key) {
    std::optional<size_t> at = map.Find(R(key));
    ASSERT_EQ(at.has_value(), key % 2 == 1) << key;
    if (at) {
      EXPECT_EQ(map.entries[*at].value.real, key * 10.0);
    }
  }
  while (map.Size() > 0) map.entries.Erase(map.Size() / 2);
  map.Add(R(1), R(2));
  EXPECT_EQ(map.entries[0].value.real, 2.0);
}

// The map's searches find what bisecting by position down to 8 entries and
// scanning finds, whether its keys stand in their exact order (spread
// keys) or keys within the tolerance were added out of it (crowded keys),
// also once it has indexed its keys.
TEST_F(DataStructures, MapSearchesMatchThePlainBisection) {
  auto plain = [](const CDS_Map& map, const RValue& key, bool upper) {
    auto before = [&](size_t i) {
      const int c = CompareValues(map.entries[i].key, key);
      return upper ? c <= 0 : c < 0;
    };
    size_t lo = 0, hi = map.Size();
    while (hi - lo > 8) {
      const size_t mid = lo + (hi - lo) / 2;
      if (before(mid)) lo = mid + 1;
      else hi = mid;
    }
    while (lo < hi && before(lo)) ++lo;
    return lo;
  };
  CTestRandom rng{13};
  for (double precision : {kDefaultPrecision, 0.0}) {
    SetPrecision(precision);
    for (int kind = 0; kind < 3; ++kind) {
      // Spread keys, crowded keys, and keys that keep their exact order
      // while neighbours lie within the tolerance of each other.
      CDS_Map map;
      double rising = 1;
      auto next = [&] {
        if (kind == 1) return CrowdedValues(rng, 1)[0];
        if (kind == 2) return R(rising += rng.Below(3) * (precision > 0 ? 0.6e-8 : 0.6e-12));
        return R(rng.Below(100000) * 0.01);
      };
      for (int step = 0; step < 3000; ++step) {
        if (rng.Below(4) > 0 || map.Size() == 0) map.Add(next(), R(step));
        else map.Erase(rng.Below(static_cast<uint32_t>(map.Size())));
        for (int probe = 0; probe < 3; ++probe) {
          const RValue key = probe == 0 && map.Size() > 0 ? map.entries[rng.Below(static_cast<uint32_t>(map.Size()))].key
                                                          : next();
          ASSERT_EQ(map.LowerBound(key), plain(map, key, false)) << "step " << step;
          ASSERT_EQ(map.UpperBound(key), plain(map, key, true)) << "step " << step;
        }
        // Now and then a run of searches long enough for the map to index
        // its keys, for keys it holds and others, and for a while at the
        // other precision.
        if (step % 250 == 249) {
          for (int probe = 0; probe < static_cast<int>(map.Size()) / 2 + 40; ++probe) {
            if (probe == static_cast<int>(map.Size()) / 4 + 20) SetPrecision(precision == 0 ? kDefaultPrecision : 0);
            const RValue key = probe % 3 > 0 ? map.entries[rng.Below(static_cast<uint32_t>(map.Size()))].key : next();
            const size_t at = plain(map, key, false);
            const bool found = at < map.Size() && CompareValues(map.entries[at].key, key) == 0;
            const std::optional<size_t> fast = map.Find(key);
            ASSERT_EQ(fast.has_value(), found) << "step " << step << " probe " << probe;
            if (found) {
              ASSERT_EQ(*fast, at) << "step " << step << " probe " << probe;
            }
          }
          SetPrecision(precision);
        }
      }
    }
  }
}

TEST_F(DataStructures, PrioritySequence) {
  Setup("global.p = ds_priority_create(); ds_priority_add(global.p, 'a', 5); ds_priority_add(global.p, 'b', 1);"
        "ds_priority_add(global.p, 'c', 9); ds_priority_add(global.p, 'd', 1); ds_priority_add(global.p, 'e', 9)");
  const Case cases[] = {
      {"return ds_priority_size(global.p)", Real(5)},
      // the first in array order among equal priorities
      {"return ds_priority_find_min(global.p)", Str("b")},
      {"return ds_priority_find_max(global.p)", Str("c")},
      {"return ds_priority_find_priority(global.p, 'a')", Real(5)},
      {"return ds_priority_find_priority(global.p, 'z')", Real(0)},
      {"ds_priority_change_priority(global.p, 'a', 0); return ds_priority_find_min(global.p)", Str("a")},
      {"return ds_priority_delete_min(global.p)", Str("a")},
      // 'e' (last) moved into the freed first place: it now comes before 'c'
      {"return ds_priority_find_max(global.p)", Str("e")},
      {"return ds_priority_delete_max(global.p)", Str("e")},
      {"return ds_priority_delete_max(global.p)", Str("c")},
      {"ds_priority_delete_value(global.p, 'b'); return ds_priority_find_min(global.p)", Str("d")},
      {"return ds_priority_size(global.p)", Real(1)},
      {"return ds_priority_delete_min(global.p)", Str("d")},
      {"return ds_priority_delete_min(global.p)", Real(0)},
      {"return ds_priority_empty(global.p)", Real(1)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

// The indexed extremes against the plain pass, through random adds,
// changes and removals, on crowded priorities and on well separated ones,
// with precision changes in between.
TEST_F(DataStructures, PriorityExtremesMatchThePlainPass) {
  CTestRandom rng{11};
  for (int crowded = 0; crowded < 2; ++crowded) {
    CDS_Priority p;
    for (int step = 0; step < 6000; ++step) {
      const uint32_t op = rng.Below(10);
      if (step % 1500 == 1499) SetPrecision(Precision() == 0 ? kDefaultPrecision : 0);
      RValue priority = crowded ? CrowdedValues(rng, 1)[0] : R(rng.Below(100000) * 0.001);
      if (op < 5 || p.Size() == 0) {
        p.Add(R(step), priority);
      } else if (op < 7) {
        p.SetPriority(rng.Below(static_cast<uint32_t>(p.Size())), priority);
      } else if (op < 8) {
        p.Remove(rng.Below(static_cast<uint32_t>(p.Size())));
      } else {
        const bool max = op == 9;
        std::optional<size_t> fast = max ? p.MaxEntry() : p.MinEntry();
        ASSERT_EQ(fast, p.LinearExtreme(max)) << "step " << step;
        p.Remove(*fast);
      }
    }
    ASSERT_EQ(p.MinEntry(), p.LinearExtreme(false));
    ASSERT_EQ(p.MaxEntry(), p.LinearExtreme(true));
  }
}

TEST_F(DataStructures, PriorityChainOfFallingPriorities) {
  // Every entry improves on the one before: the pass walks the whole chain.
  CDS_Priority p;
  for (int i = 0; i < 300; ++i) p.Add(R(i), R(-i * 3e-9));
  EXPECT_EQ(p.MinEntry(), p.LinearExtreme(false));
  EXPECT_EQ(p.MaxEntry(), p.LinearExtreme(true));
  EXPECT_EQ(p.MaxEntry(), std::optional<size_t>(0));
}

TEST_F(DataStructures, GridCellsAndResize) {
  Setup("global.g = ds_grid_create(3, 2); ds_grid_set(global.g, 0, 0, 5); ds_grid_set(global.g, 2, 1, 'z');"
        "ds_grid_set(global.g, 3, 0, 'outside'); ds_grid_set(global.g, -1, 0, 'outside')");
  const Case cases[] = {
      {"return ds_grid_width(global.g) * 10 + ds_grid_height(global.g)", Real(32)},
      {"return ds_grid_get(global.g, 0, 0)", Real(5)},
      {"return ds_grid_get(global.g, 2, 1)", Str("z")},
      {"return ds_grid_get(global.g, 1.6, 0.6)", Str("z")},  // coordinates are rounded
      {"return ds_grid_get(global.g, 0.6, 1.4)", Real(0)},
      {"return ds_grid_get(global.g, 3, 0)", Real(0)},
      {"ds_grid_add(global.g, 0, 0, 2); return ds_grid_get(global.g, 0, 0)", Real(7)},
      {"ds_grid_add(global.g, 2, 1, 'y'); return ds_grid_get(global.g, 2, 1)", Str("zy")},
      {"ds_grid_add(global.g, 2, 1, 4); return ds_grid_get(global.g, 2, 1)", Str("zy")},  // the number's text is empty
      {"ds_grid_multiply(global.g, 0, 0, 3); return ds_grid_get(global.g, 0, 0)", Real(21)},
      {"ds_grid_multiply(global.g, 2, 1, 3); return ds_grid_get(global.g, 2, 1)", Str("zy")},
      // resizing keeps the cells that stay inside
      {"ds_grid_resize(global.g, 1, 5); return ds_grid_get(global.g, 0, 0)", Real(21)},
      {"return ds_grid_get(global.g, 0, 4) + ds_grid_width(global.g) + ds_grid_height(global.g)", Real(6)},
      {"ds_grid_resize(global.g, 3, 2); return ds_grid_get(global.g, 2, 1)", Real(0)},
      {"ds_grid_clear(global.g, 'c'); return ds_grid_get(global.g, 2, 1) + ds_grid_get(global.g, 0, 0)", Str("cc")},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
  // Sizes: negative counts as 0; a grid too large to hold is refused.
  ExpectQuiet("g = ds_grid_create(-3, 4); return ds_grid_width(g) + ds_grid_get(g, 0, 0)", Real(0));
  ExpectQuiet("return ds_grid_create(100000, 100000)", Real(-1));
  ExpectQuiet("ds_grid_resize(global.g, 100000, 100000); return ds_grid_width(global.g)", Real(3));
}

TEST_F(DataStructures, GridRegions) {
  // A 4 x 3 grid with cell (x, y) = 10x + y, one string cell at (1, 1).
  Setup("global.g = ds_grid_create(4, 3); for (x = 0; x < 4; x += 1) for (y = 0; y < 3; y += 1)"
        " ds_grid_set(global.g, x, y, 10 * x + y); ds_grid_set(global.g, 1, 1, 'txt')");
  const Case cases[] = {
      {"return ds_grid_get_sum(global.g, 0, 0, 1, 1)", Real(0 + 1 + 10)},
      {"return ds_grid_get_sum(global.g, 1, 1, 0, 0)", Real(11)},  // either corner order
      {"return ds_grid_get_sum(global.g, -5, -5, 0, 9)", Real(0 + 1 + 2)},  // clipped
      {"return ds_grid_get_max(global.g, 0, 0, 3, 2)", Real(32)},
      {"return ds_grid_get_min(global.g, 1, 0, 3, 2)", Real(10)},
      {"return ds_grid_get_mean(global.g, 1, 0, 1, 2)", Real(11)},  // (10 + 12) / 2: the string is left out
      {"return ds_grid_get_max(global.g, 1, 1, 1, 1)", Real(-100000000)},
      {"return ds_grid_get_min(global.g, 1, 1, 1, 1)", Real(100000000)},
      {"return ds_grid_get_mean(global.g, 1, 1, 1, 1)", Real(0)},
      {"return ds_grid_get_sum(global.g, 5, 5, 9, 9)", Real(0)},
      // corners far outside do not wrap around into the grid
      {"return ds_grid_get_sum(global.g, 4294967296, 0, 4294967299, 2)", Real(0)},
      {"return ds_grid_get_sum(global.g, -4294967296, 0, -4294967295, 2)", Real(0)},
      {"return ds_grid_get_sum(global.g, 3, 2, 100000000000, 100000000000)", Real(32)},
      {"return ds_grid_value_exists(global.g, 0, 0, 3, 2, 21)", Real(1)},
      {"return ds_grid_value_x(global.g, 0, 0, 3, 2, 21)", Real(2)},
      {"return ds_grid_value_y(global.g, 0, 0, 3, 2, 21)", Real(1)},
      {"return ds_grid_value_exists(global.g, 0, 0, 1, 2, 21)", Real(0)},
      // regions search real cells only
      {"return ds_grid_value_exists(global.g, 0, 0, 3, 2, 'txt')", Real(0)},
      {"return ds_grid_value_x(global.g, 0, 0, 3, 2, 'txt')", Real(0)},
      {"ds_grid_add_region(global.g, 1, 0, 1, 1, 5); return ds_grid_get(global.g, 1, 0)", Real(15)},
      {"return ds_grid_get(global.g, 1, 1)", Str("txt")},
      {"ds_grid_multiply_region(global.g, 0, 2, 3, 2, -1); return ds_grid_get_sum(global.g, 0, 2, 3, 2)",
       Real(-(2 + 12 + 22 + 32))},
      {"ds_grid_set_region(global.g, 3, 2, 2, 1, 'r'); return ds_grid_get(global.g, 2, 1) + ds_grid_get(global.g, 3, 2)",
       Str("rr")},
      {"return ds_grid_get(global.g, 1, 2)", Real(-12)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(DataStructures, GridDisks) {
  // A 5 x 5 grid of ones with a string at (2, 0).
  Setup("global.g = ds_grid_create(5, 5); ds_grid_clear(global.g, 1); ds_grid_set(global.g, 2, 0, 'top')");
  const Case cases[] = {
      // radius 1 around (2, 2): the centre and its four neighbours
      {"return ds_grid_get_disk_sum(global.g, 2, 2, 1)", Real(5)},
      {"return ds_grid_get_disk_sum(global.g, 2, 2, 1.5)", Real(9)},
      // radius 2 reaches (2, 0), a string: left out of the sum
      {"return ds_grid_get_disk_sum(global.g, 2, 2, 2)", Real(12)},
      {"return ds_grid_get_disk_sum(global.g, 0, 0, 1)", Real(3)},  // clipped at the corner
      {"return ds_grid_get_disk_sum(global.g, 2.5, 2.5, 0.5)", Real(0)},  // a centre between cells
      {"return ds_grid_get_disk_sum(global.g, 2.5, 2.5, 0.71)", Real(4)},
      {"return ds_grid_get_disk_sum(global.g, 2, 2, -1)", Real(0)},
      {"return ds_grid_get_disk_mean(global.g, 2, 0, 1)", Real(1)},
      {"return ds_grid_get_disk_max(global.g, 2, 0, 0)", Real(-100000000)},
      // disks search every cell, strings included, x first
      {"return ds_grid_value_disk_exists(global.g, 2, 2, 2, 'top')", Real(1)},
      {"return ds_grid_value_disk_y(global.g, 2, 2, 2, 'top')", Real(0)},
      {"return ds_grid_value_disk_x(global.g, 2, 2, 2, 1)", Real(0)},
      {"return ds_grid_value_disk_y(global.g, 2, 2, 2, 1)", Real(2)},
      {"return ds_grid_value_disk_exists(global.g, 2, 2, 1, 'top')", Real(0)},
      {"ds_grid_add_disk(global.g, 2, 2, 1, 1); return ds_grid_get_sum(global.g, 0, 0, 4, 4)", Real(24 + 5)},
      {"ds_grid_multiply_disk(global.g, 2, 2, 0, 10); return ds_grid_get(global.g, 2, 2)", Real(20)},
      // a disk set changes only the real part: the string cell stays a string
      {"ds_grid_set_disk(global.g, 2, 0, 0, 7); return ds_grid_get(global.g, 2, 0)", Str("top")},
      {"ds_grid_set_disk(global.g, 2, 2, 0, 'x'); return ds_grid_get(global.g, 2, 2)", Real(0)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
  // Centres and radii that are no numbers, or huge, stay inside the grid.
  Setup("global.h = ds_grid_create(3, 3); ds_grid_clear(global.h, 1)");
  ExpectQuiet("return ds_grid_get_disk_sum(global.h, sqrt(-1), 1, 1)", Real(0));
  ExpectQuiet("return ds_grid_get_disk_sum(global.h, 1, 1, sqrt(-1))", Real(0));
  ExpectQuiet("return ds_grid_get_disk_sum(global.h, 1, 1, power(10, 300))", Real(9));
}

TEST_F(DataStructures, ClearingForANewGame) {
  Setup("global.s = ds_stack_create(); global.s2 = ds_stack_create(); ds_set_precision(0.5)");
  ClearDataStructures();
  EXPECT_EQ(Precision(), kDefaultPrecision);
  ExpectMissing("return ds_stack_size(1)");
  ExpectQuiet("return ds_stack_create()", Real(0));
}
