// The image algorithms: colour key, edge smoothing, alpha, resizing, solid
// colours and gradients.
#include <gtest/gtest.h>

#include <vector>

#include "resources/Graphics_Image.h"

namespace {

// An image from rows of pixel words.
CBitmap32 Image(const std::vector<std::vector<uint32_t>>& rows) {
  CBitmap32 image(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) image.At(static_cast<int32_t>(x), static_cast<int32_t>(y)) = rows[y][x];
  return image;
}

std::vector<std::vector<uint32_t>> Rows(const CBitmap32& image) {
  std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(image.Height()));
  for (int32_t y = 0; y < image.Height(); ++y) rows[static_cast<size_t>(y)].assign(image.Row(y), image.Row(y) + image.Width());
  return rows;
}

std::vector<std::vector<uint32_t>> Alphas(const CBitmap32& image) {
  auto rows = Rows(image);
  for (auto& row : rows)
    for (uint32_t& p : row) p >>= 24;
  return rows;
}

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr uint32_t kA = 0xFF102030, kC = 0xFF405060;
constexpr uint32_t Clear(uint32_t p) { return p & 0x00FFFFFF; }

TEST(ImageTest, ColourKeyClearsEveryPixelOfTheKeyAndFillsThemFromOpaqueNeighbours) {
  // The key is the bottom-left pixel's red, which also clears the red
  // pixels inside the picture. Neighbours are tried left, right, above,
  // below; a pixel filled this way is still transparent, so it does not
  // pass its new colour on: (2, 0) finds no opaque neighbour and keeps red.
  CBitmap32 image = ImageFrom24(Image({{kA, kRed, kRed}, {kRed, kBlue, kRed}, {kRed, kRed, kC}}), true, false);
  EXPECT_EQ(Rows(image), (std::vector<std::vector<uint32_t>>{{kA, Clear(kA), Clear(kRed)},
                                                             {Clear(kBlue), kBlue, Clear(kBlue)},
                                                             {Clear(kRed), Clear(kC), kC}}));
  // A single column: the pixel above comes before the one below.
  CBitmap32 column = ImageFrom24(Image({{kRed}, {kGreen}, {kRed}, {kBlue}, {kRed}}), true, false);
  EXPECT_EQ(Rows(column), (std::vector<std::vector<uint32_t>>{
                              {Clear(kGreen)}, {kGreen}, {Clear(kGreen)}, {kBlue}, {Clear(kBlue)}}));
}

TEST(ImageTest, WithoutTransparencyEveryPixelIsOpaqueAndA32BitPictureKeepsItsAlpha) {
  CBitmap32 picture = Image({{0x00FF0000, 0x80123456}});
  EXPECT_EQ(Rows(ImageFrom24(picture, false, true)), (std::vector<std::vector<uint32_t>>{{kRed, 0xFF123456}}));
  EXPECT_EQ(Rows(ImageFrom32(picture, false, true)), Rows(picture));
}

TEST(ImageTest, SmoothingLowersThirtyTwoForEachTransparentNeighbour) {
  // The bottom row's first three pixels have the key colour.
  CBitmap32 image =
      ImageFrom24(Image({{kWhite, kWhite, kWhite, kWhite}, {kWhite, kWhite, kWhite, kWhite}, {kRed, kRed, kRed, kWhite}}),
                  true, true);
  EXPECT_EQ(Alphas(image),
            (std::vector<std::vector<uint32_t>>{{255, 255, 255, 255}, {191, 159, 191, 223}, {0, 0, 0, 223}}));
}

TEST(ImageTest, SmoothingTestsTheAlphaWhenTheScanReachesThePixel) {
  // (1, 0) starts at alpha 32 and is lowered to 0 by its transparent left
  // neighbour; when the scan reaches it, it counts as transparent and
  // lowers (2, 0) in turn.
  CBitmap32 image = ImageFrom32(Image({{0x00000000, 0x20FFFFFF, kWhite}}), true, true);
  EXPECT_EQ(Alphas(image), (std::vector<std::vector<uint32_t>>{{0, 0, 223}}));
}

TEST(ImageTest, AlphaFromAnotherImageTakesTheSmallerOfItsAlphaAndTheBrightness) {
  CBitmap32 image = Image({{kRed, kRed, kRed}, {kRed, kRed, kRed}});
  image.At(1, 0) = 0x10FF0000;
  // Brightness (R + G + B) div 3: 0x30 + 0x60 + 0x90 = 0x120 / 3 = 96.
  CBitmap32 other = Image({{0xFF306090, 0xFF306090}});
  AlphaFrom(image, other);
  EXPECT_EQ(Rows(image), (std::vector<std::vector<uint32_t>>{{0x60FF0000, 0x10FF0000, kRed}, {kRed, kRed, kRed}}));
}

TEST(ImageTest, ResizeTakesTheNearestPixelBelow) {
  CBitmap32 image = Image({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(Rows(Resized(image, 2, 1)), (std::vector<std::vector<uint32_t>>{{1, 2}}));
  EXPECT_EQ(Rows(Resized(image, 6, 3)), (std::vector<std::vector<uint32_t>>{
                                            {1, 1, 2, 2, 3, 3}, {1, 1, 2, 2, 3, 3}, {4, 4, 5, 5, 6, 6}}));
  EXPECT_EQ(Rows(Resized(image, 3, 2)), Rows(image));
  EXPECT_FALSE(Resized(image, 0, 2).Exists());
}

TEST(ImageTest, SubImageMustLieInsideTheSource) {
  CBitmap32 image = Image({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(Rows(SubImage(image, 1, 0, 2, 2)), (std::vector<std::vector<uint32_t>>{{2, 3}, {5, 6}}));
  struct Case {
    int32_t x, y, w, h;
  };
  for (Case c : {Case{-1, 0, 1, 1}, Case{0, -1, 1, 1}, Case{2, 0, 2, 1}, Case{0, 1, 1, 2}, Case{0, 0, 0, 1},
                 Case{0, 0, 1, -1}, Case{1, 0, 0x7FFFFFFF, 1}})
    EXPECT_FALSE(SubImage(image, c.x, c.y, c.w, c.h).Exists()) << c.x << "," << c.y << " " << c.w << "x" << c.h;
}

TEST(ImageTest, SolidColourTurnsAWindowsColourIntoAnOpaquePixel) {
  CBitmap32 image = SolidImage(2, 1, 0x00332211);  // blue 0x33, green 0x22, red 0x11
  EXPECT_EQ(Rows(image), (std::vector<std::vector<uint32_t>>{{0xFF112233, 0xFF112233}}));
  CBitmap32 tiny = SolidImage(0, -3, 0xFF);
  EXPECT_EQ(Rows(tiny), (std::vector<std::vector<uint32_t>>{{kRed}}));
}

TEST(ImageTest, GradientsPaintTheirKindWithChannelsRoundedHalfToEven) {
  const int32_t black = 0, white = 0xFFFFFF;
  constexpr uint32_t K = 0xFF000000, W = 0xFFFFFFFF, M = 0xFF808080;  // 127.5 rounds to 128
  struct Case {
    const char* what;
    int32_t w, h, c1, c2, kind;
    std::vector<std::vector<uint32_t>> expected;
  };
  const Case cases[] = {
      {"kind 0: x / w", 4, 2, black, white, 0, {{K, 0xFF404040, M, 0xFFBFBFBF}, {K, 0xFF404040, M, 0xFFBFBFBF}}},
      // Red 0 to 5 and green 0 to 7 at one half: 2.5 gives 2, 3.5 gives 4.
      {"kind 0: halves to even", 2, 1, black, 0x0705, 0, {{K, 0xFF020400}}},
      {"kind 1: y / h", 1, 2, black, white, 1, {{K}, {M}}},
      {"kind 2: rectangles", 4, 3, black, white, 2, {{K, K, K, K}, {K, W, W, K}, {K, K, K, K}}},
      {"kind 2: one step", 5, 5, black, white, 2,
       {{K, K, K, K, K}, {K, M, M, M, K}, {K, M, W, M, K}, {K, M, M, M, K}, {K, K, K, K, K}}},
      {"kind 4: both sides, the line at w outside", 4, 1, black, white, 4, {{K, M, W, M}}},
      {"kind 5: both sides, the line at h outside", 1, 5, black, white, 5, {{K}, {M}, {W}, {W}, {M}}},
      {"kind 2 without steps: colour 1", 1, 3, white, black, 2, {{W}, {W}, {W}}},
      {"kind 4 without steps: colour 1", 1, 1, white, black, 4, {{W}}},
      {"an unknown kind is black", 2, 1, white, white, 6, {{K, K}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rows(GradientImage(c.w, c.h, c.c1, c.c2, c.kind)), c.expected) << c.what;
}

TEST(ImageTest, EllipseGradientFillsWithColourOneAndDrawsInscribedEllipses) {
  constexpr uint32_t K = 0xFF000000, W = 0xFFFFFFFF, M = 0xFF808080;
  CBitmap32 image = GradientImage(5, 5, 0, 0xFFFFFF, 3);
  EXPECT_EQ(Rows(image), (std::vector<std::vector<uint32_t>>{{K, K, K, K, K},
                                                             {K, M, M, M, K},
                                                             {K, M, W, M, K},
                                                             {K, M, M, M, K},
                                                             {K, K, K, K, K}}));
  // In a larger box the second ellipse reaches the middle of its edges but
  // leaves its corners in colour 1.
  CBitmap32 larger = GradientImage(7, 7, 0, 0xFFFFFF, 3);
  EXPECT_EQ(larger.At(1, 1), K);
  EXPECT_EQ(larger.At(1, 3), 0xFF555555u);
  EXPECT_EQ(larger.At(3, 3), W);
}

TEST(ImageTest, ImagesBeyondTheSizeLimitsAreEmpty) {
  CBitmap32 image = Image({{1, 2}});
  EXPECT_FALSE(Resized(image, 16385, 1).Exists());
  EXPECT_FALSE(Resized(image, 8193, 8193).Exists());
  EXPECT_TRUE(Resized(image, 16384, 1).Exists());
  EXPECT_FALSE(SolidImage(1, 16385, 0).Exists());
  EXPECT_FALSE(GradientImage(100000, 100000, 0, 0, 0).Exists());
}

TEST(ImageTest, OpaqueBoundingBox) {
  EXPECT_EQ(OpaqueBoundingBox(Image({{0, 0, 0}, {0, 0, 0}})), (BoundingBox{2, 1, 0, 0}));
  EXPECT_EQ(OpaqueBoundingBox(Image({{0, 0, 0}, {0, 0x01000000, 0}})), (BoundingBox{1, 1, 1, 1}));
}

}  // namespace
