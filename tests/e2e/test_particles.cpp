// Particle systems in a real game: a system drawn between two instances by
// depth, a stream of additive sparks and the ready-made effects above and
// below everything, the same picture for the same seed.
#include <gtest/gtest.h>

#include "e2e_util.h"

using namespace e2e;

namespace {

TEST(Particles, ASystemBetweenTwoInstancesAndTheEffectsAboveAndBelow) {
  Scratch s;
  RunResult b = RunProgram(PackPath(), {(TestGamesDir() / "particles").string(), "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  const std::vector<std::string> args = {"--steps", "6", "--fast", "--seed", "5", "--screenshot", "3:shot.png"};
  RunResult r = s.RunGame(s / "game.kvg", args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The stream adds two sparks a step; the explosion below keeps its 21
  // particles and the ring above its one while they live. Entering the
  // room again empties the effect systems (the game's own system stays,
  // and the room's new controller makes another).
  EXPECT_EQ(r.out,
            "room start 0 0 0\n1: 1 21 1\n2: 3 21 1\n3: 5 21 1\n4: 7 21 1\n"
            "room start 1 0 0\n1: 1 21 1\n2: 3 21 1\n");
  const CBitmap32 shot = LoadImage(s / "shot.png");
  ASSERT_EQ(shot.Width(), 160);
  ASSERT_EQ(shot.Height(), 120);
  ExpectGolden(s / "shot.png", "particles_step3.png");
  // The lime square of the system covers the blue rectangle (depth 10)
  // and lies under the red one (depth -10).
  EXPECT_EQ(shot.At(48, 48) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(shot.At(60, 60) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shot.At(20, 20) & 0xFFFFFF, 0x0000FFu);

  // The same seed draws the same particles; another seed other ones.
  RunResult again = s.RunGame(s / "game.kvg", args);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(LoadImage(s / "shot.png") == shot);
  std::vector<std::string> other = args;
  other[4] = "6";
  RunResult different = s.RunGame(s / "game.kvg", other);
  ASSERT_EQ(different.status, 0) << different.err;
  EXPECT_FALSE(LoadImage(s / "shot.png") == shot);
}

}  // namespace
