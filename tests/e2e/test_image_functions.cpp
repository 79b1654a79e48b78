// Sprites and backgrounds that a game makes and deletes while it runs,
// played headless on the real OpenGL device: a sprite loaded from a PNG
// file, one taken from a surface and one from the screen are drawn and
// compared with the golden image; a sprite and a background deleted while
// instances and the room still use them leave the game running, with the
// drawing functions' error for each sprite drawn.
#include <cstdlib>

#include "e2e_util.h"
#include "resources/Graphics_Picture.h"

using namespace e2e;

namespace {

// Builds the test game `name` into the scratch folder, beside a copy of
// the game's picture files, which the game may load while it runs.
void BuildGame(const Scratch& s, const std::string& name) {
  const fs::path project = TestGamesDir() / name;
  for (const auto& entry : fs::directory_iterator(project))
    if (entry.path().extension() == ".png") fs::copy_file(entry.path(), s / entry.path().filename().string());
  RunResult b = RunProgram(PackPath(), {project.string(), "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

}  // namespace

TEST(ImageFunctions, SpritesFromAFileASurfaceAndTheScreenAreDrawn) {
  Scratch s;
  BuildGame(s, "image_functions");
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "2", "--fast", "--screenshot", "2:shot.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The file's two strips, the surface's 16 x 16 picture, the gradient
  // background, and after the first drawing the screen's top-left corner.
  EXPECT_EQ(r.out, "0 2 1 16 0\nscreen 2 24\n");

  const CBitmap32 shot = LoadImage(s / "shot.png");
  ASSERT_EQ(shot.Width(), 64);
  ASSERT_EQ(shot.Height(), 48);
  ExpectGolden(s / "shot.png", "image_functions_step2.png");
  // The red ball of the file's first frame, its magenta corners keyed out
  // so that the gradient shows; the surface's blue bar, opaque, and its
  // transparent corner showing the gradient too.
  EXPECT_EQ(shot.At(10, 10) & 0xFFFFFF, 0xDC1E1Eu);
  EXPECT_NE(shot.At(6, 6) & 0xFFFFFF, 0xFF00FFu);
  EXPECT_EQ(shot.At(48, 10) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(shot.At(41, 5), shot.At(41, 47));
}

TEST(ImageFunctions, DeletingResourcesInUseLeavesTheGameRunning) {
  Scratch s;
  BuildGame(s, "deleted_sprite");
  RunResult r = s.RunGame(s / "game.kvg",
                          {"--steps", "4", "--fast", "--screenshot", "1:before.png", "--screenshot", "4:after.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Width, frames, whether the sprite exists and whether the plain ball
  // touches a drawn one, as the controller sees them in each step.
  EXPECT_EQ(r.out,
            "1: 8 2 1 1\n"
            "deleted 1 1\n"
            "2: 0 0 0 1\n"
            "3: 0 0 0 0\n"
            "4: 0 0 0 0\n");
  // Two instances draw the deleted sprite in each of steps 2 to 4; the room
  // drawing skips the rest of what is missing without a word.
  const std::string error =
      "ERROR in\naction number 1\nof Draw Event\nfor object obj_drawn:\n\nTrying to draw non-existing sprite.\n";
  EXPECT_EQ(Count(r.err, error), 6u) << r.err;
  EXPECT_EQ(r.err.size(), 6 * error.size()) << r.err;

  // Before, the balls and the sky; after, the room's own colour only.
  const CBitmap32 before = LoadImage(s / "before.png"), after = LoadImage(s / "after.png");
  ASSERT_EQ(after.Width(), 48);
  ASSERT_EQ(after.Height(), 32);
  EXPECT_EQ(before.At(30, 10) & 0xFFFFFF, 0xDC1E1Eu);
  EXPECT_EQ(before.At(2, 2) & 0xFFFFFF, 0x3C78DCu);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(after.At(x, y) & 0xFFFFFF, 0x303030u) << x << ", " << y;
}
