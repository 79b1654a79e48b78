// The collision phase of one step with 1000 instances in a 640 x 480 room,
// each with a 16 x 16 precise sprite (a disc) at a fixed random place:
//
// - TwoObjects: 500 instances of an object with a collision event with
//   another object of 500 instances (250 000 pairs to look at);
// - OneObject: 1000 instances of one object with a collision event with
//   itself (a million pairs);
// - FewWithEvents: 10 instances of an object with a collision event with
//   an object of 990 instances, the case the pair lists are there for.
//
// The events count the meetings in a variable of the instance. Nothing
// moves, so every step sees the same meetings.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "motion/Motion_Main.h"
#include "resources/Object_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sprite_Main.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Instances.h"
#include "run/Run_Global.h"
#include "code/Variable_Main.h"
#include "runner/Runner_Registry.h"

namespace {

uint32_t g_rand = 12345;
uint32_t Next() { return g_rand = g_rand * 1664525u + 1013904223u; }

int32_t DiscSprite() {
  auto s = std::make_unique<CSprite>();
  s->width = s->height = 16;
  CBitmap32 frame(16, 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x)
      if ((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) <= 64) frame.At(x, y) = 0xFF000000u;
  s->frames.push_back(std::move(frame));
  s->bboxLeft = s->bboxTop = 0;
  s->bboxRight = s->bboxBottom = 15;
  s->precise = true;
  s->BuildMasks();
  return g_Sprites.Append(std::move(s), "disc");
}

// A room of `firstCount` instances of object 0 and the rest of object 1;
// object 0 has a collision event with `other`.
void MakeRoom(int32_t firstCount, int32_t other) {
  RegisterBuiltins();
  g_Room->Clear();
  g_Sprites.Clear();
  g_Objects.Clear();
  const int32_t disc = DiscSprite();
  for (int k = 0; k < 2; ++k) {
    auto o = std::make_unique<CObject>();
    o->sprite = disc;
    g_Objects.Append(std::move(o), "obj" + std::to_string(k));
  }
  g_Objects.Get(0)->Event(EV_COLLISION, other)->AddCodeAction("hits += 1;");
  BuildEventLists();
  g_rand = 12345;
  for (int32_t i = 0; i < 1000; ++i) {
    const double x = Next() % 624, y = Next() % 464;
    CInstance* instance = g_Room->Append(std::make_unique<CInstance>(100001 + i, i < firstCount ? 0 : 1, x, y));
    instance->variables.FindOrCreate(VariableId("hits")).value = RValue(0.0);
  }
}

void Run(benchmark::State& state, int32_t firstCount, int32_t other) {
  MakeRoom(firstCount, other);
  g_PendingChange = kPendingNone;
  for (auto _ : state) CollisionPhase();
  g_Room->Clear();
}

void BM_CollisionPhase_TwoObjects(benchmark::State& state) { Run(state, 500, 1); }
void BM_CollisionPhase_OneObject(benchmark::State& state) { Run(state, 1000, 0); }
void BM_CollisionPhase_FewWithEvents(benchmark::State& state) { Run(state, 10, 1); }

}  // namespace

BENCHMARK(BM_CollisionPhase_TwoObjects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollisionPhase_OneObject)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollisionPhase_FewWithEvents)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
