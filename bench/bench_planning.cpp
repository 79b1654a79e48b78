// Motion planning:
//
// - GridPath: one grid search from corner to corner of a square grid with
//   30 % of its cells forbidden at random (fixed seeds), with and without
//   diagonal moves, on grids of 50 x 50 to 400 x 400 cells. The counter
//   per_cell is the time of one search divided by the cells of the grid;
//   the complexity line fits the growth with the number of cells.
// - PotentialPath: one potential-field route across a 640 x 480 room
//   around 50 solid 16 x 16 blocks.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "motion/Motion_Collision.h"
#include "motion/Motion_Planning.h"
#include "resources/Object_Main.h"
#include "resources/Path_Main.h"
#include "resources/Sprite_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Instances.h"
#include "runner/Runner_Registry.h"

namespace {

uint32_t g_rand = 12345;
uint32_t Next() { return g_rand = g_rand * 1664525u + 1013904223u; }

// A square grid of `side` cells of 16 with 30 % forbidden at random, as
// grid 0. The first seed from 12345 on whose grid has a route from corner
// to corner (diagonal moves or not) is taken, so every run searches the
// same grids.
CGrid& RandomGrid(int32_t side, bool diagonal) {
  const double far = side * 16.0 - 8;
  CPath path;
  for (uint32_t seed = 12345;; ++seed) {
    ResetMotionPlanning();
    CGrid& grid = *FindGrid(CreateGrid(0, 0, side, side, 16, 16));
    g_rand = seed;
    for (int32_t h = 0; h < side; ++h)
      for (int32_t v = 0; v < side; ++v)
        if (Next() % 100 < 30) grid.SetCell(h, v, true);
    grid.SetCell(0, 0, false);
    grid.SetCell(side - 1, side - 1, false);
    if (grid.FindPath(path, 8, 8, far, far, diagonal)) return grid;
  }
}

void GridPath(benchmark::State& state, bool diagonal) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  CGrid& grid = RandomGrid(side, diagonal);
  CPath path;
  const double far = side * 16.0 - 8;
  for (auto _ : state) benchmark::DoNotOptimize(grid.FindPath(path, 8, 8, far, far, diagonal));
  const double cells = static_cast<double>(side) * side;
  state.SetComplexityN(static_cast<int64_t>(cells));
  state.counters["per_cell"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["points"] = static_cast<double>(path.points.size());
  ResetMotionPlanning();
}

void BM_GridPath_Orthogonal(benchmark::State& state) { GridPath(state, false); }
void BM_GridPath_Diagonal(benchmark::State& state) { GridPath(state, true); }

int32_t Block(int32_t size) {
  auto s = std::make_unique<CSprite>();
  s->width = s->height = size;
  CBitmap32 frame(size, size);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) frame.At(x, y) = 0xFF000000u;
  s->frames.push_back(std::move(frame));
  s->bboxLeft = s->bboxTop = 0;
  s->bboxRight = s->bboxBottom = size - 1;
  s->BuildMasks();
  return g_Sprites.Append(std::move(s), "block");
}

void BM_PotentialPath(benchmark::State& state) {
  RegisterBuiltins();
  ResetMotionPlanning();
  g_Room->Clear();
  g_Sprites.Clear();
  g_Objects.Clear();
  const int32_t wallSprite = Block(16), moverSprite = Block(8);
  for (int32_t k = 0; k < 2; ++k) {
    auto o = std::make_unique<CObject>();
    o->sprite = k == 0 ? moverSprite : wallSprite;
    o->solid = k == 1;
    g_Objects.Append(std::move(o), "obj" + std::to_string(k));
  }
  // The blocks keep clear of the start and the goal.
  g_rand = 777;
  for (int32_t i = 0; i < 50; ++i) {
    const double x = 40 + Next() % 560, y = Next() % 464;
    g_Room->Append(std::make_unique<CInstance>(100100 + i, 1, x, y));
  }
  CInstance& self = *g_Room->Append(std::make_unique<CInstance>(100001, 0, 8.0, 236.0));
  CPath path;
  const RObstacles solid;
  bool reached = false;
  for (auto _ : state) {
    reached = PotentialPath(self, path, 624, 236, 4, 10, solid);
    benchmark::DoNotOptimize(reached);
  }
  state.counters["reached"] = reached ? 1 : 0;
  state.counters["points"] = static_cast<double>(path.points.size());
  g_Room->Clear();
}

}  // namespace

BENCHMARK(BM_GridPath_Orthogonal)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridPath_Diagonal)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PotentialPath)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
