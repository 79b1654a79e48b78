// The particle engine without a device: creation from types, ageing,
// motion with gravity, wiggles and attractors, the region elements,
// colour and alpha over the life, emitters in every shape and
// distribution, drawing through a recording painter, the ready-made
// effects and the language functions with bad ids and huge counts.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "functions/Support_Random.h"
#include "gfx_util.h"
#include "graphics/Graphics_Texture.h"
#include "lang_util.h"
#include "particles/Particle_Effect.h"
#include "particles/Particle_Form.h"
#include "particles/Particle_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sprite_Main.h"
#include "run/Run_Main.h"

namespace {

using namespace particles;

// CRecordingParticles replaces the device painter: each call is appended to calls in the order the
// engine makes it, so tests can check the blend and interpolation switches as well as each draw's
// arguments.
class CRecordingParticles : public IParticlePainter {
public:
  // One recorded call; calls other than draws fill only what.
  struct RCall {
    std::string what;
    const CSprite* sprite = nullptr;
    int64_t frame = 0;
    double x = 0, y = 0, xscale = 0, yscale = 0, angle = 0;
    int32_t color = 0;
    double alpha = 0;
  };
  std::vector<RCall> calls;
  // The painter's current interpolation flag; tests set it to choose what SetInterpolation reports
  // as the old value.
  bool interpolation = false;

  // Returns the previous flag, which lets the drawing code restore it; with false set before
  // drawing, the recorded order ends with "interpolation off".
  bool SetInterpolation(bool on) override {
    calls.push_back({on ? "interpolation on" : "interpolation off"});
    const bool old = interpolation;
    interpolation = on;
    return old;
  }
  void SetAdditive(bool additive) override { calls.push_back({additive ? "additive" : "normal"}); }
  void DrawSprite(const CSprite& sprite, int64_t frame, double x, double y, double xscale, double yscale,
                  double angle, int32_t color, double alpha) override {
    calls.push_back({"draw", &sprite, frame, x, y, xscale, yscale, angle, color, alpha});
  }
  // Keeps only the draw calls, in order, dropping the blend and interpolation switches.
  std::vector<RCall> Draws() const {
    std::vector<RCall> out;
    for (const RCall& c : calls)
      if (c.what == "draw") out.push_back(c);
    return out;
  }
};

// Each test starts from reset particle tables, the generator seeded to 12345 so random ranges
// repeat, the recording painter installed and one system in system_. TearDown restores the device
// painter before resetting, so the engine keeps no pointer to painter_ once the fixture is gone.
class ParticleTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetAll();
    random_gen::Seed(12345);
    SetParticlePainter(&painter_);
    system_ = SystemCreate();
  }
  void TearDown() override {
    SetParticlePainter(DeviceParticlePainter());
    ResetAll();
  }
  // A type whose particles live long and stand still unless told.
  static int32_t LongLived() {
    const int32_t t = TypeCreate();
    Type(t)->lifeMin = Type(t)->lifeMax = 1000;
    return t;
  }
  // Sys and Particles give direct access to the fixture's system, so tests set fields and clear
  // particles without the language functions.
  RParticleSystem& Sys() { return *System(system_); }
  std::vector<RParticle>& Particles() { return Sys().particles; }
  // Each SystemUpdate is one step: particles age by one, move, and are checked against the
  // system's elements.
  void Update(int n = 1) {
    for (int i = 0; i < n; ++i) SystemUpdate(system_);
  }

  CRecordingParticles painter_;
  int32_t system_ = -1;
};

TEST_F(ParticleTest, TablesReuseTheLowestFreeSlotAndIgnoreUnknownIds) {
  const int32_t a = TypeCreate(), b = TypeCreate(), c = TypeCreate();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(c, 2);
  EXPECT_TRUE(TypeDestroy(b));
  EXPECT_FALSE(TypeExists(b));
  EXPECT_EQ(TypeCreate(), b);
  // The bad ids cover a negative id, the next id not yet handed out, and one far beyond 32 bits.
  // Each query gives false or 0 and each command returns without effect.
  for (int64_t bad : {int64_t{-1}, int64_t{3}, int64_t{1} << 40}) {
    EXPECT_FALSE(TypeExists(bad)) << bad;
    EXPECT_FALSE(SystemExists(bad)) << bad;
    EXPECT_EQ(ParticlesCount(bad), 0);
    ParticlesCreate(bad, 0, 0, a, 5);  // nothing happens
    SystemUpdate(bad);
    SystemDraw(bad);
  }
  // Elements keep their own ids per system.
  EXPECT_EQ(Sys().emitters.Create(), 0);
  EXPECT_EQ(Sys().emitters.Create(), 1);
  EXPECT_TRUE(Sys().emitters.Destroy(0));
  // Destroying emitter 0 leaves attractor numbering alone, which starts at 0 in its own table, and
  // the next emitter reuses the freed 0.
  EXPECT_EQ(Sys().attractors.Create(), 0);
  EXPECT_EQ(Sys().emitters.Create(), 0);
  // An id past the table's end gives a null element.
  EXPECT_EQ(Sys().emitters.Get(7), nullptr);
}

TEST_F(ParticleTest, RandomRangesAndTheirDistributions) {
  // An empty or reversed range gives its minimum without drawing a number.
  const uint32_t before = random_gen::State();
  // A reversed range (10, 5) and an empty one (3, 3) both return the minimum, and the generator
  // state is equal before and after, so no number was drawn.
  EXPECT_EQ(RandomIn(10, 5), 10);
  EXPECT_EQ(RandomIn(3, 3, kDistrGaussian), 3);
  EXPECT_EQ(random_gen::State(), before);
  // Gaussian values stay in the range and crowd its middle third.
  int middleLinear = 0, middleGaussian = 0;
  for (int i = 0; i < 3000; ++i) {
    const double l = RandomIn(0, 6), g = RandomIn(0, 6, kDistrGaussian);
    ASSERT_GE(g, 0);
    ASSERT_LT(g, 6);
    middleLinear += l >= 2 && l < 4;
    middleGaussian += g >= 2 && g < 4;
  }
  // Linear values fill [0, 6) evenly, so [2, 4) takes about a third of 3000, 1000 within 100. The
  // Gaussian count above 1800 means more than 60 percent land in the middle third.
  EXPECT_NEAR(middleLinear, 1000, 100);
  EXPECT_GT(middleGaussian, 1800);
}

TEST_F(ParticleTest, CreationDrawsEveryPropertyFromItsRange) {
  const int32_t t = TypeCreate();
  RParticleType& type = *Type(t);
  type.lifeMin = 10;
  type.lifeMax = 5;  // a reversed life range gives the minimum
  type.speed = {1, 2, 0, 0};
  type.direction = {30, 60, 0, 0};
  type.size = {0.5, 0.5, 0, 0};
  type.alpha[0] = 0.25;
  type.randomStart = true;
  ParticlesCreate(Sys(), 7, 8, t, 50);
  ASSERT_EQ(Particles().size(), 50u);
  // Each particle draws its own speed in [1, 2) and direction in [30, 60), while the fixed size
  // 0.5 and alpha[0] 0.25 are copied. Life 10 comes from the reversed range (10, 5). Creation also
  // sets the previous position, so yprevious is 8. randomStart places imageStart in [0, 10000),
  // and every particle carries a seed in [0, 100000).
  for (const RParticle& p : Particles()) {
    EXPECT_EQ(p.life, 10);
    EXPECT_EQ(p.age, 0);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.yprevious, 8);
    EXPECT_TRUE(p.speed >= 1 && p.speed < 2);
    EXPECT_TRUE(p.direction >= 30 && p.direction < 60);
    EXPECT_EQ(p.size, 0.5);
    EXPECT_EQ(p.alpha, 0.25);
    EXPECT_EQ(p.color, 16777215);
    EXPECT_TRUE(p.imageStart >= 0 && p.imageStart < 10000);
    EXPECT_TRUE(p.seed >= 0 && p.seed < 100000);
  }
  // The same seed gives the same particles.
  std::vector<RParticle> first = Particles();
  Particles().clear();
  random_gen::Seed(12345);
  ParticlesCreate(Sys(), 7, 8, t, 50);
  // After reseeding to 12345 the speeds and seeds match one by one, so creation draws only from
  // random_gen and in a fixed order.
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].speed, Particles()[i].speed);
    EXPECT_EQ(first[i].seed, Particles()[i].seed);
  }
  // A colour given with the particles replaces the type's.
  const int32_t red = 255;
  ParticlesCreate(Sys(), 0, 0, t, 2, &red);
  EXPECT_EQ(Particles().back().color, 255);
}

TEST_F(ParticleTest, ParticlesAgeDieAndLeaveStepAndDeathParticles) {
  const int32_t spark = LongLived();
  const int32_t shell = TypeCreate();
  Type(shell)->lifeMin = Type(shell)->lifeMax = 3;
  // stepType and stepNumber make the shell leave two sparks at its position on every step before
  // it moves; deathType and deathNumber add five where it dies.
  Type(shell)->stepType = spark;
  Type(shell)->stepNumber = 2;
  Type(shell)->deathType = spark;
  Type(shell)->deathNumber = 5;
  Type(shell)->speed = {1, 1, 0, 0};
  ParticlesCreate(Sys(), 10, 10, shell, 1);
  Update();  // age 1: two step particles at (10, 10), then it moves on
  EXPECT_EQ(Particles().size(), 3u);
  Update();  // age 2: two more at (11, 10)
  EXPECT_EQ(Particles().size(), 5u);
  Update();  // age 3: it dies and leaves five at (12, 10)
  // The shell is gone after the dying step, and the nine sparks keep creation order: 0 and 1 from
  // age 1 at x 10, 2 and 3 at x 11, and 4 to 8 from the death at x 12. The dying step adds no step
  // sparks, so the count is 4 + 5.
  ASSERT_EQ(Particles().size(), 9u);
  for (const RParticle& p : Particles()) EXPECT_EQ(p.type, spark);
  EXPECT_EQ(Particles()[0].x, 10);
  EXPECT_EQ(Particles()[2].x, 11);
  EXPECT_EQ(Particles()[4].x, 12);

  // Life 0: gone in the first update, never drawn before it.
  Particles().clear();
  const int32_t brief = TypeCreate();
  Type(brief)->lifeMin = Type(brief)->lifeMax = 0;
  ParticlesCreate(Sys(), 0, 0, brief, 3);
  SystemDraw(system_);
  EXPECT_TRUE(painter_.Draws().empty());
  Update();
  EXPECT_TRUE(Particles().empty());
}

// Over 4000 calls with -4, each call creates one particle with probability 1/4, about 1000 within
// 100.
TEST_F(ParticleTest, NegativeNumbersCreateOneParticleWithProbability) {
  const int32_t t = LongLived();
  int64_t created = 0;
  for (int i = 0; i < 4000; ++i) {
    const size_t before = Particles().size();
    ParticlesCreate(Sys(), 0, 0, t, -4);
    created += static_cast<int64_t>(Particles().size() - before);
  }
  EXPECT_NEAR(created, 1000, 100);
  // A stream of -4 makes one particle every four steps on average.
  Particles().clear();
  const int32_t e = Sys().emitters.Create();
  Sys().emitters.Get(e)->region = {0, 10, 0, 10};
  Sys().emitters.Get(e)->streamType = t;
  Sys().emitters.Get(e)->streamNumber = -4;
  // The emitter's stream repeats that chance each step: 800 updates give about 200 particles, and
  // none dies with a life of 1000.
  Update(800);
  EXPECT_NEAR(static_cast<double>(Particles().size()), 200, 40);
}

// Counts of 2^40 and INT64_MAX both stop at kMaxParticlesPerSystem, and a burst into the already
// full system adds nothing.
TEST_F(ParticleTest, HugeCountsStopAtTheSystemLimit) {
  const int32_t t = LongLived();
  ParticlesCreate(Sys(), 0, 0, t, int64_t{1} << 40);
  EXPECT_EQ(ParticlesCount(system_), kMaxParticlesPerSystem);
  REmitter e;
  e.region = {0, 10, 0, 10};
  // A default REmitter with only a region set is enough for EmitterBurst, and the burst obeys the
  // same limit as direct creation.
  EmitterBurst(Sys(), e, t, INT64_MAX);
  EXPECT_EQ(ParticlesCount(system_), kMaxParticlesPerSystem);
  // The most negative count is a (very unlikely) single particle.
  Particles().clear();
  ParticlesCreate(Sys(), 0, 0, t, INT64_MIN);
  EXPECT_LE(ParticlesCount(system_), 1);
}

TEST_F(ParticleTest, MotionSpeedDirectionGravityAndIncrements) {
  struct Case {
    const char* name;
    RRange speed, direction;
    double gravity, gravityDirection;
    int steps;
    double x, y, speedAfter, directionAfter;
  };
  // Directions are degrees counter-clockwise with y growing downward, so "up" at 90 ends at y -6.
  // Increments and gravity apply before each move: slowing 2 by 0.75 moves 1.25, then 0.5, then
  // stops at the clamp of 0, ending at x -1.75. Turning by 90 moves up, then left, to (-1, -1).
  // Gravity merges into speed and direction: thrown up at 2 against 1 downward, the particle rises
  // 1, rests, then falls 1, back at y 0 with speed 1 at 270.
  const Case cases[] = {
      {"right", {2, 2, 0, 0}, {0, 0, 0, 0}, 0, 270, 3, 6, 0, 2, 0},
      {"up", {3, 3, 0, 0}, {90, 90, 0, 0}, 0, 270, 2, 0, -6, 3, 90},
      {"slowing to a stop", {2, 2, -0.75, 0}, {180, 180, 0, 0}, 0, 270, 4, -1.25 - 0.5, 0, 0, 180},
      {"turning", {1, 1, 0, 0}, {0, 0, 90, 0}, 0, 270, 2, -1, -1, 1, 180},
      {"falling from rest", {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 270, 3, 0, 6, 3, 270},
      {"gravity to the left", {0, 0, 0, 0}, {0, 0, 0, 0}, 0.5, 180, 2, -1.5, 0, 1, 180},
      {"thrown up, coming down", {2, 2, 0, 0}, {90, 90, 0, 0}, 1, 270, 3, 0, 0, 1, 270},
  };
  for (const Case& c : cases) {
    Particles().clear();
    const int32_t t = LongLived();
    RParticleType& type = *Type(t);
    type.speed = c.speed;
    type.direction = c.direction;
    type.gravityAmount = c.gravity;
    type.gravityDirection = c.gravityDirection;
    ParticlesCreate(Sys(), 0, 0, t, 1);
    Update(c.steps);
    const RParticle& p = Particles()[0];
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.name;
    EXPECT_NEAR(p.speed, c.speedAfter, 1e-9) << c.name;
    EXPECT_NEAR(p.direction, c.directionAfter, 1e-9) << c.name;
    EXPECT_EQ(p.age, c.steps) << c.name;
  }
}

TEST_F(ParticleTest, WigglesSwingAroundTheSpeedAndDirection) {
  // Over a whole period the speed wiggle adds nothing: after 20 steps the
  // particle is where it would be without it, yet on the way it is not.
  const int32_t t = LongLived();
  Type(t)->speed = {2, 2, 0, 1.5};
  ParticlesCreate(Sys(), 0, 0, t, 1);
  bool strayed = false;
  for (int step = 1; step <= 20; ++step) {
    Update();
    strayed = strayed || std::fabs(Particles()[0].x - 2 * step) > 0.1;
  }
  EXPECT_TRUE(strayed);
  EXPECT_NEAR(Particles()[0].x, 40, 1e-9);
  // The stored speed stays 2; the wiggle only alters how far the particle moves each step.
  EXPECT_EQ(Particles()[0].speed, 2);
  // The direction wiggle bends the path but never the stored direction.
  Particles().clear();
  Type(t)->speed = {2, 2, 0, 0};
  Type(t)->direction = {0, 0, 0, 30};
  ParticlesCreate(Sys(), 0, 0, t, 1);
  double highest = 0;
  for (int step = 0; step < 24; ++step) {
    Update();
    highest = std::max(highest, std::fabs(Particles()[0].y));
  }
  EXPECT_GT(highest, 1);
  // The path leaves the x axis by more than 1 within 24 steps, while the stored direction stays 0.
  EXPECT_EQ(Particles()[0].direction, 0);
}

TEST_F(ParticleTest, AttractorsPullWithinTheirDistance) {
  struct Case {
    const char* name;
    double ax, ay, force, distance;
    int32_t kind;
    bool additive;
    double x, speed;  // after one step, the particle starting at rest at (0, 0)
  };
  // The particle starts at rest, 10 from the attractor. Constant force moves it by the force;
  // linear scales that by 1 - 10 / distance, 1 - 10/20 = 0.5, and quadratic by the square, 0.25.
  // An additive pull becomes speed, while a non-additive one only shifts the position, by 2 with
  // speed 0. A negative force pushes to -1. Nothing moves past the distance (9.9 < 10), with a
  // distance or force of 0, or with the attractor on the particle. Because x equals the speed
  // gained, the pull acts before the move in that step.
  const Case cases[] = {
      {"constant", 10, 0, 1, 100, kForceConstant, true, 1, 1},
      {"linear", 10, 0, 1, 20, kForceLinear, true, 0.5, 0.5},
      {"quadratic", 10, 0, 1, 20, kForceQuadratic, true, 0.25, 0.25},
      {"shift only", 10, 0, 2, 100, kForceConstant, false, 2, 0},
      {"pushing away", 10, 0, -1, 100, kForceConstant, true, -1, 1},
      {"out of reach", 10, 0, 1, 9.9, kForceConstant, true, 0, 0},
      {"distance zero", 10, 0, 1, 0, kForceConstant, true, 0, 0},
      {"force zero", 10, 0, 0, 100, kForceConstant, true, 0, 0},
      {"on the particle", 0, 0, 1, 100, kForceConstant, true, 0, 0},
  };
  const int32_t t = LongLived();
  for (const Case& c : cases) {
    // Each row starts from a cleared system, so only that row's attractor acts on the one
    // particle.
    SystemClear(system_);
    const int32_t a = Sys().attractors.Create();
    RAttractor& at = *Sys().attractors.Get(a);
    at.x = c.ax;
    at.y = c.ay;
    at.force = c.force;
    at.distance = c.distance;
    at.kind = c.kind;
    at.additive = c.additive;
    ParticlesCreate(Sys(), 0, 0, t, 1);
    Update();
    EXPECT_NEAR(Particles()[0].x, c.x, 1e-12) << c.name;
    EXPECT_NEAR(Particles()[0].y, 0, 1e-12) << c.name;
    EXPECT_NEAR(Particles()[0].speed, c.speed, 1e-12) << c.name;
  }
}

TEST_F(ParticleTest, DestroyersRemoveWhatLiesInsideTheirShape) {
  struct Case {
    int32_t shape;
    bool centre, corner, edgeMiddle, offDiagonal;
  };
  // Box (0, 100) x (0, 100); the points: centre, a corner, the middle of
  // the left edge, and (20, 25): inside the ellipse, outside the diamond.
  const Case cases[] = {
      {kRegionRectangle, true, true, true, true},
      {kRegionEllipse, true, false, true, true},
      {kRegionDiamond, true, false, true, false},
      {kRegionLine, true, true, true, true},
  };
  const int32_t t = LongLived();
  for (const Case& c : cases) {
    SystemClear(system_);
    const int32_t d = Sys().destroyers.Create();
    Sys().destroyers.Get(d)->region = {0, 100, 0, 100};
    Sys().destroyers.Get(d)->shape = c.shape;
    ParticlesCreate(Sys(), 50, 50, t, 1);
    ParticlesCreate(Sys(), 2, 2, t, 1);
    ParticlesCreate(Sys(), 0, 50, t, 1);
    ParticlesCreate(Sys(), 20, 25, t, 1);
    ParticlesCreate(Sys(), 101, 50, t, 1);  // outside the box: always kept
    // The box is centred at (50, 50) with half sizes of 50. The ellipse keeps the corner (2, 2),
    // since 0.96^2 + 0.96^2 > 1, but takes (20, 25) at 0.36 + 0.25. The diamond keeps (20, 25),
    // since 0.6 + 0.5 > 1. The left edge's middle (0, 50) lies on every boundary and each shape
    // removes it, and the line shape removes all four, as the rectangle does.
    Update();
    std::vector<double> kept;
    for (const RParticle& p : Particles()) kept.push_back(p.x);
    std::vector<double> expected;
    if (!c.centre) expected.push_back(50);
    if (!c.corner) expected.push_back(2);
    if (!c.edgeMiddle) expected.push_back(0);
    if (!c.offDiagonal) expected.push_back(20);
    expected.push_back(101);
    // Survivors keep their creation order, so the expected list is built in the same order.
    EXPECT_EQ(kept, expected) << "shape " << c.shape;
  }
  // A region without width does nothing.
  SystemClear(system_);
  const int32_t d = Sys().destroyers.Create();
  // xmin equals xmax at 50: a zero-width box removes nothing, not even the particle at exactly x
  // 50.
  Sys().destroyers.Get(d)->region = {50, 50, 0, 100};
  ParticlesCreate(Sys(), 50, 50, t, 1);
  Update();
  EXPECT_EQ(Particles().size(), 1u);
}

TEST_F(ParticleTest, DeflectorsBounceAndSlowParticles) {
  struct Case {
    const char* name;
    int32_t kind;
    double direction;
    double x, y, directionAfter, speedAfter;
  };
  // A particle at (10, 10) moving 4 a step into the box (12, 20) x (0, 20).
  const Case cases[] = {
      {"horizontal, moving right", kDeflectHorizontal, 0, 6, 10, 180, 3},
      {"horizontal, moving right and up", kDeflectHorizontal, 45, 10 - 4 * std::cos(std::numbers::pi / 4),
       10 - 4 * std::sin(std::numbers::pi / 4), 135, 3},
      {"vertical, moving right", kDeflectVertical, 0, 14, 10, 360, 3},
  };
  const int32_t t = LongLived();
  for (const Case& c : cases) {
    SystemClear(system_);
    Type(t)->speed = {4, 4, 0, 0};
    Type(t)->direction = {c.direction, c.direction, 0, 0};
    const int32_t d = Sys().deflectors.Create();
    Sys().deflectors.Get(d)->region = {12, 20, 0, 20};
    Sys().deflectors.Get(d)->kind = c.kind;
    Sys().deflectors.Get(d)->friction = 1;
    ParticlesCreate(Sys(), 10, 10, t, 1);
    // Moving 4 from x 10 would end at 14, inside the box that starts at x 12. The horizontal kind
    // reverses the horizontal part of the motion before the move: at 0 the particle goes back to 6
    // with direction 180, and at 45 it reflects to 135 and moves up and left. The vertical kind
    // leaves a horizontal motion alone, ending at x 14 with direction 360. Friction 1 lowers the
    // speed from 4 to 3, yet the move still covers 4.
    Update();
    const RParticle& p = Particles()[0];
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.name;
    EXPECT_NEAR(p.direction, c.directionAfter, 1e-9) << c.name;
    EXPECT_EQ(p.speed, c.speedAfter) << c.name;
  }
  // Falling onto a floor: the vertical kind sends it back up.
  SystemClear(system_);
  Type(t)->direction = {270, 270, 0, 0};
  const int32_t d = Sys().deflectors.Create();
  // The deflector's kind is left as created; a particle falling at 270 onto the floor turns to 90
  // and moves up 4, from y 10 to 6.
  Sys().deflectors.Get(d)->region = {0, 20, 12, 20};
  ParticlesCreate(Sys(), 10, 10, t, 1);
  Update();
  EXPECT_NEAR(Particles()[0].y, 6, 1e-9);
  EXPECT_NEAR(Particles()[0].direction, 90, 1e-9);
}

TEST_F(ParticleTest, ChangersTurnParticlesIntoAnotherType) {
  const int32_t from = LongLived(), into = TypeCreate(), other = LongLived();
  RParticleType& target = *Type(into);
  target.lifeMin = target.lifeMax = 50;
  target.speed = {5, 5, 0, 0};
  target.direction = {90, 90, 0, 0};
  target.size = {3, 3, 0, 0};
  target.alpha[0] = target.alpha[1] = target.alpha[2] = 0.5;
  target.colors[0] = 255;
  struct Case {
    int32_t kind;
    int32_t life;
    double speed, size;
  };
  // Each kind takes different parts of the target type. kChangeAll re-creates the particle from
  // it: life 50, speed 5, size 3 and age restarted at 0. kChangeShape takes the size 3 but keeps
  // life 1000, speed 0 and age 1. kChangeMotion takes speed 5 but keeps size 1 and life 1000.
  const Case cases[] = {{kChangeAll, 50, 5, 3}, {kChangeShape, 1000, 0, 3}, {kChangeMotion, 1000, 5, 1}};
  for (const Case& c : cases) {
    SystemClear(system_);
    const int32_t ch = Sys().changers.Create();
    RChanger& changer = *Sys().changers.Get(ch);
    changer.region = {0, 100, 0, 100};
    changer.type1 = from;
    changer.type2 = into;
    changer.kind = c.kind;
    ParticlesCreate(Sys(), 50, 50, from, 1);
    ParticlesCreate(Sys(), 50, 50, other, 1);  // another type stays as it is
    ParticlesCreate(Sys(), 150, 50, from, 1);  // so does one outside
    Update();
    const RParticle& p = Particles()[0];
    EXPECT_EQ(p.type, into) << c.kind;
    EXPECT_EQ(p.life, c.life) << c.kind;
    EXPECT_EQ(p.speed, c.speed) << c.kind;
    EXPECT_EQ(p.size, c.size) << c.kind;
    EXPECT_EQ(p.age, c.kind == kChangeAll ? 0 : 1) << c.kind;
    // Only type1 particles inside the region change, and the order is kept, so index 1 is still
    // the other type and index 2 the one outside.
    EXPECT_EQ(Particles()[1].type, other);
    EXPECT_EQ(Particles()[2].type, from);
  }
}

TEST_F(ParticleTest, ColourAndAlphaChangeOverTheLife) {
  struct Case {
    const char* name;
    int32_t kind;
    std::vector<double> colors;
    int steps;
    int32_t color;
  };
  // Life is 10, and the colour is read after the given number of steps. Two colours mix by age /
  // life: at age 5 each channel of black to white is 128, giving 0x808080, and at age 9 the red
  // goes 0.9 of the way to 255, 229.5, stored as 230. Three colours run c1 to c2 over the first
  // half and c2 to c3 over the second: age 2 is 2/5 of 0 to 200 and age 8 is 3/5 of 200 to 0, both
  // 80. An RGB channel of 266 keeps 266 & 255 = 10.
  const Case cases[] = {
      {"one colour", kColorOne, {255}, 5, 255},
      {"two colours halfway", kColorTwo, {0, 16777215}, 5, 0x808080},
      {"two colours at the end", kColorTwo, {0, 255}, 9, 230},
      {"three colours halfway", kColorThree, {255, 65280, 16711680}, 5, 65280},
      {"three colours a quarter in", kColorThree, {0, 200, 0}, 2, 80},
      {"three colours late", kColorThree, {0, 200, 0}, 8, 80},
      {"rgb ranges of one value", kColorRgb, {10, 10, 20, 20, 30, 30}, 0, 10 + 256 * 20 + 65536 * 30},
      {"rgb keeps the low bits", kColorRgb, {266, 266, 0, 0, 0, 0}, 3, 10},
      {"hsv pure red", kColorHsv, {0, 0, 255, 255, 255, 255}, 0, 255},
      {"mix of one colour", kColorMix, {4210752, 4210752}, 4, 4210752},
  };
  for (const Case& c : cases) {
    Particles().clear();
    const int32_t t = TypeCreate();
    RParticleType& type = *Type(t);
    type.lifeMin = type.lifeMax = 10;
    type.colorKind = c.kind;
    for (size_t i = 0; i < c.colors.size(); ++i) type.colors[i] = c.colors[i];
    ParticlesCreate(Sys(), 0, 0, t, 1);
    Update(c.steps);
    EXPECT_EQ(Particles()[0].color, c.color) << c.name;
  }
  // Alpha runs through its three values: a1 at birth, a2 halfway, towards
  // a3 at the end.
  Particles().clear();
  const int32_t t = TypeCreate();
  Type(t)->lifeMin = Type(t)->lifeMax = 10;
  Type(t)->alpha[0] = 1;
  Type(t)->alpha[1] = 0.5;
  Type(t)->alpha[2] = 0;
  ParticlesCreate(Sys(), 0, 0, t, 1);
  EXPECT_EQ(Particles()[0].alpha, 1);
  // Each step lowers alpha by 0.1: 1 to 0.5 over the first five steps and 0.5 towards 0 over the
  // last five, so age 9 shows 0.1.
  const double expected[] = {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1};
  for (double a : expected) {
    Update();
    EXPECT_NEAR(Particles()[0].alpha, a, 1e-12) << "age " << Particles()[0].age;
  }
  // Size grows by its increment and never below 0.
  Particles().clear();
  Type(t)->size = {1, 1, -0.4, 0};
  ParticlesCreate(Sys(), 0, 0, t, 1);
  Update(2);
  // Two steps of -0.4 take the size from 1 to 0.2; the third would give -0.2 and is held at 0.
  EXPECT_NEAR(Particles()[0].size, 0.2, 1e-12);
  Update();
  EXPECT_EQ(Particles()[0].size, 0);
}

TEST_F(ParticleTest, EmittersFillTheirShapeWithEitherDistribution) {
  // Per shape: the share of linear particles in the middle third of the
  // width (|P| < 1/3), which the area of that strip of the shape gives.
  struct Case {
    int32_t shape;
    double middleShare;
  };
  // The diamond's strip |P| < 1/3 has area 2 * 2 * (1/3 - 1/18) = 10/9 out of 2, which is 5/9. The
  // line is the diagonal, where |P| < 1/3 covers a third of its length.
  const Case cases[] = {{kRegionRectangle, 1.0 / 3}, {kRegionEllipse, 0.4165}, {kRegionDiamond, 5.0 / 9},
                        {kRegionLine, 1.0 / 3}};
  const int32_t t = LongLived();
  for (const Case& c : cases) {
    int middle[2] = {0, 0};
    for (int32_t distribution : {kDistrLinear, kDistrGaussian}) {
      Particles().clear();
      REmitter e;
      // The region is x 100 to 200 and y 0 to 50, so P and Q below map it onto -1 to 1 around its
      // centre (150, 25).
      e.region = {100, 200, 0, 50};
      e.shape = c.shape;
      e.distribution = distribution;
      EmitterBurst(Sys(), e, t, 2000);
      ASSERT_EQ(Particles().size(), 2000u);
      int corners = 0;
      for (const RParticle& p : Particles()) {
        const double P = (p.x - 150) / 50, Q = (p.y - 25) / 25;
        // Every particle lies in the half-open box and, by shape, inside the unit circle, inside
        // |P| + |Q| <= 1, or on P = Q, the diagonal from (xmin, ymin) to (xmax, ymax).
        ASSERT_TRUE(p.x >= 100 && p.x < 200 && p.y >= 0 && p.y < 50) << c.shape;
        if (c.shape == kRegionEllipse) {
          ASSERT_LE(P * P + Q * Q, 1 + 1e-12);
        } else if (c.shape == kRegionDiamond) {
          ASSERT_LE(std::fabs(P) + std::fabs(Q), 1 + 1e-12);
        } else if (c.shape == kRegionLine) {
          ASSERT_NEAR(P, Q, 1e-12);  // on the diagonal
        }
        corners += std::fabs(P) > 0.8 && std::fabs(Q) > 0.8;
        middle[distribution] += std::fabs(P) < 1.0 / 3;
      }
      if (c.shape == kRegionRectangle && distribution == kDistrLinear) {
        // The four corner squares with |P| and |Q| above 0.8 cover 4 percent of the box, about 80
        // of 2000 linear particles, so more than 40 shows the corners are filled.
        EXPECT_GT(corners, 40);
      }
    }
    EXPECT_NEAR(middle[0], 2000 * c.middleShare, 80) << c.shape;
    // For each shape, Gaussian bursts put more than 200 more particles into the middle strip than
    // linear ones.
    EXPECT_GT(middle[1], middle[0] + 200) << c.shape;
  }
  // A burst of a type that does not exist makes nothing.
  Particles().clear();
  // A burst of type 99, which was never created, makes nothing.
  EmitterBurst(Sys(), REmitter{}, 99, 10);
  EXPECT_TRUE(Particles().empty());
}

TEST_F(ParticleTest, UpdateAllOnlyTouchesAutomaticSystems) {
  const int32_t t = LongLived();
  Type(t)->speed = {1, 1, 0, 0};
  const int32_t manual = SystemCreate();
  System(manual)->automaticUpdate = false;
  ParticlesCreate(Sys(), 0, 0, t, 1);
  ParticlesCreate(manual, 0, 0, t, 1);
  // UpdateAll steps only systems with automaticUpdate: the fixture's particle moves to x 1 while
  // the manual system's stays at 0.
  UpdateAll();
  EXPECT_EQ(Particles()[0].x, 1);
  EXPECT_EQ(System(manual)->particles[0].x, 0);
  // Clearing a system brings back every default.
  Sys().depth = 5;
  Sys().automaticDraw = false;
  Sys().emitters.Create();
  // SystemClear sets depth back to 0 and automaticDraw back to true, and removes the emitters
  // along with the particles.
  SystemClear(system_);
  EXPECT_TRUE(Particles().empty());
  EXPECT_FALSE(Sys().emitters.Any());
  EXPECT_EQ(Sys().depth, 0);
  EXPECT_TRUE(Sys().automaticDraw);
}

TEST_F(ParticleTest, DrawingUsesInterpolationTheShapeAndTheSpritesFrames) {
  const int32_t t = LongLived();
  RParticleType& type = *Type(t);
  type.shape = 4;
  type.size = {2, 2, 0, 0};
  type.xscale = 0.5;
  type.orientation = {30, 30, 0, 0};
  type.orientationRelative = true;
  type.direction = {90, 90, 0, 0};
  type.colors[0] = 255;
  type.alpha[0] = 0.5;
  Sys().x = 100;
  Sys().y = 50;
  ParticlesCreate(Sys(), 1, 2, t, 1);
  // The blend is read from the type when drawing: setting additive after the first particle exists
  // still makes both draws additive, and each draw is wrapped in its own additive/normal pair.
  Type(t)->additive = true;
  ParticlesCreate(Sys(), 3, 4, t, 1);
  // Interpolation is false before drawing; drawing switches it on and, from the value
  // SetInterpolation returned, back off at the end.
  painter_.interpolation = false;
  SystemDraw(system_);
  std::vector<std::string> order;
  for (const auto& c : painter_.calls) order.push_back(c.what);
  EXPECT_EQ(order, (std::vector<std::string>{"interpolation on", "additive", "draw", "normal", "additive", "draw",
                                             "normal", "interpolation off"}));
  const auto draws = painter_.Draws();
  EXPECT_EQ(draws[0].sprite, ShapeSprite(4));
  // Positions add the system's offset: (1, 2) + (100, 50) = (101, 52). Size multiplies the scales,
  // 2 * 0.5 = 1 across and 2 * 1 down. A relative orientation of 30 adds the direction 90, giving
  // 120.
  EXPECT_EQ(draws[0].x, 101);
  EXPECT_EQ(draws[0].y, 52);
  EXPECT_EQ(draws[0].xscale, 1);
  EXPECT_EQ(draws[0].yscale, 2);
  EXPECT_EQ(draws[0].angle, 120);
  EXPECT_EQ(draws[0].color, 255);
  EXPECT_EQ(draws[0].alpha, 0.5);
  // New to old when asked.
  painter_.calls.clear();
  // With oldToNew off, the newest particle, created at (3, 4), is drawn first.
  Sys().oldToNew = false;
  SystemDraw(system_);
  EXPECT_EQ(painter_.Draws()[0].x, 103);
  // A shape outside the fourteen draws nothing.
  painter_.calls.clear();
  type.shape = 14;
  SystemDraw(system_);
  EXPECT_TRUE(painter_.Draws().empty());

  // Frames of a sprite: still, animated or stretched over the life.
  auto sprite = std::make_unique<CSprite>();
  sprite->width = sprite->height = 4;
  sprite->frames.resize(4);
  const int32_t s = g_Sprites.Append(std::move(sprite), "spr_part");
  struct Case {
    bool animate, stretch;
    int steps;
    int64_t frame;
  };
  // Life 10 and four frames: a still sprite stays on frame 0, and an animated one advances a frame
  // each step, giving an unwrapped 7 after seven steps. A stretched animation spreads the four
  // frames over the life, 5 / 10 * 4 = 2, and stretch without animate stays on 0.
  const Case cases[] = {{false, false, 7, 0}, {true, false, 7, 7}, {true, true, 5, 2}, {false, true, 9, 0}};
  for (const Case& c : cases) {
    Particles().clear();
    type.sprite = s;
    type.animate = c.animate;
    type.stretch = c.stretch;
    type.lifeMin = type.lifeMax = 10;
    ParticlesCreate(Sys(), 0, 0, t, 1);
    Update(c.steps);
    painter_.calls.clear();
    SystemDraw(system_);
    ASSERT_EQ(painter_.Draws().size(), 1u);
    EXPECT_EQ(painter_.Draws()[0].sprite, g_Sprites.Get(s));
    EXPECT_EQ(painter_.Draws()[0].frame, c.frame) << c.animate << c.stretch;
  }
  // Clearing g_Sprites keeps this sprite out of later tests.
  g_Sprites.Clear();
}

TEST_F(ParticleTest, TheRoomDrawingDepthsOfSystems) {
  Sys().depth = 10;
  const int32_t b = SystemCreate(), c = SystemCreate(), d = SystemCreate();
  System(b)->depth = -5;
  System(c)->depth = 10.005;
  System(d)->depth = 50;
  System(d)->automaticDraw = false;
  // Only systems with automaticDraw count, so d at 50 is skipped and the greatest is c at 10.005.
  EXPECT_EQ(GreatestDrawDepth(), 10.005);
  // NextDrawDepthBelow gives the next depth strictly below the one given, walking 10.005, 10, -5
  // and then kNoDepth.
  EXPECT_EQ(NextDrawDepthBelow(10.005), 10);
  EXPECT_EQ(NextDrawDepthBelow(10), -5);
  EXPECT_EQ(NextDrawDepthBelow(-5), kNoDepth);
  // A NaN depth is left out of the search, so the greatest falls back to 10.
  System(c)->depth = std::nan("");
  EXPECT_EQ(GreatestDrawDepth(), 10);
  SystemDestroy(system_);
  SystemDestroy(b);
  // With system_ and b destroyed, only the NaN system and the undrawn one remain, so no depth is
  // found.
  EXPECT_EQ(GreatestDrawDepth(), kNoDepth);
}

// Clear brings a type back to its defaults, shape 0 and lifeMin 100, yet keeps the slot used and
// keeps the additive flag.
TEST_F(ParticleTest, TypeClearKeepsTheBlendFlag) {
  const int32_t t = TypeCreate();
  Type(t)->additive = true;
  Type(t)->shape = 5;
  Type(t)->lifeMin = 3;
  Type(t)->Clear();
  EXPECT_TRUE(Type(t)->used);
  EXPECT_TRUE(Type(t)->additive);
  EXPECT_EQ(Type(t)->shape, 0);
  EXPECT_EQ(Type(t)->lifeMin, 100);
}

TEST(ParticleForm, TheFifteenShapeImages) {
  // Image 0 is white; every other image is a grey picture of its shape,
  // centred, with a clear border (the line and the square reach furthest).
  const CBitmap32 colour = ShapeImage(0);
  ASSERT_EQ(colour.Width(), 64);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(colour.At(x, y), 0xFFFFFFFFu);
  // The images are copied side by side into one strip of 64-pixel cells, kShapeImageCount of them,
  // for the golden picture comparison.
  CBitmap32 strip(64 * kShapeImageCount, 64);
  for (int32_t k = 0; k < kShapeImageCount; ++k) {
    const CBitmap32 image = ShapeImage(k);
    ASSERT_EQ(image.Height(), 64) << k;
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x) strip.At(64 * k + x, y) = image.At(x, y);
    if (k == 0) continue;
    // Image k shows shape k - 1; its low byte is the grey, which must be 0 in the corner for every
    // shape.
    EXPECT_EQ(image.At(0, 0) & 0xFF, 0u) << "shape " << k - 1 << " fills its corner";
    const bool hollow = k - 1 == 5 || k - 1 == 6;  // the circle and the ring
    // Shapes 5 and 6 have 0 at the centre, and every other shape has grey there.
    EXPECT_EQ((image.At(31, 31) & 0xFF) == 0, hollow) << "shape " << k - 1 << " at its centre";
  }
  // Indices 15 and -1 give an empty bitmap.
  EXPECT_TRUE(ShapeImage(15).Width() == 0 && ShapeImage(-1).Width() == 0);
  test_util::ExpectGoldenImage(strip, "particle_shape_images.png");
}

TEST(ParticleForm, ShapeSpritesAreWhiteWithTheShapeAsAlpha) {
  ResetAll();
  // Shape sprites exist only once a system has been created; after ResetAll alone there are none.
  EXPECT_EQ(ShapeSprite(1), nullptr);
  SystemCreate();
  for (int32_t k = 0; k < kShapeCount; ++k) {
    const CSprite* s = ShapeSprite(k);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->FrameCount(), 1);
    EXPECT_EQ(s->xOrigin, 32);
    EXPECT_EQ(s->yOrigin, 32);
    // Each sprite is one white frame with origin (32, 32), and its alpha at the centre equals the
    // grey of image k + 1 there.
    const uint32_t centre = s->frames[0].At(32, 32);
    EXPECT_EQ(centre & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(centre >> 24, ShapeImage(k + 1).At(32, 32) & 0xFF);
  }
  // Indices outside 0 to kShapeCount - 1 give null.
  EXPECT_EQ(ShapeSprite(14), nullptr);
  EXPECT_EQ(ShapeSprite(-1), nullptr);
  ResetAll();
}

// --- Effects -------------------------------------------------------------

class EffectTest : public ParticleTest {
protected:
  // Effects need a room and a frame rate: a 300 x 200 room becomes room 0 and g_Fps is 30, and
  // TearDown undoes both before the particle teardown.
  void SetUp() override {
    ParticleTest::SetUp();
    room_ = std::make_unique<CRoom>();
    room_->width = 300;
    room_->height = 200;
    SetCurrentRoom(0, room_.get());
    g_Fps = 30;
  }
  void TearDown() override {
    SetCurrentRoom(-1, nullptr);
    room_.reset();
    g_Fps = 0;
    ParticleTest::TearDown();
  }
  // The effect system below (the first one made after the fixture's).
  static RParticleSystem& Below() { return *System(1); }
  // Above is the second system made after the fixture's, at id 2.
  static RParticleSystem& Above() { return *System(2); }
  std::unique_ptr<CRoom> room_;
};

TEST_F(EffectTest, TheTimeFactor) {
  struct Case {
    double speed, fps, e;
  };
  const Case cases[] = {{30, 30, 1}, {60, 20, 1},     {20, 60, 1},  {60, 60, 0.5},
                        {60, 40, 0.75}, {60, 55, 0.5}, {90, 45, 30.0 / 45}};
  // Each row pins the factor for a room speed and a frame rate, compared exactly, so speed 90 at
  // 45 frames must give the same double as 30.0 / 45.
  for (const Case& c : cases) EXPECT_EQ(EffectTimeFactor(c.speed, c.fps), c.e) << c.speed << " " << c.fps;
}

TEST_F(EffectTest, EffectsUseTheirTwoSystems) {
  EffectCreate(true, 12, 0, 0, 1, 0);  // an unknown kind makes the systems only
  // Below gets depth 100000 and Above -100000.
  EXPECT_EQ(Below().depth, 100000);
  EXPECT_EQ(Above().depth, -100000);
  EXPECT_TRUE(Below().particles.empty() && Above().particles.empty());
  EffectCreate(true, -1, 0, 0, 1, 0);
  EXPECT_TRUE(Above().particles.empty());

  // A small ring at 60 steps a second with 60 frames: lives 20 ... 24
  // steps and grows by 0.075.
  room_->speed = 60;
  g_Fps = 60;
  // The first argument picks the system, false for Below; the rest give kind, position, size and
  // colour, as the ring at x 40 with colour 255 shows.
  EffectCreate(false, 1, 40, 50, 0, 255);
  ASSERT_EQ(Below().particles.size(), 1u);
  const RParticle& ring = Below().particles[0];
  EXPECT_TRUE(ring.life >= 20 && ring.life <= 24) << ring.life;
  EXPECT_EQ(ring.color, 255);
  EXPECT_EQ(ring.x, 40);
  const RParticleType& ringType = *Type(ring.type);
  EXPECT_EQ(ringType.shape, 6);
  EXPECT_EQ(ringType.size.increment, 0.075);

  // Explosions: twenty of the main type in the colour, one black core.
  room_->speed = 30;
  // Size 2 still gives twenty-one particles: the twenty main ones in colour 65535, then a last
  // one, black, of its own type.
  EffectCreate(true, 0, 10, 10, 2, 65535);
  ASSERT_EQ(Above().particles.size(), 21u);
  EXPECT_EQ(Above().particles[19].color, 65535);
  EXPECT_EQ(Above().particles[20].color, 0);
  EXPECT_NE(Above().particles[20].type, Above().particles[0].type);

  // Rain and snow ignore the position and start above the room.
  EffectClear();
  // EffectClear empties both effect systems.
  EXPECT_TRUE(Above().particles.empty() && Below().particles.empty());
  for (int i = 0; i < 30; ++i) {
    EffectCreate(true, 10, 1000, 1000, 2, 0);
    EffectCreate(true, 11, 1000, 1000, 1, 0);
  }
  // Each pass adds 9 rain particles at size 2 and 3 snow particles at size 1, 360 in all, whatever
  // position is given.
  ASSERT_EQ(Above().particles.size(), 30u * (9 + 3));
  for (const RParticle& p : Above().particles) {
    ASSERT_TRUE(p.y >= -30 && p.y <= -11) << p.y;
    ASSERT_TRUE(p.x >= -60 && p.x < 360) << p.x;
  }
  // Index 0 is rain, of shape 3, and index 9 is the first snow particle.
  EXPECT_EQ(Type(Above().particles[0].type)->shape, 3);
  EXPECT_EQ(Above().particles[9].life, 100);  // half the room height

  // Destroyed effect systems are made again.
  SystemDestroy(1);
  // The next Below effect makes system 1 again, with depth 100000 and its one particle.
  EffectCreate(false, 6, 0, 0, 1, 0);
  ASSERT_TRUE(SystemExists(1));
  EXPECT_EQ(Below().depth, 100000);
  EXPECT_EQ(Below().particles.size(), 1u);
}

TEST_F(EffectTest, EveryKindAndSizeMakesItsParticles) {
  // Rows are kinds 0 to 11 and columns are sizes small, medium and large; each entry is how many
  // particles that effect makes in Below.
  const size_t counts[12][3] = {{21, 21, 21}, {1, 1, 1}, {1, 1, 1}, {75, 150, 250}, {6, 11, 16}, {6, 11, 16},
                                {1, 1, 1},    {1, 1, 1}, {1, 1, 1}, {1, 1, 1},       {2, 5, 9},   {1, 3, 7}};
  for (int32_t kind = 0; kind < kEffectKinds; ++kind)
    for (int32_t size = 0; size < 3; ++size) {
      EffectCreate(false, kind, 100, 100, size, 0xFF00);
      ASSERT_EQ(Below().particles.size(), counts[kind][size]) << kind << " size " << size;
      for (const RParticle& p : Below().particles) EXPECT_GT(p.life, 0) << kind;
      // Every effect's particles are drawn and die out.
      painter_.calls.clear();
      SystemDraw(1);
      EXPECT_EQ(painter_.Draws().size(), counts[kind][size]);
      // Updating until empty, for at most 400 steps, checks that the effect dies out and leaves
      // Below empty for the next kind.
      for (int i = 0; i < 400 && !Below().particles.empty(); ++i) SystemUpdate(1);
      EXPECT_TRUE(Below().particles.empty()) << kind;
    }
  // A size other than 0 and 2 is medium.
  EffectCreate(false, 3, 0, 0, 7, 0);
  // Kind 3 at medium makes 150, the table's middle column.
  EXPECT_EQ(Below().particles.size(), 150u);
}

// --- The language functions ---------------------------------------------

class ParticleFunctionTest : public lang_test::LanguageTest {
protected:
  // LanguageTest plus reset particle tables, seed 7 and the recording painter, so the scripts'
  // drawing calls are recorded.
  void SetUp() override {
    LanguageTest::SetUp();
    ResetAll();
    random_gen::Seed(7);
    SetParticlePainter(&painter_);
  }
  void TearDown() override {
    SetParticlePainter(DeviceParticlePainter());
    ResetAll();
    LanguageTest::TearDown();
  }
  CRecordingParticles painter_;
};

TEST_F(ParticleFunctionTest, AScriptedSystem) {
  // The result packs four results into digits: count * 1000 + emitter exists * 100 + type exists *
  // 10 + system exists. The count of 11 is the burst of 5 plus 3 streamed in each of the two
  // updates.
  EXPECT_TRUE(lang_test::Matches(Value(R"(
    ps = part_system_create();
    pt = part_type_create();
    part_type_life(pt, 20, 20);
    part_type_speed(pt, 2, 2, 0, 0);
    part_type_direction(pt, 0, 0, 0, 0);
    part_type_color2(pt, c_black, c_white);
    part_type_alpha2(pt, 1, 0);
    em = part_emitter_create(ps);
    part_emitter_region(ps, em, 10, 20, 30, 40, ps_shape_ellipse, ps_distr_gaussian);
    part_emitter_stream(ps, em, pt, 3);
    part_emitter_burst(ps, em, pt, 5);
    part_system_update(ps);
    part_system_update(ps);
    return part_particles_count(ps) * 1000 + part_emitter_exists(ps, em) * 100 + part_type_exists(pt) * 10
      + part_system_exists(ps);)"),
      lang_test::Real(11111)));
  RParticleSystem& s = *System(0);
  const RParticleType& t = *Type(0);
  EXPECT_EQ(t.colorKind, kColorTwo);
  // part_type_alpha2(pt, 1, 0) sets the middle alpha to 0.5, halfway between the two given.
  EXPECT_EQ(t.alpha[1], 0.5);
  EXPECT_EQ(s.emitters.Get(0)->shape, kRegionEllipse);
  EXPECT_EQ(s.emitters.Get(0)->distribution, kDistrGaussian);
  // The burst particles come first and have aged through both updates; the last update moved the
  // first one by its speed of 2.
  EXPECT_EQ(s.particles[0].age, 2);
  EXPECT_NEAR(s.particles[0].x - s.particles[0].xprevious, 2, 1e-12);
}

TEST_F(ParticleFunctionTest, UnknownIdsDoNothingAndGiveZeroOrMinusOne) {
  // Every call names a system or type that was never created: each does nothing, creators give -1
  // and queries give 0.
  EXPECT_TRUE(lang_test::Matches(Value(R"(
    part_type_size(5, 1, 2, 0, 0);
    part_type_color_rgb(-1, 0, 1, 0, 1, 0, 1);
    part_system_depth(3, 10);
    part_system_drawit(3);
    part_system_update(-2);
    part_particles_create(9, 0, 0, 0, 100);
    part_emitter_burst(9, 0, 0, 100);
    part_attractor_force(0, 0, 1, 1, 0, 1);
    return string(part_emitter_create(4)) + "," + string(part_changer_create(-1)) + ","
      + string(part_particles_count(4)) + "," + string(part_type_exists(5)) + ","
      + string(part_destroyer_exists(1, 1));)"),
      lang_test::Str("-1,-1,0,0,0")));
  // In a real system, elements never created and a type one past pt are ignored; only the count of
  // 10^12 creates particles, up to kMaxParticlesPerSystem.
  EXPECT_TRUE(lang_test::Matches(Value(R"(
    ps = part_system_create();
    pt = part_type_create();
    part_emitter_region(ps, 3, 0, 1, 0, 1, 0, 0);
    part_emitter_burst(ps, 3, pt, 100);
    part_deflector_kind(ps, 0, 1);
    part_changer_types(ps, 2, pt, pt);
    part_particles_create(ps, 0, 0, pt + 1, 10);
    part_particles_create(ps, 0, 0, pt, 1000000000000);
    return part_particles_count(ps);)"),
      lang_test::Real(static_cast<double>(kMaxParticlesPerSystem))));
  // None of these calls records a language error.
  EXPECT_FALSE(g_Error.recorded);
}

TEST_F(ParticleFunctionTest, ElementsAreCreatedClearedAndDestroyed) {
  // a and b are 0 and 1; b is destroyed and the changer goes with destroy_all, while the cleared
  // deflector still exists, giving "01001".
  EXPECT_TRUE(lang_test::Matches(Value(R"(
    ps = part_system_create();
    a = part_attractor_create(ps);
    b = part_attractor_create(ps);
    part_attractor_position(ps, a, 5, 6);
    part_attractor_force(ps, a, 2, 50, ps_force_linear, false);
    d = part_deflector_create(ps);
    part_deflector_region(ps, d, 0, 10, 0, 10);
    part_deflector_friction(ps, d, 0.5);
    part_deflector_clear(ps, d);
    x = part_destroyer_create(ps);
    part_destroyer_region(ps, x, 1, 2, 3, 4, ps_shape_diamond);
    c = part_changer_create(ps);
    part_changer_kind(ps, c, ps_change_motion);
    part_attractor_destroy(ps, b);
    part_changer_destroy_all(ps);
    return string(a) + string(b) + string(part_attractor_exists(ps, b)) + string(part_changer_exists(ps, c))
      + string(part_deflector_exists(ps, d));)"),
      lang_test::Str("01001")));
  RParticleSystem& s = *System(0);
  const RAttractor& a = *s.attractors.Get(0);
  EXPECT_EQ(a.x, 5);
  // The attractor keeps the force settings: kind linear and additive false.
  EXPECT_EQ(a.kind, kForceLinear);
  EXPECT_FALSE(a.additive);
  // Clearing the deflector set its friction from 0.5 back to 0.
  EXPECT_EQ(s.deflectors.Get(0)->friction, 0);
  EXPECT_EQ(s.destroyers.Get(0)->shape, kRegionDiamond);
  EXPECT_EQ(s.destroyers.Get(0)->region.ymax, 4);
}

TEST_F(ParticleFunctionTest, TypeSettersRoundWhatTheyShould) {
  Value(R"(
    pt = part_type_create();
    part_type_sprite(pt, 2.5, false, true, 0.5);
    part_type_life(pt, 10.5, 11.5);
    part_type_color3(pt, 255.4, 65280.6, 7);
    part_type_alpha1(pt, 0.25);
    part_type_step(pt, 3, 1);
    part_type_death(pt, -2, 0);
    part_type_orientation(pt, 1, 2, 3, 4, true);
    part_type_gravity(pt, 0.5, 90);
    part_type_blend(pt, true);
    part_type_scale(pt, 2, 3);
    pu = part_type_create();
    part_type_sprite(pu, 1, 1, 1, 1);
    part_type_shape(pu, pt_shape_snow);
    part_type_color_hsv(pu, 1.5, 2, 3, 4, 5, 6);)");
  const RParticleType& t = *Type(0);
  // The sprite index 2.5 becomes 2, and the random-start argument 0.5 counts as true.
  EXPECT_EQ(t.sprite, 2);
  EXPECT_FALSE(t.animate);
  EXPECT_TRUE(t.stretch && t.randomStart);
  // lifeMin 10.5 becomes 10, lifeMax 11.5 becomes 12, and the colour 65280.6 becomes 65281.
  EXPECT_EQ(t.lifeMin, 10);
  EXPECT_EQ(t.lifeMax, 12);
  EXPECT_EQ(t.colors[0], 255);
  EXPECT_EQ(t.colors[1], 65281);
  // part_type_alpha1 sets all three alphas, so the last is 0.25 as well.
  EXPECT_EQ(t.alpha[2], 0.25);
  EXPECT_EQ(t.stepNumber, 3);
  EXPECT_EQ(t.stepType, 1);
  // A negative death number is stored as given.
  EXPECT_EQ(t.deathNumber, -2);
  EXPECT_TRUE(t.orientationRelative);
  EXPECT_EQ(t.orientation.wiggle, 4);
  EXPECT_EQ(t.gravityDirection, 90);
  EXPECT_TRUE(t.additive);
  EXPECT_EQ(t.yscale, 3);
  const RParticleType& u = *Type(1);
  // part_type_shape after part_type_sprite sets the sprite back to -1.
  EXPECT_EQ(u.sprite, -1);
  EXPECT_EQ(u.shape, 13);
  EXPECT_EQ(u.colorKind, kColorHsv);
  // HSV values are stored without rounding, so 1.5 stays 1.5.
  EXPECT_EQ(u.colors[0], 1.5);
}

TEST_F(ParticleFunctionTest, DrawitDrawsASystemWhoseAutomaticDrawingIsOff) {
  Value(R"(
    ps = part_system_create();
    part_system_automatic_draw(ps, false);
    part_system_position(ps, 10, 20);
    pt = part_type_create();
    part_particles_create_color(ps, 1, 2, pt, c_red, 2);
    part_system_drawit(ps);)");
  // Drawing happens although automatic drawing is off. Positions add the system's (10, 20), so (1,
  // 2) is drawn at (11, 22) in c_red, 255.
  const auto draws = painter_.Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].x, 11);
  EXPECT_EQ(draws[0].y, 22);
  EXPECT_EQ(draws[0].color, 255);
  // A system that is not drawn automatically takes no part in the room's depth search.
  EXPECT_EQ(GreatestDrawDepth(), kNoDepth);
}

// --- On a device -----------------------------------------------------------

class GfxParticles : public lang_test::LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    ResetAll();
    random_gen::Seed(99);
  }
  void TearDown() override {
    ResetAll();  // the shape textures go while the device is there
    ReleaseDevice();
    LanguageTest::TearDown();
  }
  // A dark device of w x h on which `program` runs.
  CBitmap32 Draw(int32_t w, int32_t h, const std::string& program) {
    gfx_test::OpenDevice(w, h);
    SetViewport(0, 0, w, h);
    // Clearing to an opaque dark grey gives each golden picture a fixed background.
    Device()->Clear(0xFF202020u);
    Value(program);
    return Capture(0, 0, w, h);
  }
};

TEST_F(GfxParticles, TheFourteenShapesMatchTheirGoldenPicture) {
  // Fourteen shapes sit in a 7 x 2 grid of 64-pixel cells, one particle at the centre of each
  // cell, with hues 18 apart.
  const CBitmap32 shot = Draw(448, 128, R"(
    ps = part_system_create();
    for (k = 0; k < 14; k += 1) {
      pt = part_type_create();
      part_type_shape(pt, k);
      part_type_color1(pt, make_color_hsv(k * 18, 120, 255));
      part_particles_create(ps, 32 + (k mod 7) * 64, 32 + (k div 7) * 64, pt, 1);
    }
    part_system_drawit(ps);)");
  test_util::ExpectGoldenImage(shot, "particle_shapes.png");
  // The drawing switched interpolation on and back off.
  EXPECT_FALSE(g_RenderState.interpolation);
}

TEST_F(GfxParticles, ASmallSceneMatchesItsGoldenPicture) {
  // Streams from two emitters, gravity, colours and alpha over the life,
  // an attractor, an additive type and a changer, after twenty steps.
  const CBitmap32 shot = Draw(160, 120, R"(
    ps = part_system_create();
    smoke = part_type_create();
    part_type_shape(smoke, pt_shape_smoke);
    part_type_size(smoke, 0.3, 0.6, 0.01, 0);
    part_type_color3(smoke, c_white, c_gray, c_dkgray);
    part_type_alpha3(smoke, 0.8, 0.5, 0);
    part_type_speed(smoke, 1, 1.5, 0, 0.3);
    part_type_direction(smoke, 80, 100, 0, 10);
    part_type_life(smoke, 25, 35);
    spark = part_type_create();
    part_type_shape(spark, pt_shape_spark);
    part_type_size(spark, 0.1, 0.3, 0, 0.05);
    part_type_color_rgb(spark, 200, 255, 100, 200, 0, 50);
    part_type_speed(spark, 3, 4, 0, 0);
    part_type_direction(spark, 45, 135, 0, 0);
    part_type_gravity(spark, 0.12, 270);
    part_type_orientation(spark, 0, 0, 0, 0, true);
    part_type_life(spark, 30, 30);
    part_type_blend(spark, true);
    snow = part_type_create();
    part_type_shape(snow, pt_shape_snow);
    part_type_size(snow, 0.3, 0.3, 0, 0);
    part_type_color1(snow, c_aqua);
    e1 = part_emitter_create(ps);
    part_emitter_region(ps, e1, 30, 50, 100, 110, ps_shape_ellipse, ps_distr_gaussian);
    part_emitter_stream(ps, e1, smoke, 1);
    e2 = part_emitter_create(ps);
    part_emitter_region(ps, e2, 100, 120, 100, 105, ps_shape_line, ps_distr_linear);
    part_emitter_stream(ps, e2, spark, 2);
    a = part_attractor_create(ps);
    part_attractor_position(ps, a, 110, 40);
    part_attractor_force(ps, a, 0.4, 80, ps_force_linear, true);
    c = part_changer_create(ps);
    part_changer_region(ps, c, 95, 125, 20, 60, ps_shape_rectangle);
    part_changer_types(ps, c, spark, snow);
    part_changer_kind(ps, c, ps_change_shape);
    repeat (20) part_system_update(ps);
    part_system_drawit(ps);)");
  // The seed 99 set in SetUp keeps the random ranges, and so the picture, the same on each run.
  test_util::ExpectGoldenImage(shot, "particle_scene.png");
}

}  // namespace
