/*
 * State and the optional fixed seed live in two file-level variables; every draw advances the
 * state through Step, and clock seeding yields to a set fixed seed.
 */
#include "functions/Support_Random.h"

#include <chrono>

namespace random_gen {

namespace {
uint32_t g_state = 0;
std::optional<uint32_t> g_fixed;

uint32_t Step() {
  g_state = g_state * 134775813u + 1u;
  return g_state;
}
}  // namespace

void Seed(uint32_t state) { g_state = state; }
uint32_t State() { return g_state; }

void SetFixedSeed(std::optional<uint32_t> seed) {
  g_fixed = seed;
  if (g_fixed) g_state = *g_fixed;
}

void SeedFromClock() {
  if (g_fixed) {
    g_state = *g_fixed;
    return;
  }
  auto now = std::chrono::system_clock::now().time_since_epoch();
  g_state = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

double Real() { return Step() / 4294967296.0; }

// A new state of 2^31 with n = 10 gives 5; n = 0 always gives 0.
uint32_t Below(uint32_t n) { return static_cast<uint32_t>((uint64_t{Step()} * n) >> 32); }

}  // namespace random_gen
