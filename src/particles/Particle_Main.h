// The particle engine: particle types say how particles look and behave;
// particle systems hold living particles and the elements that act on them
// (emitters create particles in a region, attractors pull them, destroyers
// remove them, deflectors bounce them, changers turn them into another
// type). The main loop updates the systems with automatic update once a
// step; the room drawing draws the systems with automatic drawing at their
// depth. Everything random draws from the game's generator, so a fixed seed
// gives the same particles.
//
// Ids follow one rule in every table: creating takes the lowest free slot,
// else appends; an id that names no used slot is ignored by every
// operation (getters give 0, creators -1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CSprite;

namespace particles {

// Numeric codes that games see.
constexpr int32_t kShapeCount = 14;  // pt_shape_pixel 0 ... pt_shape_snow 13
enum Distribution : int32_t { kDistrLinear = 0, kDistrGaussian = 1 };
enum RegionShape : int32_t { kRegionRectangle = 0, kRegionEllipse = 1, kRegionDiamond = 2, kRegionLine = 3 };
enum ForceKind : int32_t { kForceConstant = 0, kForceLinear = 1, kForceQuadratic = 2 };
enum DeflectKind : int32_t { kDeflectVertical = 0, kDeflectHorizontal = 1 };
enum ChangeKind : int32_t { kChangeAll = 0, kChangeShape = 1, kChangeMotion = 2 };
enum ColorKind : int32_t { kColorOne = 0, kColorTwo = 1, kColorThree = 2, kColorRgb = 3, kColorHsv = 4, kColorMix = 5 };

// The most particles one system holds: creating more does nothing, so a
// huge burst or stream cannot take all memory.
constexpr int64_t kMaxParticlesPerSystem = 250000;

// A min/max range with a change per step and a wiggle amplitude.
struct RRange {
  double min = 0, max = 0, increment = 0, wiggle = 0;
};

struct RParticleType {
  bool used = false;
  int32_t sprite = -1;  // -1: use the shape
  bool animate = true, stretch = false, randomStart = false;
  int32_t shape = 0;
  RRange size{1, 1, 0, 0};
  double xscale = 1, yscale = 1;
  int32_t lifeMin = 100, lifeMax = 100;
  int32_t deathType = 0, deathNumber = 0;
  int32_t stepType = 0, stepNumber = 0;
  RRange speed, direction, orientation;
  double gravityAmount = 0, gravityDirection = 270;
  bool orientationRelative = false;
  int32_t colorKind = kColorOne;
  double colors[6] = {16777215, 16777215, 16777215, 0, 0, 0};
  double alpha[3] = {1, 1, 1};
  bool additive = false;

  // Every field but `used` and `additive` back to its default.
  void Clear();
};

struct RParticle {
  bool alive = true;
  int32_t type = 0;
  int32_t age = 0, life = 0;
  double x = 0, y = 0, xprevious = 0, yprevious = 0;
  double speed = 0, direction = 0, orientation = 0;
  int32_t color = 0;
  double alpha = 1, size = 1;
  int32_t imageStart = 0;
  int32_t seed = 0;  // 0 ... 99999: the phase of the wiggles
};

// A rectangle of the room: emitters, destroyers, deflectors and changers
// act in it.
struct RRegion {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

struct REmitter {
  bool used = false;
  RRegion region;
  int32_t distribution = kDistrLinear;
  int32_t shape = kRegionRectangle;
  int32_t streamType = 0, streamNumber = 0;
};

struct RAttractor {
  bool used = false;
  double x = 0, y = 0, force = 0, distance = 0;
  int32_t kind = kForceConstant;
  bool additive = true;
};

struct RDestroyer {
  bool used = false;
  RRegion region;
  int32_t shape = kRegionRectangle;
};

struct RDeflector {
  bool used = false;
  RRegion region;
  int32_t kind = kDeflectVertical;
  double friction = 0;
};

struct RChanger {
  bool used = false;
  RRegion region;
  int32_t shape = kRegionRectangle;
  int32_t type1 = -1, type2 = -1;
  int32_t kind = kChangeAll;
};

// A table of elements of one kind inside a system, with the id rule.
template <class T>
struct CElementTable {
  std::vector<T> items;

  int32_t Create() {
    size_t i = 0;
    while (i < items.size() && items[i].used) ++i;
    if (i == items.size()) items.emplace_back();
    items[i] = T{};
    items[i].used = true;
    return static_cast<int32_t>(i);
  }
  T* Get(int64_t id) {
    if (id < 0 || static_cast<uint64_t>(id) >= items.size() || !items[static_cast<size_t>(id)].used) return nullptr;
    return &items[static_cast<size_t>(id)];
  }
  bool Destroy(int64_t id) {
    T* item = Get(id);
    if (!item) return false;
    *item = T{};
    return true;
  }
  // Back to the defaults, still in use.
  bool Reset(int64_t id) {
    T* item = Get(id);
    if (!item) return false;
    *item = T{};
    item->used = true;
    return true;
  }
  void Clear() { items.clear(); }
  bool Any() const {
    for (const T& item : items)
      if (item.used) return true;
    return false;
  }
};

struct RParticleSystem {
  bool used = false;
  std::vector<RParticle> particles;
  CElementTable<REmitter> emitters;
  CElementTable<RAttractor> attractors;
  CElementTable<RDestroyer> destroyers;
  CElementTable<RDeflector> deflectors;
  CElementTable<RChanger> changers;
  bool oldToNew = true;
  double depth = 0;
  double x = 0, y = 0;  // added to every particle's position when drawing
  bool automaticUpdate = true;
  bool automaticDraw = true;
};

// What drawing particles asks of the device.
class IParticlePainter {
public:
  virtual ~IParticlePainter() = default;
  // Sets texture interpolation and returns the setting it replaces.
  virtual bool SetInterpolation(bool on) = 0;
  // Additive blending, or back to normal blending.
  virtual void SetAdditive(bool additive) = 0;
  // Frame `frame` (wrapped by the sprite) of the sprite scaled, turned by
  // `angle` degrees about its origin, which lies at (x, y), blended with
  // the colour (red in the low byte) and alpha.
  virtual void DrawSprite(const CSprite& sprite, int64_t frame, double x, double y, double xscale, double yscale,
                          double angle, int32_t color, double alpha) = 0;
};
// The painter particles are drawn with; none draws nothing (the particles
// still move).
void SetParticlePainter(IParticlePainter* painter);
// The painter on the graphics device.
IParticlePainter* DeviceParticlePainter();

// Random value in [min, max) with a distribution; min when max <= min.
double RandomIn(double min, double max, int32_t distribution = kDistrLinear);

// Types.
int32_t TypeCreate();
bool TypeDestroy(int64_t id);
bool TypeExists(int64_t id);
RParticleType* Type(int64_t id);
// The type table (for the effects, which keep their own types in it).
std::vector<RParticleType>& TypeTable();

// Systems.
int32_t SystemCreate();
bool SystemDestroy(int64_t id);
bool SystemExists(int64_t id);
RParticleSystem* System(int64_t id);
// All particles and elements gone and every setting back to its default.
bool SystemClear(int64_t id);
void SystemUpdate(int64_t id);
// Draws the system whatever its automatic drawing.
void SystemDraw(int64_t id);

// Particles.
// Creates `number` particles of the type at (x, y); a negative number
// creates one with probability 1 / |number|. With `color` each new
// particle takes that colour instead of its type's.
void ParticlesCreate(RParticleSystem& system, double x, double y, int64_t type, int64_t number,
                     const int32_t* color = nullptr);
void ParticlesCreate(int64_t system, double x, double y, int64_t type, int64_t number,
                     const int32_t* color = nullptr);
void ParticlesClear(int64_t system);
int64_t ParticlesCount(int64_t system);

// Emitters: a burst now, or the same burst every update.
void EmitterBurst(RParticleSystem& system, const REmitter& emitter, int64_t type, int64_t number);

// The engine's calls: the update of every system with automatic update
// (once a step), and the depths and drawing of the systems with automatic
// drawing, for the room drawing's depth merge.
constexpr double kNoDepth = -1000000000.0;
void UpdateAll();
// The greatest depth of an automatically drawn system; kNoDepth when none.
double GreatestDrawDepth();
// The greatest such depth below `depth`; kNoDepth when none.
double NextDrawDepthBelow(double depth);
// Draws, in id order, every automatically drawn system whose depth is
// within 0.01 of `depth`.
void DrawAtDepth(double depth);

// Forgets every type, system and shape sprite (a fresh process's state).
void ResetAll();

}  // namespace particles
