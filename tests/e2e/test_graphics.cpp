// A game that draws with the image functions, played headless on the real
// OpenGL device: the screenshot of the window, the screen and surface
// files the game saves and the pixels it reads back must agree, and the
// picture must match the golden image.
#include <cstdlib>

#include "e2e_util.h"
#include "resources/Graphics_Picture.h"

using namespace e2e;

namespace {

CBitmap32 Crop(const CBitmap32& image, int x, int y, int w, int h) {
  CBitmap32 out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.At(i, j) = image.At(x + i, y + j);
  return out;
}

}  // namespace

TEST(Drawing, ScreenshotsScreenAndSurfaceFilesAgree) {
  Scratch s;
  RunResult b = RunProgram(PackPath(), {(TestGamesDir() / "drawing").string(), "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "2", "--fast", "--screenshot", "1:shot.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The sprite's pixel under its origin, on the screen and on the surface.
  EXPECT_EQ(r.out, "2652360 2652360\n");

  const CBitmap32 shot = LoadImage(s / "shot.png");
  ASSERT_EQ(shot.Width(), 64);
  ASSERT_EQ(shot.Height(), 48);
  ExpectGolden(s / "shot.png", "drawing_step1.png");

  // What the game saved is what the window shows.
  EXPECT_EQ(LoadImage(s / "screen.bmp"), shot);
  EXPECT_EQ(LoadImage(s / "part.png"), Crop(shot, 8, 6, 6, 8));
  const CBitmap32 surface = LoadImage(s / "surface.png");
  ASSERT_EQ(surface.Width(), 16);
  EXPECT_EQ(Crop(shot, 40, 26, 16, 16).At(8, 8), surface.At(8, 8));
}

TEST(Drawing, ARoomAsLargeAsTheScreenKeepsWhatEveryStepDrew) {
  // A room of the offscreen screen's size that is never cleared: steps 1 to
  // 3 each draw one more dot beside the last, step 4 draws nothing. Every
  // dot stays in the window, in the screen the game saves and in the pixels
  // it reads, and the window after step 4 is the one after step 3.
  Scratch s;
  RunResult b = RunProgram(PackPath(), {(TestGamesDir() / "full_screen").string(), "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  RunResult r = s.RunGame(s / "game.kvg",
                          {"--steps", "5", "--fast", "--screenshot", "3:three.png", "--screenshot", "4:four.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2652360 2652360 2652360\n");
  const CBitmap32 three = LoadImage(s / "three.png");
  ASSERT_EQ(three.Width(), 1024);
  ASSERT_EQ(three.Height(), 768);
  for (int x : {30, 40, 50}) EXPECT_EQ(three.At(x, 20) & 0xFFFFFF, 0xC87828u) << x;
  EXPECT_EQ(three.At(60, 20) & 0xFFFFFF, 0u);
  EXPECT_EQ(LoadImage(s / "four.png"), three);
  EXPECT_EQ(LoadImage(s / "screen.bmp"), three);
}

TEST(Drawing, TheRoomDrawsLayersTilesAndInstancesThroughTwoViews) {
  // A tiled background, tiles in front of and behind the instances, plain,
  // rotated, scaled and blended sprites, and two views: the left one as it
  // is, the right one showing part of the room at twice the size.
  Scratch s;
  RunResult b = RunProgram(PackPath(), {(TestGamesDir() / "room_scene").string(), "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "2", "--fast", "--screenshot", "1:shot.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  const CBitmap32 shot = LoadImage(s / "shot.png");
  ASSERT_EQ(shot.Width(), 144);  // the region holds both ports
  ASSERT_EQ(shot.Height(), 64);
  ExpectGolden(s / "shot.png", "room_scene_step1.png");
  // A few pixels that say what lies where: the brown tile, the white body
  // of the plain arrow, the tip of the rotated arrow zoomed in the second
  // view.
  EXPECT_EQ(shot.At(6, 6) & 0xFFFFFF, 0x965A1Eu);
  EXPECT_EQ(shot.At(12, 30) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(shot.At(61, 22) & 0xFFFFFF, 0xFF0000u);
}

TEST(Drawing, ScreenshotOptionNeedsAStepAndAFile) {
  Scratch s;
  for (const char* bad : {"shot.png", "x:shot.png", "-1:shot.png", "3:"}) {
    RunResult r = s.RunGame(s / "missing.kvg", {"--screenshot", bad});
    EXPECT_NE(r.status, 0) << bad;
    EXPECT_NE(r.err.find("--screenshot"), std::string::npos) << bad << ": " << r.err;
  }
}

TEST(Drawing, WithoutAnOpenGL33ContextTheGameDoesNotStart) {
  Scratch s;
  RunResult b = RunProgram(PackPath(), {(TestGamesDir() / "drawing").string(), "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  // The driver pretends to offer OpenGL 3.1 only.
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "1", "--fast"}, {{"MESA_GL_VERSION_OVERRIDE", "3.1"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Failed to initialize Direct3D."), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(Drawing, ShapesPrimitivesAndBlendModes) {
  // Every shape family outlined and filled at three circle precisions, the
  // colour forms, a path, a textured and a coloured primitive and the blend
  // modes, drawn from a draw event.
  Scratch s;
  RunResult b = RunProgram(PackPath(), {(TestGamesDir() / "shapes").string(), "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "1", "--fast", "--screenshot", "1:shot.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const CBitmap32 shot = LoadImage(s / "shot.png");
  ASSERT_EQ(shot.Width(), 200);
  ExpectGolden(s / "shot.png", "shapes_step1.png");
  // The filled rectangle covers its corners' pixels up to, not including,
  // the far corner; the outline passes through them.
  EXPECT_EQ(shot.At(130, 4) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(shot.At(143, 15) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(shot.At(112, 4) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(shot.At(119, 10) & 0xFFFFFF, 0x404040u);
}

TEST(Drawing, TextIsAlignedWrappedTurnedAndColoured) {
  // Rendered fonts through the language: the nine alignments around their
  // cross-hairs, wrapping, line breaks, reals, turned and coloured text.
  Scratch s;
  RunResult b = RunProgram(PackPath(), {(TestGamesDir() / "text").string(), "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "2", "--fast", "--screenshot", "1:shot.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const CBitmap32 shot = LoadImage(s / "shot.png");
  ASSERT_EQ(shot.Width(), 320);
  ASSERT_EQ(shot.Height(), 300);
  ExpectGolden(s / "shot.png", "text_step1.png");
}

TEST(Drawing, SwitchingTo3DAndBackKeepsThe2DPicture) {
  // The text page of the test above, with 3D mode switched on in odd steps
  // (where a lit scene is drawn over the page) and off in even ones, which
  // must show the 2D page exactly as it was without any 3D.
  Scratch s;
  RunResult b = RunProgram(PackPath(), {(TestGamesDir() / "d3d_switch").string(), "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "5", "--fast", "--screenshot", "1:3d.png", "--screenshot",
                                           "2:2d.png", "--screenshot", "3:3d_again.png", "--screenshot", "4:2d_again.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Compared, never refreshed: the page's golden belongs to the test above.
  const CBitmap32 page = LoadImage(TestGamesDir() / ".." / "golden" / "text_step1.png");
  ASSERT_EQ(page.Width(), 320);
  EXPECT_EQ(LoadImage(s / "2d.png"), page);
  EXPECT_EQ(LoadImage(s / "2d_again.png"), page);
  ExpectGolden(s / "3d.png", "d3d_switch_step1.png");
  EXPECT_EQ(LoadImage(s / "3d_again.png"), LoadImage(s / "3d.png"));
}
