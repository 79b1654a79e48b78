// The math, string and data-structure functions on large inputs, called
// through their entries in the function table as compiled code calls them:
//
// - a map: adding N keys in scrambled order, then finding each of them;
// - a list of N values sorted, ascending, by the tree-based sort (random
//   reals, reals crowded within the comparison's tolerance, and an already
//   sorted list), beside the plain insertion sort on the smaller sizes;
// - a priority queue: adding N entries, then deleting the minimum until it
//   is empty, for well separated random priorities, for random priorities
//   crowded within the comparison's tolerance, and for crowded priorities
//   that fall entry by entry, the case where the search cannot skip;
// - region and disk operations on a 1000 x 1000 grid;
// - string functions on texts of 1 MB.
//
// Each size is a benchmark argument, so the growth with the size can be
// read off the table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "functions/Function_Data_Structures.h"
#include "runner/Runner_Registry.h"

namespace {

uint32_t g_rand = 12345;
uint32_t Next() { return g_rand = g_rand * 1664525u + 1013904223u; }
double NextReal() { return Next() / 4294967296.0; }

// A built-in function called the way the interpreter calls it: 16 argument
// slots and a fresh result.
class CFunction {
public:
  explicit CFunction(const char* name) {
    RegisterBuiltins();
    std::optional<int32_t> id = FindFunction(name);
    handler_ = id ? FunctionHandler(*id) : nullptr;
    if (!handler_) std::abort();
  }
  RValue operator()(std::initializer_list<RValue> args) {
    int32_t n = 0;
    for (const RValue& a : args) slots_[n++] = a;
    RValue result;
    handler_(nullptr, nullptr, n, result, slots_);
    for (int32_t i = 0; i < n; ++i) slots_[i] = RValue();
    return result;
  }

private:
  BuiltinFunction handler_;
  RValue slots_[kMaxArguments];
};

RValue R(double x) { return RValue(x); }
RValue S(std::string s) { return RValue(RString(s)); }

void SizeArgs(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> sizes) {
  for (int64_t n : sizes) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

// --- Maps ---

void BM_MapAddAndFind(benchmark::State& state) {
  CFunction create("ds_map_create"), destroy("ds_map_destroy"), add("ds_map_add"), find("ds_map_find_value");
  const int64_t n = state.range(0);
  std::vector<double> keys(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) keys[static_cast<size_t>(i)] = static_cast<double>((i * 7919) % n);
  double sum = 0;
  for (auto _ : state) {
    RValue m = create({});
    for (double k : keys) add({m, R(k), R(k)});
    for (double k : keys) sum += find({m, R(k)}).real;
    destroy({m});
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MapAddAndFind)->Apply([](auto* b) { SizeArgs(b, {10000, 100000, 1000000}); });

void BM_MapStringKeys(benchmark::State& state) {
  CFunction create("ds_map_create"), destroy("ds_map_destroy"), add("ds_map_add"), exists("ds_map_exists");
  const int64_t n = state.range(0);
  std::vector<RValue> keys;
  for (int64_t i = 0; i < n; ++i) keys.push_back(S("key" + std::to_string((i * 7919) % n)));
  double found = 0;
  for (auto _ : state) {
    RValue m = create({});
    for (const RValue& k : keys) add({m, k, R(1)});
    for (const RValue& k : keys) found += exists({m, k}).real;
    destroy({m});
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MapStringKeys)->Apply([](auto* b) { SizeArgs(b, {10000, 100000}); });

// --- Lists ---

enum ListInput { kRandom, kCrowded, kSorted };

std::vector<RValue> ListValues(int64_t n, ListInput input) {
  std::vector<RValue> values;
  for (int64_t i = 0; i < n; ++i) {
    switch (input) {
      case kRandom: values.push_back(R(NextReal())); break;
      // Values one third of the default precision apart: chains of
      // equal neighbours that are not equal end to end.
      case kCrowded: values.push_back(R(1 + (Next() % 1000) * 0.3e-8)); break;
      case kSorted: values.push_back(R(static_cast<double>(i))); break;
    }
  }
  return values;
}

void BM_ListSort(benchmark::State& state) {
  CFunction create("ds_list_create"), destroy("ds_list_destroy"), add("ds_list_add"), sort("ds_list_sort");
  const int64_t n = state.range(0);
  const std::vector<RValue> values = ListValues(n, static_cast<ListInput>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    RValue l = create({});
    for (const RValue& v : values) add({l, v});
    state.ResumeTiming();
    sort({l, R(1)});
    state.PauseTiming();
    destroy({l});
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListSort)
    ->ArgsProduct({{10000, 100000, 1000000}, {kRandom, kCrowded, kSorted}})
    ->ArgNames({"n", "input"})
    ->Unit(benchmark::kMillisecond);

// The plain insertion sort that the tree-based sort reproduces.
void BM_ListInsertionSort(benchmark::State& state) {
  const std::vector<RValue> values = ListValues(state.range(0), kRandom);
  for (auto _ : state) {
    std::vector<RValue> items = values;
    InsertionSortValues(items, true);
    benchmark::DoNotOptimize(items.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListInsertionSort)->Apply([](auto* b) { SizeArgs(b, {10000, 30000}); });

// --- Priority queues ---

enum PriorityInput { kSeparated, kCrowdedRandom, kCrowdedFalling };

void BM_PriorityDrain(benchmark::State& state) {
  CFunction create("ds_priority_create"), destroy("ds_priority_destroy"), add("ds_priority_add"),
      deleteMin("ds_priority_delete_min");
  const int64_t n = state.range(0);
  std::vector<double> priorities(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    double& p = priorities[static_cast<size_t>(i)];
    switch (static_cast<PriorityInput>(state.range(1))) {
      case kSeparated: p = NextReal() * 1000; break;
      case kCrowdedRandom: p = (Next() % 1000000) * 0.3e-8; break;
      case kCrowdedFalling: p = static_cast<double>(n - i) * 0.3e-8; break;
    }
  }
  double sum = 0;
  for (auto _ : state) {
    RValue p = create({});
    for (int64_t i = 0; i < n; ++i) add({p, R(static_cast<double>(i)), R(priorities[static_cast<size_t>(i)])});
    for (int64_t i = 0; i < n; ++i) sum += deleteMin({p}).real;
    destroy({p});
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PriorityDrain)
    ->ArgsProduct({{10000, 100000, 1000000}, {kSeparated}})
    ->ArgsProduct({{10000, 100000}, {kCrowdedRandom}})
    ->ArgsProduct({{3000, 10000, 30000}, {kCrowdedFalling}})
    ->ArgNames({"n", "input"})
    ->Unit(benchmark::kMillisecond);

// --- Grids ---

void BM_GridRegion(benchmark::State& state) {
  CFunction create("ds_grid_create"), destroy("ds_grid_destroy"), addRegion("ds_grid_add_region"),
      sum("ds_grid_get_sum"), exists("ds_grid_value_exists");
  const double side = static_cast<double>(state.range(0));
  RValue g = create({R(side), R(side)});
  double total = 0;
  for (auto _ : state) {
    addRegion({g, R(0), R(0), R(side - 1), R(side - 1), R(1)});
    total += sum({g, R(0), R(0), R(side - 1), R(side - 1)}).real;
    total += exists({g, R(0), R(0), R(side - 1), R(side - 1), R(-5)}).real;
  }
  destroy({g});
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0) * 3);
}
BENCHMARK(BM_GridRegion)->Apply([](auto* b) { SizeArgs(b, {100, 1000, 3000}); });

void BM_GridDisk(benchmark::State& state) {
  CFunction create("ds_grid_create"), destroy("ds_grid_destroy"), addDisk("ds_grid_add_disk"),
      sum("ds_grid_get_disk_sum");
  const double side = static_cast<double>(state.range(0));
  RValue g = create({R(side), R(side)});
  double total = 0;
  for (auto _ : state) {
    addDisk({g, R(side / 2), R(side / 2), R(side / 2), R(1)});
    total += sum({g, R(side / 2), R(side / 2), R(side / 2)}).real;
  }
  destroy({g});
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0) * 2);
}
BENCHMARK(BM_GridDisk)->Apply([](auto* b) { SizeArgs(b, {100, 1000, 3000}); });

// --- Strings ---

std::string Text(size_t n) {
  static const char* words[] = {"the ", "Game ", "room ", "player ", "score ", "level7 ", "sprite ", "sound\n"};
  std::string out;
  while (out.size() < n) out += words[Next() >> 29];
  out.resize(n);
  return out;
}

// One string function on a text of range(0) bytes; the rest of its
// arguments are fixed.
template <typename Call>
void StringBench(benchmark::State& state, const char* name, Call call) {
  CFunction f(name);
  const RValue text = S(Text(static_cast<size_t>(state.range(0))));
  size_t out = 0;
  for (auto _ : state) {
    const RValue r = call(f, text);
    out += r.str.Size() + static_cast<size_t>(r.real);
  }
  benchmark::DoNotOptimize(out);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_StringReplaceAll(benchmark::State& s) {
  StringBench(s, "string_replace_all", [](CFunction& f, const RValue& t) { return f({t, S("player"), S("hero")}); });
}
void BM_StringCount(benchmark::State& s) {
  StringBench(s, "string_count", [](CFunction& f, const RValue& t) { return f({S("room"), t}); });
}
void BM_StringPosMissing(benchmark::State& s) {
  // "room\n" never occurs: every word ends in a blank but "sound\n".
  StringBench(s, "string_pos", [](CFunction& f, const RValue& t) { return f({S("sound\nthe Game room\n"), t}); });
}
void BM_StringUpper(benchmark::State& s) {
  StringBench(s, "string_upper", [](CFunction& f, const RValue& t) { return f({t}); });
}
void BM_StringLettersDigits(benchmark::State& s) {
  StringBench(s, "string_lettersdigits", [](CFunction& f, const RValue& t) { return f({t}); });
}
void BM_StringInsertMiddle(benchmark::State& s) {
  StringBench(s, "string_insert", [](CFunction& f, const RValue& t) {
    return f({S("xyz"), t, R(static_cast<double>(t.str.Size() / 2))});
  });
}
void BM_StringRepeat(benchmark::State& s) {
  StringBench(s, "string_repeat", [](CFunction& f, const RValue& t) {
    return f({S("abcdefgh"), R(static_cast<double>(t.str.Size() / 8))});
  });
}
#define STRING_SIZES ->Arg(100000)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_StringReplaceAll) STRING_SIZES;
BENCHMARK(BM_StringCount) STRING_SIZES;
BENCHMARK(BM_StringPosMissing) STRING_SIZES;
BENCHMARK(BM_StringUpper) STRING_SIZES;
BENCHMARK(BM_StringLettersDigits) STRING_SIZES;
BENCHMARK(BM_StringInsertMiddle) STRING_SIZES;
BENCHMARK(BM_StringRepeat) STRING_SIZES;

}  // namespace

BENCHMARK_MAIN();
