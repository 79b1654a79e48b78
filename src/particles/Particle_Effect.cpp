/*
 * Builds the ready-made effects on top of the particle engine. EffectCreate keeps two systems, one
 * at depth 100000 for below and one at -100000 for above, and remakes either one if it no longer
 * exists. It makes the effects' particle types once, through MakeTypes. Each call resets the
 * chosen kind's type with Fresh, fills in that kind's numbers for small, medium or large scaled by
 * a time factor, and creates the particles in the chosen system. EffectReset only forgets the ids,
 * so the next call makes new systems and types.
 */
#include "particles/Particle_Effect.h"

#include <array>

#include "functions/Support_Random.h"
#include "particles/Particle_Main.h"
#include "resources/Room_Main.h"
#include "run/Run_Global.h"
#include "run/Run_Main.h"
#include "runner/Support_Number.h"

namespace particles {

namespace {

enum EffectKind : int32_t {
  kExplosion = 0, kRing, kEllipse, kFirework, kSmoke, kSmokeUp, kStar, kSpark, kFlare, kCloud, kRain, kSnow
};
enum ShapeCode : int32_t { kLine = 3, kStarShape = 4, kRingShape = 6, kFlareShape = 8, kSparkShape = 9,
                           kExplosionShape = 10, kSnowShape = 13 };

constexpr double kBelowDepth = 100000;
constexpr double kAboveDepth = -100000;

// System ids, -1 until EnsureSystem creates them.
int32_t g_Below = -1;
int32_t g_Above = -1;
// Set once MakeTypes has run; only EffectReset clears it.
bool g_TypesMade = false;
// The effects' own types: one per kind and size (rain and snow share one
// over the sizes), and the explosion's core per size.
std::array<std::array<int32_t, 3>, kEffectKinds> g_Types{};
std::array<int32_t, 3> g_CoreTypes{};

void MakeTypes() {
  if (g_TypesMade) return;
  g_TypesMade = true;
  for (int32_t kind = 0; kind < kEffectKinds; ++kind) {
    auto& sizes = g_Types[static_cast<size_t>(kind)];
    if (kind == kRain || kind == kSnow) {
      // TypeCreate runs once here, and its id is copied into all three slots.
      sizes.fill(TypeCreate());
      continue;
    }
    for (size_t size = 0; size < 3; ++size) {
      sizes[size] = TypeCreate();
      // Only the explosion gets a second type per size, for its core.
      if (kind == kExplosion) g_CoreTypes[size] = TypeCreate();
    }
  }
}

int32_t EnsureSystem(int32_t& id, double depth) {
  // Checks for existence rather than for -1, so a system the game destroyed is made again at the
  // same depth. The id is updated in place through the reference.
  if (!SystemExists(id)) {
    id = SystemCreate();
    System(id)->depth = depth;
  }
  return id;
}

// The type as a new one, ready for the effect's settings; none when the
// game destroyed it.
RParticleType* Fresh(int32_t id) {
  RParticleType* t = Type(id);
  if (t) {
    *t = RParticleType{};
    t->used = true;
  }
  return t;
}

void Alpha2(RParticleType& t, double a1, double a2) {
  t.alpha[0] = a1;
  t.alpha[1] = (a1 + a2) / 2;
  t.alpha[2] = a2;
}

void Life(RParticleType& t, int32_t min, int32_t max) {
  t.lifeMin = min;
  t.lifeMax = max;
}

// The numbers of one effect for small, medium and large.
template <size_t N>
using Table = std::array<std::array<double, N>, 3>;

struct REffectCall {
  RParticleSystem& system;
  int32_t size;  // 0 small, 1 medium, 2 large
  double e;      // the time factor
  double x, y;
  int32_t color;
  // Converts a step count for a time factor of 1 into steps at the current speed: with e = 0.5,
  // Steps(10) is 20.
  int32_t Steps(double n) const { return RoundToInt32(n / e); }
  // Every particle created this way gets the effect's colour through the pointer.
  void Create(int32_t type, double px, double py, int64_t n) const { ParticlesCreate(system, px, py, type, n, &color); }
};

void Explosion(const REffectCall& c) {
  // s, g, v, d, a, b, core growth
  static constexpr Table<7> k = {{{0.1, 0.05, 2, 0.1, 10, 15, 0.1},
                                  {0.3, 0.1, 4, 0.18, 12, 17, 0.2},
                                  {0.4, 0.2, 7, 0.2, 15, 20, 0.4}}};
  // n is the row for the size. With size 1 it holds 0.3, 0.1, 4, 0.18, 12, 17 and 0.2. g, v, d and
  // the core growth are multiplied by e, while a and b become lives through Steps.
  const auto& n = k[static_cast<size_t>(c.size)];
  const int32_t mainId = g_Types[kExplosion][static_cast<size_t>(c.size)];
  if (RParticleType* t = Fresh(mainId)) {
    t->shape = kExplosionShape;
    t->size = {n[0], n[0], n[1] * c.e, 0};
    t->direction = {0, 360, 0, 0};
    t->orientation = {0, 360, 0, 0};
    t->speed = {n[2] * c.e, n[2] * c.e, -n[3] * c.e, 0};
    Alpha2(*t, 0.6, 0);
    Life(*t, c.Steps(n[4]), c.Steps(n[5]));
    // Twenty particles of the main type, in the caller's colour.
    c.Create(mainId, c.x, c.y, 20);
  }
  const int32_t coreId = g_CoreTypes[static_cast<size_t>(c.size)];
  if (RParticleType* t = Fresh(coreId)) {
    t->shape = kExplosionShape;
    t->size = {n[0], n[0], n[6] * c.e, 0};
    t->orientation = {0, 360, 0, 0};
    Alpha2(*t, 0.8, 0);
    // The core lives exactly Steps(b), the upper life bound of the main particles.
    Life(*t, c.Steps(n[5]), c.Steps(n[5]));
    const int32_t black = 0;
    // The core ignores c.color; it is created with colour 0 through ParticlesCreate directly.
    ParticlesCreate(c.system, c.x, c.y, coreId, 1, &black);
  }
}

void Ring(const REffectCall& c, bool ellipse) {
  // growth, a, b
  static constexpr Table<3> ring = {{{0.15, 10, 12}, {0.25, 13, 15}, {0.4, 18, 20}}};
  static constexpr Table<3> oval = {{{0.2, 10, 12}, {0.35, 13, 15}, {0.6, 18, 20}}};
  // The ellipse table differs from the ring table only in its growth column; both use kRingShape.
  const auto& n = (ellipse ? oval : ring)[static_cast<size_t>(c.size)];
  const int32_t id = g_Types[ellipse ? kEllipse : kRing][static_cast<size_t>(c.size)];
  RParticleType* t = Fresh(id);
  if (!t) return;
  t->shape = kRingShape;
  t->size = {0, 0, n[0] * c.e, 0};
  if (ellipse) {
    // yscale 0.5 against xscale 1 makes the ring half as tall as it is wide.
    t->xscale = 1;
    t->yscale = 0.5;
  }
  Alpha2(*t, 1, 0);
  Life(*t, c.Steps(n[1]), c.Steps(n[2]));
  c.Create(id, c.x, c.y, 1);
}

void Firework(const REffectCall& c) {
  // v, q, a, b, n
  static constexpr Table<5> k = {{{3, 0.1, 15, 25, 75}, {6, 0.15, 20, 30, 150}, {8, 0.17, 30, 40, 250}}};
  const auto& n = k[static_cast<size_t>(c.size)];
  const int32_t id = g_Types[kFirework][static_cast<size_t>(c.size)];
  RParticleType* t = Fresh(id);
  if (!t) return;
  t->shape = kFlareShape;
  t->size = {0.1, 0.2, 0, 0};
  t->speed = {0.5 * c.e, n[0] * c.e, 0, 0};
  t->direction = {0, 360, 0, 0};
  Alpha2(*t, 1, 0.4);
  t->gravityAmount = n[1] * c.e;
  t->gravityDirection = 270;
  Life(*t, c.Steps(n[2]), c.Steps(n[3]));
  // n[4] is the particle count: 75, 150 or 250 by size.
  c.Create(id, c.x, c.y, static_cast<int64_t>(n[4]));
}

void Smoke(const REffectCall& c, bool rising) {
  // s1, s2, a, n, r, w1, w2
  static constexpr Table<7> k = {{{0.2, 0.4, 25, 6, 5, 3, 4},
                                  {0.4, 0.7, 30, 11, 15, 5, 6},
                                  {0.4, 1.0, 50, 16, 30, 6, 7}}};
  const auto& n = k[static_cast<size_t>(c.size)];
  const int32_t id = g_Types[rising ? kSmokeUp : kSmoke][static_cast<size_t>(c.size)];
  RParticleType* t = Fresh(id);
  if (!t) return;
  t->shape = kExplosionShape;
  t->size = {n[0], n[1], -0.01 * c.e, 0};
  Alpha2(*t, 0.4, 0);
  Life(*t, c.Steps(n[2]), c.Steps(n[2]));
  if (rising) {
    t->speed = {n[5] * c.e, n[6] * c.e, 0, 0};
    t->direction = {90, 90, 0, 0};
  }
  const auto r = static_cast<int32_t>(n[4]);
  // Creates n[3] particles one at a time. Each is offset from (x, y) by Below(2r) - r on both
  // axes. Medium uses 11 particles with r = 15.
  for (int32_t i = 0; i < static_cast<int32_t>(n[3]); ++i) {
    const uint32_t dx = random_gen::Below(static_cast<uint32_t>(2 * r));
    const uint32_t dy = random_gen::Below(static_cast<uint32_t>(2 * r));
    c.Create(id, c.x - r + dx, c.y - r + dy, 1);
  }
}

// Star, spark and flare share one table; they differ only in the type slot and the shape passed
// in.
void Star(const REffectCall& c, int32_t kind, int32_t shape) {
  // s, g, a
  static constexpr Table<3> k = {{{0.4, 0.02, 20}, {0.75, 0.03, 25}, {1.2, 0.04, 30}}};
  const auto& n = k[static_cast<size_t>(c.size)];
  const int32_t id = g_Types[static_cast<size_t>(kind)][static_cast<size_t>(c.size)];
  RParticleType* t = Fresh(id);
  if (!t) return;
  t->shape = shape;
  t->size = {n[0], n[0], -n[1] * c.e, 0};
  t->orientation = {0, 360, 0, 0};
  Life(*t, c.Steps(n[2]), c.Steps(n[2]));
  c.Create(id, c.x, c.y, 1);
}

void Cloud(const REffectCall& c) {
  static constexpr std::array<double, 3> sizes = {2, 4, 8};
  const int32_t id = g_Types[kCloud][static_cast<size_t>(c.size)];
  RParticleType* t = Fresh(id);
  if (!t) return;
  // Each size has one fixed particle size: 2, 4 or 8.
  const double s = sizes[static_cast<size_t>(c.size)];
  t->shape = kExplosionShape;
  t->size = {s, s, 0, 0};
  t->xscale = 1;
  t->yscale = 0.5;
  t->alpha[0] = 0;
  t->alpha[1] = 0.3;
  t->alpha[2] = 0;
  // Steps(100) gives 100 steps at e = 1 and 200 at e = 0.5.
  Life(*t, c.Steps(100), c.Steps(100));
  c.Create(id, c.x, c.y, 1);
}

void Weather(const REffectCall& c, bool snow) {
  static constexpr std::array<int32_t, 3> rain = {2, 5, 9};
  static constexpr std::array<int32_t, 3> flakes = {1, 3, 7};
  // Slot 0 serves every size, since MakeTypes stored the same id in all three slots.
  const int32_t id = g_Types[snow ? kSnow : kRain][0];
  RParticleType* t = Fresh(id);
  if (!t) return;
  // Without a current room, the width and height are 0. Every particle then starts at x = 0 (or
  // -60 for snow), and snow gets a life of 0.
  const double width = g_CurrentRoom ? g_CurrentRoom->width : 0;
  const double height = g_CurrentRoom ? g_CurrentRoom->height : 0;
  if (snow) {
    t->shape = kSnowShape;
    t->size = {0.1, 0.25, 0, 0};
    t->alpha[0] = t->alpha[1] = t->alpha[2] = 0.6;
    t->orientation = {0, 360, 0, 0};
    t->speed = {2.5 * c.e, 3 * c.e, 0, 0};
    t->direction = {240, 300, 0, 20};
    // Snow's life comes from the room height rather than from Steps of a constant: a room 480 high
    // at e = 1 gives 240 steps.
    const int32_t life = RoundToInt32(height * 0.5 / c.e);
    Life(*t, life, life);
  } else {
    // The line lies along the motion.
    t->shape = kLine;
    t->size = {0.2, 0.3, 0, 0};
    t->orientation = {0, 0, 0, 0};
    t->orientationRelative = true;
    t->speed = {7 * c.e, 7 * c.e, 0, 0};
    t->direction = {260, 260, 0, 0};
    t->alpha[0] = t->alpha[1] = t->alpha[2] = 0.4;
    Life(*t, c.Steps(150), c.Steps(150));
  }
  // Counts per call: 2, 5 or 9 raindrops, or 1, 3 or 7 flakes.
  const int32_t count = (snow ? flakes : rain)[static_cast<size_t>(c.size)];
  for (int32_t i = 0; i < count; ++i) {
    const double r = random_gen::Real();
    const uint32_t k = random_gen::Below(20);
    // y is -30 plus Below(20). x is 1.2 times the room width times a random real, shifted left by
    // 60 for snow.
    c.Create(id, 1.2 * width * r - (snow ? 60 : 0), -30.0 + k, 1);
  }
}

}  // namespace

double EffectTimeFactor(double roomSpeed, double fps) {
  // Returns the time factor e, which is 1 when the room speed or the fps is 30 or less. Otherwise
  // it is 30 over the room speed while the fps keeps within 20% of it, and 30 over the fps beyond
  // that. Room speed 60 at 60 fps gives 0.5; at 40 fps the ratio is 1.5, so e = 0.75.
  if (roomSpeed <= 30 || fps <= 30) return 1;
  if (roomSpeed / fps < 1.2) return 30 / roomSpeed;
  return 30 / fps;
}

void EffectCreate(bool above, int32_t kind, double x, double y, int32_t size, int32_t color) {
  // Both systems are ensured before the kind is checked, so even an out-of-range kind creates
  // them.
  EnsureSystem(g_Below, kBelowDepth);
  EnsureSystem(g_Above, kAboveDepth);
  const int32_t systemId = above ? g_Above : g_Below;
  MakeTypes();
  if (kind < 0 || kind >= kEffectKinds) return;
  // Any size other than 0 or 2 counts as medium: size 5 gives 1.
  const int32_t sizeIndex = size == 0 ? 0 : size == 2 ? 2 : 1;
  // Without a room, the speed is taken as 30.
  const double e = EffectTimeFactor(g_CurrentRoom ? g_CurrentRoom->speed : 30, g_Fps);
  const REffectCall c{*System(systemId), sizeIndex, e, x, y, color};
  switch (kind) {
    case kExplosion: Explosion(c); break;
    case kRing: Ring(c, false); break;
    case kEllipse: Ring(c, true); break;
    case kFirework: Firework(c); break;
    case kSmoke: Smoke(c, false); break;
    case kSmokeUp: Smoke(c, true); break;
    case kStar: Star(c, kStar, kStarShape); break;
    case kSpark: Star(c, kSpark, kSparkShape); break;
    case kFlare: Star(c, kFlare, kFlareShape); break;
    case kCloud: Cloud(c); break;
    case kRain: Weather(c, false); break;
    // The default branch handles kSnow and any other kind that passed the range check above.
    default: Weather(c, true); break;
  }
}

void EffectClear() {
  // Clears the particles of both systems but keeps the systems and the types.
  ParticlesClear(g_Below);
  ParticlesClear(g_Above);
}

void EffectReset() {
  // Only the ids and the flag are forgotten; the old systems and types are not destroyed here. The
  // next EffectCreate makes new ones.
  g_Below = g_Above = -1;
  g_TypesMade = false;
}

}  // namespace particles
