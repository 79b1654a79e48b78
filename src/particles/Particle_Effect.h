// The twelve ready-made effects (explosion, ring, ellipse, firework, smoke,
// smoke rising, star, spark, flare, cloud, rain, snow) in three sizes, drawn
// by two shared particle systems: one below everything (depth 100000) and
// one above (depth -100000). Their particle types are made on the first
// effect and set again by every effect.
#pragma once

#include <cstdint>

namespace particles {

constexpr int32_t kEffectKinds = 12;

// Creates effect `kind` (0 ... 11; others do nothing) of size 0 small, 2
// large, anything else medium, in colour `color`, in the system below or
// above.
void EffectCreate(bool above, int32_t kind, double x, double y, int32_t size, int32_t color);
// Removes every particle of the two effect systems.
void EffectClear();
// The time factor that keeps effects as long and fast in seconds at every
// room speed: 1 up to 30 steps (or measured frames) a second, else 30 over
// the room speed or over the frame rate, whichever the game really runs at.
double EffectTimeFactor(double roomSpeed, double fps);
// Forgets the effect systems and types (they are made again on demand).
void EffectReset();

}  // namespace particles
