/*
 * Keeps particle types and systems in two global tables addressed by index, and moves every
 * particle of a system through one step in a fixed order: aging with step and death offspring,
 * motion with gravity and attractors, deflectors, changers, destroyers, growth of size, colour and
 * alpha, then the emitters' streams. Drawing goes through a replaceable painter, by default the
 * device painter, and the engine draws systems depth by depth, from the greatest depth downwards.
 * Shape sprites are built when the first system is created, and `ResetAll` drops types, systems,
 * sprites and the effect systems together.
 */
#include "particles/Particle_Main.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "functions/Support_Random.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "particles/Particle_Effect.h"
#include "particles/Particle_Form.h"
#include "resources/Sprite_Main.h"
#include "runner/Support_Number.h"

namespace particles {

namespace {

// A type's id is its index here; a slot whose `used` is false is free and is reused by
// `TypeCreate`.
std::vector<RParticleType> g_Types;
// A slot without a system is free; the systems stay where they are while
// the table grows.
std::vector<std::unique_ptr<RParticleSystem>> g_Systems;

constexpr double kRadian = std::numbers::pi / 180.0;

// Cosine and sine of degrees, exact at the quarter turns so that a
// particle going straight down or sideways does not drift across.
double CosDeg(double degrees) {
  // A whole number of quarter turns takes the exact table value; `isfinite` is needed because
  // `floor` of an infinity equals itself.
  const double quarter = degrees / 90.0;
  if (quarter == std::floor(quarter) && std::isfinite(quarter)) {
    static constexpr double kTable[4] = {1, 0, -1, 0};
    // The double `fmod` keeps the index in 0 ... 3 for negative angles: -90 gives quarter -1,
    // `fmod` -1, plus 4 is 3, so the table gives 0.
    return kTable[static_cast<int64_t>(std::fmod(std::fmod(quarter, 4.0) + 4.0, 4.0))];
  }
  return std::cos(degrees * kRadian);
}
// Shifting by a quarter turn reuses the exact table: `SinDeg(90)` is `CosDeg(0)`, which is 1.
double SinDeg(double degrees) { return CosDeg(degrees - 90.0); }

// The triangle wave of the wiggles: -1 at 0, 1 at 2, -1 again at 4.
double Wave(double p) { return (p > 2 ? 4 - p : p) - 1; }

// Offsets the age by the particle's seed and wraps into 0 ... period - 1 even when negative, so
// particles wiggle out of step: age 3, seed 5, times 4, period 20 gives 23 % 20 = 3.
int64_t Phase(int64_t age, int64_t seed, int64_t times, int64_t period) {
  return ((age + times * seed) % period + period) % period;
}

// A random integer below n, for counts that may be as large as an int64.
uint32_t Below(int64_t n) {
  // Counts above `UINT32_MAX` are drawn as if they were `UINT32_MAX`.
  return random_gen::Below(static_cast<uint32_t>(std::min<int64_t>(n, UINT32_MAX)));
}

// A count as given: n itself, or for n < 0 one with probability 1 / |n|.
int64_t Count(int64_t n) {
  if (n >= 0) return n;
  // For -4 this is 1 when `Below(4)` returns 0; `INT64_MIN` cannot be negated, so it is taken as
  // `INT64_MAX`.
  return Below(n == INT64_MIN ? INT64_MAX : -n) == 0 ? 1 : 0;
}

// The layout of `colors` depends on the kind: pairs of ranges for RGB and HSV, two colours to
// blend for a mix, and otherwise `c[0]` alone, which `Grow` overwrites for the two- and
// three-colour kinds.
int32_t InitialColor(const RParticleType& t) {
  const double* c = t.colors;
  switch (t.colorKind) {
    case kColorRgb: {
      const int64_t r = RoundToInt(RandomIn(c[0], c[1])) & 0xFF;
      const int64_t g = RoundToInt(RandomIn(c[2], c[3])) & 0xFF;
      const int64_t b = RoundToInt(RandomIn(c[4], c[5])) & 0xFF;
      // Red goes in the low byte; `& 0xFF` wraps a channel drawn outside 0 ... 255 rather than
      // clamping it.
      return static_cast<int32_t>(r + 256 * g + 65536 * b);
    }
    case kColorHsv: {
      const double h = static_cast<double>(RoundToInt(RandomIn(c[0], c[1])));
      const double s = static_cast<double>(RoundToInt(RandomIn(c[2], c[3])));
      const double v = static_cast<double>(RoundToInt(RandomIn(c[4], c[5])));
      return MakeColorHsv(h, s, v);
    }
    case kColorMix:
      return MergeColor(static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]), random_gen::Real());
    default:
      return static_cast<int32_t>(c[0]);
  }
}

// A new particle of type t at (x, y), not yet in any system.
RParticle MakeParticle(const RParticleType& t, int32_t type, double x, double y) {
  RParticle p;
  p.type = type;
  p.x = p.xprevious = x;
  p.y = p.yprevious = y;
  p.speed = RandomIn(t.speed.min, t.speed.max);
  p.direction = RandomIn(t.direction.min, t.direction.max);
  p.orientation = RandomIn(t.orientation.min, t.orientation.max);
  p.size = RandomIn(t.size.min, t.size.max);
  // The life is rounded to whole steps, so a range of 0 ... 0.4 gives a life of 0, which dies on
  // its first step.
  p.life = RoundToInt32(RandomIn(t.lifeMin, t.lifeMax));
  p.age = 0;
  p.color = InitialColor(t);
  p.alpha = t.alpha[0];
  // `imageStart` offsets the animation frame in `DrawParticle`; the seed, from 0 ... 99999, shifts
  // the phases of every wiggle.
  p.imageStart = t.randomStart ? static_cast<int32_t>(random_gen::Below(10000)) : 0;
  p.seed = static_cast<int32_t>(random_gen::Below(100000));
  return p;
}

bool Full(const RParticleSystem& s) {
  // Every creation loop stops once this holds, so a burst may add fewer particles than asked.
  return static_cast<int64_t>(s.particles.size()) >= kMaxParticlesPerSystem;
}

// Regions without positive width and height are skipped, which also keeps `InShape` from dividing
// by zero.
bool Spans(const RRegion& r) { return r.xmin < r.xmax && r.ymin < r.ymax; }

bool InBox(const RRegion& r, double x, double y) {
  return r.xmin <= x && x <= r.xmax && r.ymin <= y && y <= r.ymax;
}

bool InShape(const RRegion& r, int32_t shape, double x, double y) {
  if (!InBox(r, x, y)) return false;
  // `p` and `q` map the box onto -1 ... 1: for a box from 0 to 100, x = 75 gives p = 0.5.
  const double p = (x - (r.xmin + r.xmax) / 2) * 2 / (r.xmax - r.xmin);
  const double q = (y - (r.ymin + r.ymax) / 2) * 2 / (r.ymax - r.ymin);
  if (shape == kRegionEllipse) return p * p + q * q <= 1;
  if (shape == kRegionDiamond) return std::fabs(p) + std::fabs(q) <= 1;
  // Any other shape counts the whole box.
  return true;
}

void RemoveDead(RParticleSystem& s) {
  std::erase_if(s.particles, [](const RParticle& p) { return !p.alive; });
}

// Step and death particles: k of the type, or for k < 0 one with
// probability 1 / |k|.
void Offspring(RParticleSystem& s, double x, double y, int32_t type, int64_t k) {
  // Offspring are appended to the end of the same system.
  k = Count(k);
  if (k > 0) ParticlesCreate(s, x, y, type, k);
}

void Age(RParticleSystem& s) {
  // The count is taken first, so offspring appended during the loop are not aged until the next
  // step.
  const size_t count = s.particles.size();
  bool died = false;
  for (size_t i = 0; i < count; ++i) {
    // The loop indexes rather than iterates, and `x` and `y` are copied, because `Offspring` may
    // grow the vector and move its elements.
    RParticle& p = s.particles[i];
    ++p.age;
    const RParticleType* t = Type(p.type);
    const double x = p.x, y = p.y;
    // A particle dies when its age reaches its life; its death particles start where it stood
    // before this step's move, and it is removed only after the loop so the indices stay valid.
    if (p.age >= p.life) {
      p.alive = false;
      died = true;
      if (t) Offspring(s, x, y, t->deathType, t->deathNumber);
    } else if (t) {
      Offspring(s, x, y, t->stepType, t->stepNumber);
    }
  }
  if (died) RemoveDead(s);
}

void Move(RParticle& p, const RParticleType* t, const RParticleSystem& s, bool attractors) {
  p.xprevious = p.x;
  p.yprevious = p.y;
  if (t) {
    // Speed never falls below 0.
    p.speed = std::max(0.0, p.speed + t->speed.increment);
    p.direction += t->direction.increment;
    p.orientation += t->orientation.increment;
  }
  double shiftX = 0, shiftY = 0;
  const double gravity = t ? t->gravityAmount : 0;
  // Only with gravity or attractors is the motion rebuilt as a velocity; y grows downwards, hence
  // the minus on every sine.
  if (gravity != 0 || attractors) {
    double vx = CosDeg(p.direction) * p.speed, vy = -SinDeg(p.direction) * p.speed;
    if (gravity != 0) {
      vx += CosDeg(t->gravityDirection) * gravity;
      vy -= SinDeg(t->gravityDirection) * gravity;
    }
    for (const RAttractor& a : s.attractors.items) {
      if (!a.used) continue;
      const double dx = a.x - p.x, dy = a.y - p.y;
      const double length = std::hypot(dx, dy);
      // An attractor acts only within its distance; `scale` gives a pull of `force` along the unit
      // vector, times the falloff: force 2, distance 100, length 50, linear gives 2 * 0.5 = 1
      // pixel.
      if (length > a.distance || length == 0 || a.force == 0 || a.distance == 0) continue;
      double scale = a.force / length;
      const double fall = (a.distance - length) / a.distance;
      if (a.kind == kForceLinear) scale *= fall;
      else if (a.kind == kForceQuadratic) scale *= fall * fall;
      // Additive attractors change the stored velocity for good; others only shift this step's
      // position.
      if (a.additive) {
        vx += dx * scale;
        vy += dy * scale;
      } else {
        shiftX += dx * scale;
        shiftY += dy * scale;
      }
    }
    p.speed = std::hypot(vx, vy);
    if (vx == 0 && vy == 0) {
      p.direction = 0;
    } else {
      // Back to degrees in 0 ... 360, measured anticlockwise on screen.
      p.direction = std::atan2(-vy, vx) / kRadian;
      if (p.direction < 0) p.direction += 360;
    }
  }
  // Wiggles act on copies only, so they swing around the stored values instead of adding up: speed
  // over 20 steps, direction over 24.
  double speed = p.speed, direction = p.direction;
  if (t) {
    speed += t->speed.wiggle * Wave(Phase(p.age, p.seed, 4, 20) / 5.0);
    direction += t->direction.wiggle * Wave(Phase(p.age, p.seed, 3, 24) / 6.0);
  }
  p.x += CosDeg(direction) * speed + shiftX;
  p.y += -SinDeg(direction) * speed + shiftY;
}

// A deflector acts on every step a particle stays inside its box, and takes its friction off the
// speed each time.
void Deflect(RParticleSystem& s) {
  for (const RDeflector& d : s.deflectors.items) {
    if (!d.used || !Spans(d.region)) continue;
    for (RParticle& p : s.particles) {
      if (!InBox(d.region, p.x, p.y)) continue;
      if (d.kind == kDeflectHorizontal) {
        // Mirrors about the vertical: a direction of 30 becomes 150, and the step's x motion is
        // undone the other way.
        p.direction = 180 - p.direction;
        if (p.direction < 0) p.direction += 360;
        p.x = p.xprevious - (p.x - p.xprevious);
      } else {
        p.direction = 360 - p.direction;
        p.y = p.yprevious - (p.y - p.yprevious);
      }
      p.speed = std::max(0.0, p.speed - d.friction);
    }
  }
}

// A changer turns type1 particles inside its shape into type2; a fresh particle of type2 supplies
// the new values, so each change draws random numbers even for fields that are not copied.
void Change(RParticleSystem& s) {
  for (const RChanger& c : s.changers.items) {
    if (!c.used || !Spans(c.region)) continue;
    const RParticleType* into = Type(c.type2);
    if (!into) continue;
    for (RParticle& p : s.particles) {
      if (p.type != c.type1 || !InShape(c.region, c.shape, p.x, p.y)) continue;
      const RParticle fresh = MakeParticle(*into, c.type2, p.x, p.y);
      switch (c.kind) {
        case kChangeShape:
          p.color = fresh.color;
          p.alpha = fresh.alpha;
          p.size = fresh.size;
          p.imageStart = fresh.imageStart;
          p.orientation = fresh.orientation;
          break;
        case kChangeMotion:
          p.speed = fresh.speed;
          p.direction = fresh.direction;
          break;
        default:
          // Any other kind replaces the particle wholly, age and life included.
          p = fresh;
          break;
      }
      p.type = c.type2;
    }
  }
}

void Destroy(RParticleSystem& s) {
  bool died = false;
  for (const RDestroyer& d : s.destroyers.items) {
    if (!d.used || !Spans(d.region)) continue;
    for (RParticle& p : s.particles)
      if (p.alive && InShape(d.region, d.shape, p.x, p.y)) {
        p.alive = false;
        died = true;
      }
  }
  if (died) RemoveDead(s);
}

// Size, colour and alpha over the life.
void Grow(RParticle& p, const RParticleType& t) {
  // Size never falls below 0.
  p.size = std::max(0.0, p.size + t.size.increment);
  // Only the colour setters of these two kinds fill the values, always
  // with whole colours.
  const auto color = [&t](int i) { return static_cast<int32_t>(t.colors[i]); };
  // A life of 0 or less is treated as 1 to avoid dividing by zero.
  const double life = p.life > 0 ? p.life : 1;
  if (t.colorKind == kColorTwo) {
    p.color = MergeColor(color(0), color(1), std::min(p.age / life, 1.0));
  } else if (t.colorKind == kColorThree) {
    const double e = std::min(2 * p.age / life, 2.0);
    // With life 100 and age 75, e is 1.5, giving halfway between the second and third colour.
    p.color = e >= 1 ? MergeColor(color(1), color(2), e - 1) : MergeColor(color(0), color(1), e);
  }
  const double e = p.life > 0 ? 2.0 * p.age / p.life : 1.0;
  // Alpha runs through three points: `alpha[0]` at birth, `alpha[1]` at half the life, `alpha[2]`
  // at its end; a life of 0 or less gives `alpha[1]`.
  p.alpha = e < 1 ? (1 - e) * t.alpha[0] + e * t.alpha[1] : (2 - e) * t.alpha[1] + (e - 1) * t.alpha[2];
}

void Update(RParticleSystem& s) {
  Age(s);
  const bool attractors = s.attractors.Any();
  for (RParticle& p : s.particles) Move(p, Type(p.type), s, attractors);
  if (s.deflectors.Any()) Deflect(s);
  if (s.changers.Any()) Change(s);
  if (s.destroyers.Any()) Destroy(s);
  for (RParticle& p : s.particles)
    if (const RParticleType* t = Type(p.type)) Grow(p, *t);
  // Streams come last, so their new particles are first aged and moved on the next step; a
  // negative `streamNumber` emits one particle with probability 1 / |n|.
  for (size_t i = 0; i < s.emitters.items.size(); ++i) {
    const REmitter e = s.emitters.items[i];
    if (e.used && e.streamNumber != 0) EmitterBurst(s, e, e.streamType, e.streamNumber);
  }
}

class CDeviceParticlePainter : public IParticlePainter {
public:
  // Returns the previous state so `Draw` can restore it; the render state is applied only on a
  // change.
  bool SetInterpolation(bool on) override {
    const bool old = g_RenderState.interpolation;
    if (old != on) {
      g_RenderState.interpolation = on;
      ApplyRenderState();
    }
    return old;
  }
  void SetAdditive(bool additive) override { DrawSetBlendMode(additive ? 1 : 0); }
  void DrawSprite(const CSprite& sprite, int64_t frame, double x, double y, double xscale, double yscale,
                  double angle, int32_t color, double alpha) override {
    DrawTextureTransformed(sprite.Texture(frame), color, alpha, angle * kRadian, xscale, yscale, x, y,
                           sprite.xOrigin, sprite.yOrigin);
  }
};

CDeviceParticlePainter g_DevicePainter;
// `SetParticlePainter` may replace this; a null painter makes `Draw` do nothing.
IParticlePainter* g_Painter = &g_DevicePainter;

void DrawParticle(const RParticleSystem& s, const RParticle& p) {
  if (p.life <= 0) return;
  const RParticleType* t = Type(p.type);
  if (!t) return;
  // The type's own sprite wins; otherwise the built-in shape sprite is used, and with neither
  // nothing is drawn.
  const CSprite* sprite = g_Sprites.Get(t->sprite);
  if (!sprite) sprite = ShapeSprite(t->shape);
  if (!sprite) return;
  int64_t frame = p.imageStart;
  if (t->animate) {
    // Stretching spreads the frames over the life: 8 frames at age 50 of life 100 adds 4;
    // otherwise the animation advances one frame per step.
    if (t->stretch) frame += static_cast<int64_t>(std::floor(sprite->FrameCount() * static_cast<double>(p.age) / p.life));
    else frame += p.age;
  }
  const double angle = p.orientation + (t->orientationRelative ? p.direction : 0) +
                       t->orientation.wiggle * Wave(Phase(p.age, p.seed, 2, 16) / 4.0);
  const double size = p.size + t->size.wiggle * Wave(Phase(p.age, p.seed, 1, 16) / 4.0);
  if (t->additive) g_Painter->SetAdditive(true);
  // Particle positions are relative to the system, so the system's `x` and `y` move every particle
  // it draws.
  g_Painter->DrawSprite(*sprite, frame, p.x + s.x, p.y + s.y, t->xscale * size, t->yscale * size, angle, p.color,
                        p.alpha);
  if (t->additive) g_Painter->SetAdditive(false);
}

void Draw(const RParticleSystem& s) {
  if (!g_Painter) return;
  const bool interpolation = g_Painter->SetInterpolation(true);
  // `oldToNew` draws in creation order, leaving the newest on top; otherwise the newest is drawn
  // first.
  if (s.oldToNew) {
    for (const RParticle& p : s.particles) DrawParticle(s, p);
  } else {
    for (size_t i = s.particles.size(); i-- > 0;) DrawParticle(s, s.particles[i]);
  }
  g_Painter->SetInterpolation(interpolation);
}

}  // namespace

void RParticleType::Clear() {
  // Resets every setting except `additive`, and keeps the type in use.
  const bool keepAdditive = additive;
  *this = RParticleType{};
  used = true;
  additive = keepAdditive;
}

void SetParticlePainter(IParticlePainter* painter) { g_Painter = painter; }
IParticlePainter* DeviceParticlePainter() { return &g_DevicePainter; }

double RandomIn(double min, double max, int32_t distribution) {
  // An empty or reversed range, or a NaN bound, gives `min`.
  if (!(max > min)) return min;
  if (distribution != kDistrGaussian) return min + (max - min) * random_gen::Real();
  double d = 0;
  // Rejection sampling of a bell curve cut at ±3, mapped onto the range, so values cluster at its
  // middle and never leave it.
  do {
    d = (random_gen::Real() - 0.5) * 6;
  } while (!(random_gen::Real() < std::exp(-d * d / 2)));
  return min + (max - min) * (d + 3) / 6;
}

// --- Types ---------------------------------------------------------------

int32_t TypeCreate() {
  // The first free slot is reused, so a new type may get the id of a destroyed one.
  size_t i = 0;
  while (i < g_Types.size() && g_Types[i].used) ++i;
  if (i == g_Types.size()) g_Types.emplace_back();
  g_Types[i] = RParticleType{};
  g_Types[i].used = true;
  return static_cast<int32_t>(i);
}

RParticleType* Type(int64_t id) {
  if (id < 0 || static_cast<uint64_t>(id) >= g_Types.size() || !g_Types[static_cast<size_t>(id)].used) return nullptr;
  return &g_Types[static_cast<size_t>(id)];
}

bool TypeExists(int64_t id) { return Type(id) != nullptr; }

bool TypeDestroy(int64_t id) {
  RParticleType* t = Type(id);
  if (!t) return false;
  *t = RParticleType{};
  return true;
}

std::vector<RParticleType>& TypeTable() { return g_Types; }

// --- Systems -------------------------------------------------------------

int32_t SystemCreate() {
  // The shape sprites are built once, before any system can draw.
  BuildShapeSprites();
  size_t i = 0;
  while (i < g_Systems.size() && g_Systems[i]) ++i;
  if (i == g_Systems.size()) g_Systems.emplace_back();
  g_Systems[i] = std::make_unique<RParticleSystem>();
  g_Systems[i]->used = true;
  return static_cast<int32_t>(i);
}

RParticleSystem* System(int64_t id) {
  if (id < 0 || static_cast<uint64_t>(id) >= g_Systems.size()) return nullptr;
  // A destroyed system's slot holds null, so it reads as missing.
  return g_Systems[static_cast<size_t>(id)].get();
}

bool SystemExists(int64_t id) { return System(id) != nullptr; }

bool SystemDestroy(int64_t id) {
  if (!SystemExists(id)) return false;
  g_Systems[static_cast<size_t>(id)].reset();
  return true;
}

bool SystemClear(int64_t id) {
  RParticleSystem* s = System(id);
  if (!s) return false;
  *s = RParticleSystem{};
  s->used = true;
  return true;
}

void SystemUpdate(int64_t id) {
  if (RParticleSystem* s = System(id)) Update(*s);
}

void SystemDraw(int64_t id) {
  if (const RParticleSystem* s = System(id)) Draw(*s);
}

// --- Particles -----------------------------------------------------------

void ParticlesCreate(RParticleSystem& system, double x, double y, int64_t type, int64_t number, const int32_t* color) {
  const RParticleType* t = Type(type);
  if (!t) return;
  number = Count(number);
  // The type id is stored as `int32_t` in each particle; a given `color` overrides every new
  // particle's colour.
  for (int64_t i = 0; i < number && !Full(system); ++i) {
    system.particles.push_back(MakeParticle(*t, static_cast<int32_t>(type), x, y));
    if (color) system.particles.back().color = *color;
  }
}

void ParticlesCreate(int64_t system, double x, double y, int64_t type, int64_t number, const int32_t* color) {
  if (RParticleSystem* s = System(system)) ParticlesCreate(*s, x, y, type, number, color);
}

void ParticlesClear(int64_t system) {
  if (RParticleSystem* s = System(system)) s->particles.clear();
}

int64_t ParticlesCount(int64_t system) {
  const RParticleSystem* s = System(system);
  return s ? static_cast<int64_t>(s->particles.size()) : 0;
}

void EmitterBurst(RParticleSystem& system, const REmitter& emitter, int64_t type, int64_t number) {
  const RParticleType* t = Type(type);
  if (!t) return;
  number = Count(number);
  const RRegion& r = emitter.region;
  for (int64_t i = 0; i < number && !Full(system); ++i) {
    double u = 0, v = 0;
    // Points outside an ellipse or diamond are drawn again; a Gaussian distribution clusters them
    // towards the centre.
    for (;;) {
      u = RandomIn(0, 1, emitter.distribution);
      v = RandomIn(0, 1, emitter.distribution);
      const double e = u - 0.5, f = v - 0.5;
      if (emitter.shape == kRegionEllipse && e * e + f * f > 0.25) continue;
      if (emitter.shape == kRegionDiamond && std::fabs(e) + std::fabs(f) > 0.5) continue;
      break;
    }
    const double x = r.xmin + u * (r.xmax - r.xmin);
    // A line uses `u` for both axes, so its points lie on the diagonal from (xmin, ymin) to (xmax,
    // ymax).
    const double y = r.ymin + (emitter.shape == kRegionLine ? u : v) * (r.ymax - r.ymin);
    system.particles.push_back(MakeParticle(*t, static_cast<int32_t>(type), x, y));
  }
}

// --- The engine's calls --------------------------------------------------

void UpdateAll() {
  // Only systems with `automaticUpdate` are stepped here.
  for (size_t i = 0; i < g_Systems.size(); ++i)
    if (g_Systems[i] && g_Systems[i]->automaticUpdate) Update(*g_Systems[i]);
}

double GreatestDrawDepth() {
  double best = kNoDepth;
  for (const auto& s : g_Systems)
    if (s && s->automaticDraw && !std::isnan(s->depth) && (best == kNoDepth || s->depth > best)) best = s->depth;
  return best;
}

double NextDrawDepthBelow(double depth) {
  double best = kNoDepth;
  for (const auto& s : g_Systems)
    if (s && s->automaticDraw && s->depth < depth && (best == kNoDepth || s->depth > best)) best = s->depth;
  return best;
}

void DrawAtDepth(double depth) {
  for (size_t i = 0; i < g_Systems.size(); ++i)
    if (g_Systems[i] && g_Systems[i]->automaticDraw && std::fabs(g_Systems[i]->depth - depth) < 0.01)
      Draw(*g_Systems[i]);
}

void ResetAll() {
  // Effect systems held by `EffectReset`'s side are forgotten too, so they are made again on
  // demand.
  g_Types.clear();
  g_Systems.clear();
  FreeShapeSprites();
  EffectReset();
}

}  // namespace particles
