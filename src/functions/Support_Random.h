// The program's one random generator. Every part of the runner that draws
// random numbers draws them here, so that a fixed seed replays a game.
#pragma once

#include <cstdint>
#include <optional>

namespace random_gen {

// Each draw steps the state: state := state * 134775813 + 1 (mod 2^32).
// A game start seeds it from the clock.
void Seed(uint32_t state);
uint32_t State();
// Seeds from the clock, or from the fixed seed when one was given.
void SeedFromClock();
// Fixes every later seeding from the clock (the --seed option). A fixed
// seed also seeds the generator at once, so that code run before any game
// starts (--run-code) draws the same numbers on every run.
void SetFixedSeed(std::optional<uint32_t> seed);

// A real in [0, 1): the new state / 2^32.
double Real();
// An integer in [0, n): the high 32 bits of the new state * n.
uint32_t Below(uint32_t n);

}  // namespace random_gen
