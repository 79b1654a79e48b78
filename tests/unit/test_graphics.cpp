// The drawing device, textures and image drawing on a real OpenGL context
// (SDL's offscreen driver on llvmpipe): pictures are read back and compared
// pixel for pixel where the output is exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gfx_util.h"
#include "test_util.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "lang_util.h"
#include "resources/Background_Main.h"
#include "resources/Graphics_BMP.h"
#include "resources/Graphics_Picture.h"
#include "resources/Resource_Textures.h"
#include "resources/Sprite_Main.h"

using namespace lang_test;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// A 4 x 3 image of distinct opaque colours.
CBitmap32 Pattern() {
  CBitmap32 b(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      b.At(x, y) = 0xFF000000u | static_cast<uint32_t>((x * 60) << 16 | (y * 100) << 8 | (x + y) * 30);
  return b;
}

CBitmap32 Solid(int w, int h, uint32_t c) {
  CBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.At(x, y) = c;
  return b;
}

// A test with a fresh device of drawing size 64 x 48, point filtering and
// a black back buffer.
class GfxTest : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    gfx_test::OpenDevice(64, 48);
    Clear(kBlack);
  }
  void TearDown() override {
    ReleaseDevice();
    g_Sprites.Clear();
    g_Backgrounds.Clear();
    LanguageTest::TearDown();
  }
  static void Clear(uint32_t argb) {
    SetViewport(0, 0, DrawingWidth(), DrawingHeight());
    Device()->Clear(argb);
  }
  // The back buffer's pixels in a rectangle.
  static CBitmap32 Grab(int x, int y, int w, int h) { return Capture(x, y, w, h); }
  static int32_t AddSprite(const CBitmap32& frame, int32_t xo = 0, int32_t yo = 0) {
    auto s = std::make_unique<CSprite>();
    s->width = frame.Width();
    s->height = frame.Height();
    s->xOrigin = xo;
    s->yOrigin = yo;
    s->frames.push_back(frame);
    s->textures.push_back(CreateImageTexture(frame));
    return g_Sprites.Append(std::move(s), "spr");
  }
};

TEST_F(GfxTest, ClearAndReadBack) {
  Clear(0xFF336699u);
  EXPECT_EQ(GetPixel(0, 0), 0x996633);  // colours read back with red in the low byte
  EXPECT_EQ(GetPixel(63, 47), 0x996633);
  // Outside the drawing size nothing can be read.
  EXPECT_EQ(GetPixel(64, 0), 0);
  EXPECT_EQ(GetPixel(-1, -1), 0x996633);  // clamped to the corner
}

TEST_F(GfxTest, CaptureIsCutToTheDrawingSize) {
  struct Case {
    int x, y, w, h, ew, eh;
  } cases[] = {
      {0, 0, 64, 48, 64, 48}, {60, 40, 10, 10, 4, 8}, {-5, -5, 10, 10, 10, 10},
      {64, 0, 5, 5, 0, 0},    {0, 0, 0, 5, 0, 0},     {10, 10, -3, 4, 0, 0},
  };
  for (const Case& c : cases) {
    CBitmap32 b = Capture(c.x, c.y, c.w, c.h);
    EXPECT_EQ(b.Width(), c.ew) << c.x << "," << c.y;
    EXPECT_EQ(b.Height(), c.eh) << c.x << "," << c.y;
  }
}

TEST_F(GfxTest, DrawingSizeIsClippedToTheScreen) {
  int32_t sw = 0, sh = 0;
  ScreenSize(sw, sh);
  SetDrawingSize(sw + 200, sh + 100);
  EXPECT_EQ(DrawingWidth(), sw);
  EXPECT_EQ(DrawingHeight(), sh);
}

TEST_F(GfxTest, DisplayModes) {
  // The offscreen display has one mode, the desktop's.
  const int32_t w = DisplayGetWidth(), h = DisplayGetHeight();
  EXPECT_GT(w, 0);
  EXPECT_TRUE(DisplayGetColorDepth() == 16 || DisplayGetColorDepth() == 32);
  EXPECT_TRUE(DisplayTestMode(w, h, 0, 0));
  EXPECT_TRUE(DisplayTestMode(0, 0, 0, 0));  // nothing asked: the mode in force
  EXPECT_FALSE(DisplayTestMode(w + 1, h, 0, 0));
  EXPECT_FALSE(DisplayTestMode(0, 0, 0, 8));
  EXPECT_FALSE(DisplaySetMode(w / 2 + 1, h / 2, 0, 0));
  EXPECT_TRUE(DisplaySetMode(w, h, 0, 0));
  DisplayRestoreMode();
  EXPECT_EQ(DisplayGetWidth(), w);
}

TEST_F(GfxTest, WindowColourAroundTheDrawingRectangle) {
  // A region of 40 x 40 fitted into a 100 x 50 window: factor 1.25, the
  // drawing rectangle (25, 0, 50, 50), strips of the window colour.
  AttachGameWindow();
  SetRegionScale(-1, false);
  SetRegionSize(40, 40, false);
  WindowSetSize(100, 50);
  SetDrawingSize(40, 40);
  WindowSetColor(0xFF0000);  // blue
  Clear(0xFF00FF00u);
  PresentFrame(0);
  const CBitmap32 window = CaptureWindow();
  ASSERT_EQ(window.Width(), 100);
  ASSERT_EQ(window.Height(), 50);
  EXPECT_EQ(window.At(0, 0), kBlue);
  EXPECT_EQ(window.At(24, 49), kBlue);
  EXPECT_EQ(window.At(75, 25), kBlue);
  // Scaling reads nothing from beyond the drawn rectangle.
  EXPECT_EQ(window.At(25, 0), kGreen);
  EXPECT_EQ(window.At(74, 49), kGreen);
  // A transition ends with the whole frame shown.
  Clear(0xFFFF0000u);
  SetPresentsWait(false);
  PresentFrame(5);
  EXPECT_EQ(CaptureWindow().At(50, 25), kRed);
  EXPECT_EQ(CaptureWindow().At(10, 25), kBlue);
  SetPresentsWait(true);
}

TEST_F(GfxTest, APresentReachingBeyondTheWindowShowsWhatLiesInside) {
  // The back buffer in four quadrants of 32 x 24, shown unscaled at places
  // that reach past each side of a 40 x 30 window, as a drawing larger than
  // a full screen is.
  AttachGameWindow();
  SetRegionScale(0, false);
  WindowSetSize(40, 30);
  const uint32_t quadrants[4] = {kRed, kGreen, kBlue, kWhite};
  for (int q = 0; q < 4; ++q) {
    SetViewport((q % 2) * 32, (q / 2) * 24, 32, 24);
    Device()->Clear(quadrants[q]);
  }
  ASSERT_TRUE(Device()->Present({0, 0, 64, 48}, {-10, -5, 64, 48}));
  CBitmap32 window = CaptureWindow();
  ASSERT_EQ(window.Width(), 40);
  ASSERT_EQ(window.Height(), 30);
  EXPECT_EQ(window.At(0, 0), kRed);       // from (10, 5)
  EXPECT_EQ(window.At(21, 18), kRed);     // from (31, 23)
  EXPECT_EQ(window.At(22, 0), kGreen);    // from (32, 5)
  EXPECT_EQ(window.At(0, 19), kBlue);     // from (10, 24)
  EXPECT_EQ(window.At(39, 29), kWhite);   // from (49, 34)
  ASSERT_TRUE(Device()->Present({0, 0, 64, 48}, {30, 20, 64, 48}));
  window = CaptureWindow();
  EXPECT_EQ(window.At(30, 20), kRed);     // from (0, 0)
  EXPECT_EQ(window.At(39, 29), kRed);     // from (9, 9)
  EXPECT_EQ(window.At(29, 19), kWhite);   // left from the first picture, (39, 24)
}

TEST_F(GfxTest, TheBackBufferKeepsWhatIsDrawnAnywhereOnIt) {
  // The back buffer has the screen's size whatever the window's: clears
  // and drawing far beyond a 40 x 30 window, clears of all of it and
  // presents of the window's part leave every pixel as drawn.
  AttachGameWindow();
  SetRegionScale(0, false);
  WindowSetSize(40, 30);
  platform::IGraphicsDevice* d = Device();
  const int bw = d->BackBufferWidth(), bh = d->BackBufferHeight();
  ASSERT_GE(bw, 200);
  ASSERT_GE(bh, 150);
  auto fill = [d](platform::GfxRect r, uint32_t c) {
    SetViewport(r.x, r.y, r.w, r.h);
    d->Clear(c);
  };
  auto frame = [d] {
    // Presented twice, the second time with nothing drawn between.
    ASSERT_TRUE(d->Present({0, 0, 40, 30}, {0, 0, 40, 30}));
    ASSERT_TRUE(d->Present({0, 0, 40, 30}, {0, 0, 40, 30}));
  };
  struct Pixel {
    int x, y;
    uint32_t argb;
  };
  auto expect = [d](std::initializer_list<Pixel> pixels) {
    for (const Pixel& p : pixels) {
      std::vector<uint32_t> got;
      ASSERT_TRUE(d->ReadPixels(0, {p.x, p.y, 1, 1}, got));
      EXPECT_EQ(got.at(0), p.argb) << p.x << "," << p.y;
    }
  };
  fill({0, 0, bw, bh}, kGreen);
  fill({100, 80, 20, 10}, kRed);
  // A quad drawn across the window's edge, under a view of the whole back
  // buffer.
  SetViewport(0, 0, bw, bh);
  SetViewTransform(0, 0, bw, bh, 0);
  d->SetTexture(0);
  const platform::GfxVertex quad[4] = {{30, 20, 0, kWhite, 0, 0},
                                       {60, 20, 0, kWhite, 0, 0},
                                       {60, 40, 0, kWhite, 0, 0},
                                       {30, 40, 0, kWhite, 0, 0}};
  d->DrawQuads(quad, 1);
  d->Flush();
  frame();
  EXPECT_EQ(CaptureWindow().At(0, 0), kGreen);
  EXPECT_EQ(CaptureWindow().At(39, 29), kWhite);
  expect({{0, 0, kGreen}, {39, 29, kWhite}, {59, 39, kWhite}, {60, 40, kGreen}, {100, 80, kRed},
          {119, 89, kRed}, {120, 89, kGreen}, {bw - 1, bh - 1, kGreen}});
  // After a clear of all of it, frames drawn on the window's part alone.
  fill({0, 0, bw, bh}, kBlue);
  fill({0, 0, 40, 30}, kRed);
  frame();
  fill({10, 10, 5, 5}, kWhite);
  frame();
  EXPECT_EQ(CaptureWindow().At(0, 0), kRed);
  EXPECT_EQ(CaptureWindow().At(12, 12), kWhite);
  expect({{0, 0, kRed}, {12, 12, kWhite}, {39, 29, kRed}, {40, 29, kBlue}, {110, 85, kBlue}, {bw - 1, bh - 1, kBlue}});
  // Then again beyond the window, where the clear left its colour.
  fill({150, 100, 10, 10}, kGreen);
  frame();
  expect({{12, 12, kWhite}, {149, 100, kBlue}, {150, 100, kGreen}, {160, 110, kBlue}});
  EXPECT_EQ(CaptureWindow().At(12, 12), kWhite);
}

TEST_F(GfxTest, TransitionFramesHalfWay) {
  // The thirteen transitions from a blue frame to a red one, each caught at
  // the 40th of its 80 presents, side by side in one picture.
  AttachGameWindow();
  SetRegionScale(1, false);
  SetRegionSize(40, 40, false);
  WindowSetSize(40, 40);
  SetDrawingSize(40, 40);
  SetPresentsWait(false);
  CBitmap32 strip(13 * 40, 40);
  for (int32_t kind = 1; kind <= 13; ++kind) {
    Clear(kBlue);
    PresentFrame(0);
    Clear(kRed);
    CBitmap32 frame;
    SetTransitionWatcher([&frame](int32_t step) {
      if (step == 40) frame = CaptureWindow();
    });
    PresentFrame(kind);
    SetTransitionWatcher(nullptr);
    ASSERT_EQ(frame.Width(), 40) << kind;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x) strip.At((kind - 1) * 40 + x, y) = frame.At(x, y);
    // Half way, both frames show somewhere.
    bool red = false, blue = false;
    for (int32_t i = 0; i < 40 * 40; ++i) {
      red |= frame.Pixels()[i] == kRed;
      blue |= frame.Pixels()[i] == kBlue;
    }
    EXPECT_TRUE(red && blue) << kind;
    // And the transition ends on the new frame.
    EXPECT_EQ(CaptureWindow().At(20, 20), kRed) << kind;
  }
  SetPresentsWait(true);
  test_util::ExpectGoldenImage(strip, "transitions_step40.png");
}

TEST_F(GfxTest, PlainQuadCopiesTheImageExactly) {
  const CBitmap32 image = Pattern();
  const int32_t tex = CreateImageTexture(image);
  ASSERT_GE(tex, 0);
  DrawTexture(tex, 10, 7);
  EXPECT_EQ(Grab(10, 7, 4, 3), image);
  // Nothing outside it.
  EXPECT_EQ(static_cast<uint32_t>(GetPixel(9, 7)), 0u);
  EXPECT_EQ(static_cast<uint32_t>(GetPixel(14, 7)), 0u);
  // Interpolation at whole positions gives the same texels.
  g_RenderState.interpolation = true;
  ApplyRenderState();
  Clear(kBlack);
  DrawTexture(tex, 20, 20);
  EXPECT_EQ(Grab(20, 20, 4, 3), image);
}

TEST_F(GfxTest, TransformedQuadsScaleMirrorAndRotate) {
  const CBitmap32 image = Pattern();
  const int32_t tex = CreateImageTexture(image);
  // Twice the size: every texel covers 2 x 2 pixels.
  DrawTextureTransformed(tex, 0xFFFFFF, 1, 0, 2, 2, 0, 0, 0, 0);
  CBitmap32 big = Grab(0, 0, 8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(big.At(x, y), image.At(x / 2, y / 2)) << x << "," << y;
  // Mirrored about the origin's x.
  Clear(kBlack);
  DrawTextureTransformed(tex, 0xFFFFFF, 1, 0, -1, 1, 20, 10, 0, 0);
  CBitmap32 mirrored = Grab(16, 10, 4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(mirrored.At(x, y), image.At(3 - x, y)) << x << "," << y;
  // A quarter turn counter-clockwise about (30, 30): the image's top row
  // becomes its left column, read upward.
  Clear(kBlack);
  DrawTextureTransformed(tex, 0xFFFFFF, 1, std::numbers::pi / 2, 1, 1, 30, 30, 0, 0);
  CBitmap32 turned = Grab(30, 27, 3, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) ASSERT_EQ(turned.At(x, y), image.At(3 - y, x)) << x << "," << y;
  // Below the threshold the angle is ignored.
  Clear(kBlack);
  DrawTextureTransformed(tex, 0xFFFFFF, 1, 0.009, 1, 1, 5, 5, 0, 0);
  EXPECT_EQ(Grab(5, 5, 4, 3), image);
}

TEST_F(GfxTest, ColourAndAlphaModulateTheTexels) {
  const int32_t tex = CreateImageTexture(Solid(2, 2, kWhite));
  DrawTextureTransformed(tex, 0x0000FF /* red */, 1.5 /* clamped */, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(Grab(0, 0, 1, 1).At(0, 0), kRed);
  Clear(kBlack);
  DrawTextureTransformed(tex, 0xFFFFFF, 0.5, 0, 1, 1, 0, 0, 0, 0);
  const uint32_t half = Grab(0, 0, 1, 1).At(0, 0);
  EXPECT_NEAR(static_cast<int>(half & 0xFF), 128, 1);
  // Blending off: the texel alone.
  g_RenderState.textureBlending = false;
  ApplyRenderState();
  Clear(kBlack);
  DrawTextureTransformed(tex, 0x0000FF, 1, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(Grab(0, 0, 1, 1).At(0, 0), kWhite);
}

TEST_F(GfxTest, VertexColours) {
  struct Case {
    int32_t color;
    double alpha;
    uint32_t expected;
  } cases[] = {
      {0x0000FF, 1.0, 0xFFFF0000u}, {0xFF0000, 0.0, 0x000000FFu}, {0x123456, 2.0, 0xFF563412u},
      {0x00FF00, -1.0, 0x0000FF00u}, {0xFFFFFF, 0.5, 0x80FFFFFFu},  // 127.5 rounds to even: 128
  };
  for (const Case& c : cases) EXPECT_EQ(VertexColor(c.color, c.alpha), c.expected) << std::hex << c.color;
}

TEST_F(GfxTest, PartAndGeneralDrawing) {
  const CBitmap32 image = Pattern();
  const int32_t tex = CreateImageTexture(image);
  DrawTexturePart(tex, 0xFFFFFF, 1, 0, 1, 1, 3, 4, 1, 1, 2, 2);
  CBitmap32 part = Grab(3, 4, 2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(part.At(x, y), image.At(x + 1, y + 1));
  EXPECT_EQ(static_cast<uint32_t>(GetPixel(5, 4)), 0u);
  // Four corner colours over a white texture: each corner pixel is close to
  // its colour (the colours are interpolated across the quad).
  Clear(kBlack);
  const int32_t white = CreateImageTexture(Solid(16, 16, kWhite));
  DrawTextureGeneral(white, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1, 0, 1, 1, 0, 0, 0, 0, 16, 16);
  const CBitmap32 g = Grab(0, 0, 16, 16);
  auto near = [](uint32_t a, uint32_t b) {
    for (int s = 0; s < 24; s += 8)
      if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 40) return false;
    return true;
  };
  EXPECT_TRUE(near(g.At(0, 0), kRed)) << std::hex << g.At(0, 0);
  EXPECT_TRUE(near(g.At(15, 0), kGreen)) << std::hex << g.At(15, 0);
  EXPECT_TRUE(near(g.At(15, 15), kBlue)) << std::hex << g.At(15, 15);
  EXPECT_TRUE(near(g.At(0, 15), kWhite)) << std::hex << g.At(0, 15);
}

TEST_F(GfxTest, TiledDrawingCoversTheRegion) {
  const CBitmap32 image = Pattern();
  const int32_t tex = CreateImageTexture(image);
  // Tiles through (5, 5) cover (0, 0)-(20, 12) both ways.
  DrawTextureTiled(tex, true, true, 0xFFFFFF, 1, 1, 1, 5, 5, 0, 0, 0, 0, 20, 12);
  CBitmap32 all = Grab(0, 0, 20, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(all.At(x, y), image.At((x + 3) % 4, (y + 1) % 3)) << x << "," << y;
  // A step that rounds to 0 draws nothing; one that rounds to 1 draws.
  Clear(kBlack);
  const int32_t narrow = CreateImageTexture(Solid(2, 2, kWhite));
  DrawTextureTiled(narrow, true, false, 0xFFFFFF, 1, 0.2, 1, 0, 0, 0, 0, 0, 0, 10, 10);
  EXPECT_EQ(static_cast<uint32_t>(GetPixel(0, 0)), 0u);
  DrawTextureTiled(narrow, true, false, 0xFFFFFF, 1, 0.4, 1, 0, 0, 0, 0, 0, 0, 10, 10);
  EXPECT_EQ(GetPixel(5, 1), 0xFFFFFF);
  EXPECT_EQ(static_cast<uint32_t>(GetPixel(5, 2)), 0u);  // one row only
}

TEST_F(GfxTest, BatchedQuadsDrawTheSamePictureAsSingleOnes) {
  const int32_t a = CreateImageTexture(Pattern());
  const int32_t b = CreateImageTexture(Solid(3, 3, 0x80FF8040u));
  auto scene = [&](bool single) {
    Clear(kBlack);
    for (int i = 0; i < 40; ++i) {
      DrawTextureTransformed(i % 7 == 0 ? b : a, 0xFFFFFF - i * 1000, 0.3 + (i % 5) * 0.15, i * 0.3, 1 + (i % 3),
                             1, (i * 7) % 60, (i * 11) % 44, 1, 1);
      if (single) Device()->Flush();
    }
    return Grab(0, 0, 64, 48);
  };
  const uint64_t before = Device()->DrawCalls();
  const CBitmap32 batched = scene(false);
  const uint64_t batchedCalls = Device()->DrawCalls() - before;
  const CBitmap32 single = scene(true);
  EXPECT_EQ(batched, single);
  EXPECT_LT(batchedCalls, 40u);
  // Same texture and state: one call for many quads.
  const uint64_t start = Device()->DrawCalls();
  for (int i = 0; i < 100; ++i) DrawTexture(a, i % 60, i % 45);
  Device()->Flush();
  EXPECT_EQ(Device()->DrawCalls() - start, 1u);
}

TEST_F(GfxTest, PowerOfTwoTexturesRepeatTheImageEdge) {
  g_PowerOfTwoTextures = true;
  CBitmap32 image(33, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 33; ++x) image.At(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 7 << 16 | y * 12 << 8);
  const int32_t tex = CreateImageTexture(image);
  const int32_t exact = CreateImageTexture(Solid(32, 32, kRed));
  g_PowerOfTwoTextures = false;
  ASSERT_GE(tex, 0);
  EXPECT_EQ(GetTexture(tex)->textureWidth, 64);
  EXPECT_EQ(GetTexture(tex)->textureHeight, 32);
  EXPECT_DOUBLE_EQ(TextureExtentX(tex), 33.0 / 64);
  EXPECT_DOUBLE_EQ(TextureExtentY(tex), 20.0 / 32);
  EXPECT_EQ(GetTexture(exact)->textureWidth, 32);
  // The image draws exactly; stretched with filtering, its last column
  // blends with its own copy, not with the unwritten texels.
  DrawTexture(tex, 0, 0);
  EXPECT_EQ(Grab(0, 0, 33, 20), image);
  Clear(kBlack);
  g_RenderState.interpolation = true;
  ApplyRenderState();
  SetDrawingSize(160, 48);
  // Four times as wide: the last pixel samples a quarter of the way past
  // the last column's centre.
  DrawTextureTransformed(tex, 0xFFFFFF, 1, 0, 4, 1, 0, 0, 0, 0);
  const uint32_t edge = Grab(131, 10, 1, 1).At(0, 0);
  EXPECT_EQ(edge >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((edge >> 16) & 0xFF), 32 * 7, 2) << std::hex << edge;
}

TEST_F(GfxTest, TextureTableReusesFreedEntries) {
  const int32_t a = CreateImageTexture(Pattern());
  const int32_t b = CreateImageTexture(Pattern());
  EXPECT_EQ(b, a + 1);
  FreeTexture(a);
  EXPECT_FALSE(TextureExists(a));
  EXPECT_EQ(TextureExtentX(a), 1.0);
  EXPECT_EQ(CreateImageTexture(Solid(5, 5, kRed)), a);
  EXPECT_EQ(CreateImageTexture(CBitmap32()), -1);
  EXPECT_EQ(CreateAlphaTexture(0, 3, nullptr), -1);
  // An alpha map becomes white with that alpha.
  const uint8_t coverage[4] = {0, 255, 255, 0};
  const int32_t alpha = CreateAlphaTexture(2, 2, coverage);
  DrawTexture(alpha, 0, 0);
  EXPECT_EQ(Grab(0, 0, 2, 1).At(1, 0), kWhite);
  EXPECT_EQ(Grab(0, 0, 2, 1).At(0, 0), kBlack);
  // Drawing a texture that does not exist draws nothing.
  DrawTexture(999, 0, 0);
  DrawTextureTiled(-1, true, true, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 64, 48);
}

TEST_F(GfxTest, SurfacesAreRenderTargets) {
  const int32_t s = SurfaceCreate(16, 8);
  ASSERT_GE(s, 0);
  ASSERT_TRUE(SurfaceSetTarget(s));
  EXPECT_TRUE(SurfaceSetTarget(s));  // already the target
  Device()->Clear(0xFF00FF00u);
  DrawTexture(CreateImageTexture(Pattern()), 2, 1);
  ASSERT_TRUE(SurfaceResetTarget());
  EXPECT_FALSE(SurfaceResetTarget());
  // The back buffer was not touched.
  EXPECT_EQ(static_cast<uint32_t>(GetPixel(2, 1)), 0u);
  const CBitmap32 img = SurfaceToImage(s, 0, 0, 16, 8);
  ASSERT_TRUE(img.Exists());
  EXPECT_EQ(img.At(0, 0), kGreen);
  EXPECT_EQ(img.At(2, 1), Pattern().At(0, 0));
  // Drawn onto the back buffer, with the view from before the surface,
  // the surface shows the right way up.
  DrawTexture(GetSurface(s)->texture, 10, 10);
  EXPECT_EQ(Grab(10, 10, 16, 8), img);
  // Copy with a negative source x shifts the destination and shortens it.
  const int32_t d = SurfaceCreate(16, 8);
  SurfaceCopyPart(d, 0, 0, s, -10, 0, 16, 8);
  const CBitmap32 copied = SurfaceToImage(d, 0, 0, 16, 8);
  EXPECT_EQ(copied.At(9, 0), 0u);       // untouched: transparent black
  EXPECT_EQ(copied.At(10, 0), kGreen);  // source column 0
  EXPECT_EQ(copied.At(12, 1), Pattern().At(0, 0));
  SurfaceFree(s);
  EXPECT_FALSE(SurfaceExists(s));
  EXPECT_EQ(SurfaceCreate(4, 4), s);
  EXPECT_EQ(SurfaceCreate(0, 4), -1);
}

TEST_F(GfxTest, AResetFreesSurfacesAndKeepsTexturesAndState) {
  const int32_t tex = CreateImageTexture(Pattern());
  const int32_t s = SurfaceCreate(8, 8);
  ASSERT_TRUE(SurfaceSetTarget(s));
  ASSERT_TRUE(ResetDevice());
  EXPECT_FALSE(SurfaceExists(s));
  EXPECT_EQ(CurrentSurfaceTarget(), -1);
  EXPECT_TRUE(TextureExists(tex));
  // Point sampling survives: doubled texels stay crisp.
  SetViewport(0, 0, 64, 48);
  SetViewTransform(0, 0, 64, 48, 0);
  DrawTextureTransformed(tex, 0xFFFFFF, 1, 0, 2, 2, 0, 0, 0, 0);
  EXPECT_EQ(Grab(1, 1, 1, 1).At(0, 0), Pattern().At(0, 0));
  EXPECT_EQ(Grab(2, 0, 1, 1).At(0, 0), Pattern().At(1, 0));
}

TEST_F(GfxTest, DrawingFunctionsOfTheLanguage) {
  const int32_t spr = AddSprite(Pattern(), 1, 1);
  self_.image_index = 0;
  Value("draw_sprite(" + std::to_string(spr) + ", 0, 11, 11)");
  EXPECT_EQ(Grab(10, 10, 4, 3), Pattern());
  Value("draw_sprite_stretched(" + std::to_string(spr) + ", 0, 30, 30, 8, 6)");  // origin ignored
  EXPECT_EQ(Grab(30, 30, 1, 1).At(0, 0), Pattern().At(0, 0));
  EXPECT_EQ(Grab(37, 35, 1, 1).At(0, 0), Pattern().At(3, 2));
  EXPECT_EQ(Value("sprite_get_texture(" + std::to_string(spr) + ", 0)").real, g_Sprites.Get(spr)->textures[0]);
  EXPECT_EQ(Value("texture_exists(sprite_get_texture(" + std::to_string(spr) + ", 0))").real, 1.0);
  EXPECT_EQ(Value("texture_get_width(12345)").real, 1.0);
  // Missing images report and draw nothing.
  Value("draw_sprite(77, 0, 0, 0)");
  Value("draw_background(77, 0, 0)");
  Value("draw_surface(77, 0, 0)");
  const double s = Value("surface_create(8, 8)").real;
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(Value("surface_set_target(0)").real, 1.0);
  Value("draw_sprite(" + std::to_string(spr) + ", 0, 1, 1)");
  EXPECT_EQ(Value("surface_reset_target()").real, 1.0);
  // Pattern texel (1, 0) is red 60, blue 30.
  EXPECT_EQ(Value("surface_getpixel(0, 1, 0)").real, 60 + 30 * 65536);
  EXPECT_EQ(Value("surface_get_width(0)").real, 8.0);
  EXPECT_EQ(Value("surface_get_width(3)").real, -1.0);
}

}  // namespace
