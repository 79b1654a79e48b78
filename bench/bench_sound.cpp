// Mixing 32 looping sounds at once, each through its own chain of effects,
// rendered step by step through the loopback device: the time it takes as
// a fraction of the audio's own length (the share of one core that the
// sound system needs while a game runs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <string_view>
#include <vector>

#include "sound/Sound_System.h"

namespace {

// CPU seconds used by this thread: unlike the wall clock, not stretched by
// other programs sharing the machine.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<uint8_t> SineWav(double hz, double seconds) {
  const uint32_t rate = 44100;
  const size_t n = static_cast<size_t>(seconds * rate);
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (char c : std::string_view("RIFF")) out.push_back(static_cast<uint8_t>(c));
  put(static_cast<uint32_t>(36 + n * 2), 4);
  for (char c : std::string_view("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(rate, 4);
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  for (char c : std::string_view("data")) out.push_back(static_cast<uint8_t>(c));
  put(static_cast<uint32_t>(n * 2), 4);
  for (size_t i = 0; i < n; ++i)
    put(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(2 * 3.14159265 * hz * static_cast<double>(i) / rate))), 2);
  return out;
}

// Argument: the effects of every sound, or -1 for one effect each, taking
// the nine effects in turn. With a second argument of 1 the sounds are 3D
// sounds around the listener, each on its own spatial stream.
void BM_Mix32SoundsWithEffects(benchmark::State& state) {
  const int32_t effects = static_cast<int32_t>(state.range(0));
  const bool spatial = state.range(1) == 1;
  const double seconds = 10.0;
  double busy = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sound::StartSoundSystem(true);
    for (int i = 0; i < 32; ++i) {
      const int32_t h = sound::SampleFromMemory(SineWav(200.0 + 37.0 * i, 1.5), spatial ? 2 : 0);
      sound::SetEffects(h, effects >= 0 ? effects : 1 << (i % 9));
      sound::SetPan(h, (i % 5 - 2) / 2.0);
      const double angle = 2 * 3.14159265 * i / 32;
      sound::Set3DPosition(h, 3 * std::sin(angle), 0, 3 * std::cos(angle));
      sound::Play(h, true);
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadSeconds();
    for (int step = 0; step < 300; ++step) sound::RenderStepAudio(30);
    cpu += ThreadSeconds() - cpuStart;
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    benchmark::DoNotOptimize(sound::CapturedAudio().data());
    sound::ShutDownSoundSystem();
    state.ResumeTiming();
  }
  state.counters["real_time_fraction"] = busy / (seconds * static_cast<double>(state.iterations()));
  state.counters["cpu_fraction"] = cpu / (seconds * static_cast<double>(state.iterations()));
}

// One effect alone on a stereo stream of noise, in blocks as the mixer
// hands them over: the time per frame shows which effects cost the most.
void BM_Effect(benchmark::State& state) {
  const auto kind = static_cast<sound::EffectKind>(state.range(0));
  auto effect = sound::MakeEffect(kind);
  // Parameters that make every part of the effect work (the equalizer, for
  // one, does nothing at its default gain of 0 dB).
  if (kind == sound::EffectKind::Equalizer) effect->SetParameters({1000, 12, 6});
  std::vector<float> block(1024 * 2);
  uint32_t x = 1;
  for (float& v : block) {
    x = x * 1103515245u + 12345u;
    v = static_cast<float>(x >> 8) / static_cast<float>(1u << 24) * 0.5f - 0.25f;
  }
  std::vector<float> work(block.size());
  for (auto _ : state) {
    work = block;
    effect->Process(work.data(), 1024);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}

}  // namespace

BENCHMARK(BM_Effect)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

// No effects; one effect on each sound; chorus, echo, equalizer, waves
// reverb and compressor on each; every effect on each; then 3D sounds
// without effects and with one effect each.
BENCHMARK(BM_Mix32SoundsWithEffects)
    ->Args({0, 0})
    ->Args({-1, 0})
    ->Args({1 | 2 | 16 | 32 | 64, 0})
    ->Args({511, 0})
    ->Args({0, 1})
    ->Args({-1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
