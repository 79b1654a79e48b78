// Picture files: each format decoded from small files made here with the
// format's own library, pictures made into images with their transparency,
// GIF animations, and damaged files.
#include <gtest/gtest.h>
#include <zlib.h>

#include "picture_files.h"
#include "resources/Graphics_BMP.h"
#include "resources/Graphics_Picture.h"
#include "test_util.h"

namespace {

using namespace picture_files;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kFill = 0xFF408000;  // the transparent colour: red 64, green 128, blue 0

std::vector<uint32_t> Pixels(const CBitmap32& image) {
  return std::vector<uint32_t>(image.Pixels(), image.Pixels() + image.Width() * image.Height());
}

CBitmap32 Image(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
  CBitmap32 image(width, height);
  std::copy(pixels.begin(), pixels.end(), image.Pixels());
  return image;
}

TEST(PictureTest, PngOfEveryColourTypeBecomesEightBitRGBA) {
  struct Case {
    const char* what;
    Bytes file;
    bool hasAlpha;
    std::vector<uint32_t> pixels;
  };
  const Case cases[] = {
      {"RGB", WritePng(2, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 250, 251, 252}), false,
       {0xFF010203, 0xFFFAFBFC}},
      {"16-bit RGBA, interlaced", WritePng(1, 2, PNG_COLOR_TYPE_RGBA, 16, true,
                                           {0xFF, 0xFF, 0x80, 0x80, 0, 0, 0x40, 0x40,  //
                                            0, 0, 0, 0, 0xFF, 0xFF, 0, 0}),
       true, {0x40FF8000, 0x000000FF}},
      {"1-bit grey", WritePng(8, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0xA0}), false,
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
      {"4-bit palette with a transparent entry",
       WritePng(2, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {0x01}, {{10, 20, 30}, {40, 50, 60}}, {0}), true,
       {0x000A141E, 0xFF28323C}},
  };
  for (const Case& c : cases) {
    std::optional<Picture> picture = DecodePicture(c.file);
    ASSERT_TRUE(picture) << c.what;
    EXPECT_EQ(picture->hasAlpha, c.hasAlpha) << c.what;
    EXPECT_EQ(Pixels(picture->image), c.pixels) << c.what;
  }
}

TEST(PictureTest, EncodedPngsDecodeToTheSamePixels) {
  CBitmap32 image = Image(3, 2, {0xFF000000, 0x80FF0000, 0x00123456, 0x01020304, 0xFFFFFFFF, 0x7F7F7F7F});
  std::optional<Picture> picture = DecodePicture(EncodePNG(image));
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->hasAlpha);
  EXPECT_EQ(Pixels(picture->image), Pixels(image));

  const Bytes grey = {0, 1, 127, 128, 254, 255};
  int32_t width = 0, height = 0;
  std::optional<Bytes> back = DecodeGreyPNG(EncodeGreyPNG(2, 3, grey), width, height);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, grey);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 3);
  EXPECT_TRUE(EncodeGreyPNG(2, 4, grey).empty());  // too few values
}

TEST(PictureTest, JpegDecodesAsAnOpaquePicture) {
  Bytes rgb;
  for (int i = 0; i < 16 * 8; ++i) {
    bool left = i % 16 < 8;
    rgb.insert(rgb.end(), {static_cast<uint8_t>(left ? 200 : 20), 100, static_cast<uint8_t>(left ? 30 : 220)});
  }
  for (bool progressive : {false, true}) {
    std::optional<Picture> picture = DecodePicture(WriteJpeg(16, 8, 3, rgb, progressive));
    ASSERT_TRUE(picture) << progressive;
    EXPECT_FALSE(picture->hasAlpha);
    ASSERT_EQ(picture->image.Width(), 16);
    ASSERT_EQ(picture->image.Height(), 8);
    for (auto [x, r, b] : {std::tuple{1, 200, 30}, std::tuple{14, 20, 220}}) {
      uint32_t p = picture->image.At(x, 4);
      EXPECT_EQ(p >> 24, 255u);
      EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), r, 4) << progressive;
      EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 100, 4) << progressive;
      EXPECT_NEAR(static_cast<int>(p & 0xFF), b, 4) << progressive;
    }
  }
  std::optional<Picture> grey = DecodePicture(WriteJpeg(8, 8, 1, Bytes(64, 77)));
  ASSERT_TRUE(grey);
  EXPECT_NEAR(static_cast<int>(grey->image.At(3, 3) & 0xFF), 77, 2);
  EXPECT_EQ(grey->image.At(3, 3) & 0xFF, (grey->image.At(3, 3) >> 16) & 0xFF);
}

TEST(PictureTest, BmpKeepsItsAlphaOnlyWithThirtyTwoBits) {
  CBitmap32 image = Image(2, 1, {0x80FF0000, 0xFF00FF00});
  std::optional<Picture> plain = DecodePicture(EncodeBMP(image, false));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->hasAlpha);
  EXPECT_EQ(Pixels(plain->image), (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00}));
  std::optional<Picture> withAlpha = DecodePicture(EncodeBMP(image, true));
  ASSERT_TRUE(withAlpha);
  EXPECT_TRUE(withAlpha->hasAlpha);
  EXPECT_EQ(Pixels(withAlpha->image), Pixels(image));
  // A 32-bit file whose fourth byte is never used means an opaque picture.
  std::optional<Picture> unused = DecodePicture(EncodeBMP(Image(2, 1, {0x00FF0000, 0x0000FF00}), true));
  ASSERT_TRUE(unused);
  EXPECT_FALSE(unused->hasAlpha);
  EXPECT_EQ(Pixels(unused->image), (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00}));
}

// Screen 4 x 2. Frame 1 covers it, with index 3 transparent, and stays in
// place; frame 2 draws two pixels over it (its second one transparent) and
// is cleared afterwards; frame 3 draws one pixel.
std::vector<GifFrame> ThreeFrames() {
  return {
      {0, 0, 4, 2, {1, 1, 2, 2, 3, 1, 2, 3}, DISPOSE_DO_NOT, 3},
      {1, 0, 2, 1, {2, 3}, DISPOSE_BACKGROUND, 3},
      {0, 0, 1, 1, {1}, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR},
  };
}

constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, K = 0xFF000000;

TEST(PictureTest, GifFramesAreDrawnInTurnWithTheirDisposalAndTransparency) {
  test_util::ScratchDir dir;
  WriteFile(dir / "anim.gif", WriteGif(4, 2, ThreeFrames()));
  std::optional<std::vector<CBitmap32>> frames = LoadGifFrames(dir / "anim.gif", false, false);
  ASSERT_TRUE(frames);
  ASSERT_EQ(frames->size(), 3u);
  EXPECT_EQ(Pixels((*frames)[0]), (std::vector<uint32_t>{R, R, G, G, kFill, R, G, kFill}));
  EXPECT_EQ(Pixels((*frames)[1]), (std::vector<uint32_t>{R, G, G, G, kFill, R, G, kFill}));
  EXPECT_EQ(Pixels((*frames)[2]), (std::vector<uint32_t>{R, kFill, kFill, kFill, kFill, kFill, kFill, kFill}));

  // Transparent: the colour key takes the fill at the bottom-left pixel.
  frames = LoadGifFrames(dir / "anim.gif", true, false);
  ASSERT_TRUE(frames);
  std::vector<uint32_t> alphas;
  for (uint32_t p : Pixels((*frames)[0])) alphas.push_back(p >> 24);
  EXPECT_EQ(alphas, (std::vector<uint32_t>{255, 255, 255, 255, 0, 255, 255, 0}));

  // The first picture alone, as any picture file gives it.
  std::optional<Picture> first = LoadPicture(dir / "anim.gif");
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->hasAlpha);
  EXPECT_EQ(first->image.At(0, 1) >> 24, 0u);
  EXPECT_EQ(first->image.At(1, 1), R);
}

TEST(PictureTest, GifFramesAreClippedToTheScreenAndInterlacedRowsPutInOrder) {
  Bytes column = {0, 1, 2, 3, 0, 1, 2, 3, 1};
  std::vector<GifFrame> frames = {{0, 0, 1, 9, column, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, true},
                                  {1, 7, 3, 3, Bytes(9, 3), DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, false}};
  std::optional<Picture> picture = DecodePicture(WriteGif(2, 9, frames));
  ASSERT_TRUE(picture);
  std::vector<uint32_t> left;
  for (int32_t y = 0; y < 9; ++y) left.push_back(picture->image.At(0, y));
  EXPECT_EQ(left, (std::vector<uint32_t>{K, R, G, B, K, R, G, B, R}));

  test_util::ScratchDir dir;
  WriteFile(dir / "clip.gif", WriteGif(2, 9, frames, false));  // no trailer either
  std::optional<std::vector<CBitmap32>> all = LoadGifFrames(dir / "clip.gif", false, false);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[1].At(1, 6), kFill);
  EXPECT_EQ((*all)[1].At(1, 7), B);
  EXPECT_EQ((*all)[1].At(1, 8), B);
}

TEST(PictureTest, ImageFilesGetTheColourKeyUnlessTheyBringTheirOwnAlpha) {
  test_util::ScratchDir dir;
  // Black outline pixels on a transparent background, black at the
  // bottom-left: a picture with alpha keeps them.
  CBitmap32 sprite = Image(3, 2, {0x00000000, 0xFF000000, 0xFFFF0000, 0xFF000000, 0xFF000000, 0x00FFFFFF});
  WriteFile(dir / "alpha.png", EncodePNG(sprite));
  std::optional<CBitmap32> image = LoadImageFile(dir / "alpha.png", true, false);
  ASSERT_TRUE(image);
  EXPECT_EQ(Pixels(*image), Pixels(sprite));
  // Smoothing still applies to it when asked for.
  image = LoadImageFile(dir / "alpha.png", true, true);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->At(1, 0) >> 24, 255u - 2 * 32);

  // Without alpha of its own, black at the bottom-left is the key.
  WriteFile(dir / "plain.png", WritePng(2, 2, PNG_COLOR_TYPE_RGB, 8, false, {0, 0, 0, 255, 0, 0, 0, 0, 0, 9, 9, 9}));
  image = LoadImageFile(dir / "plain.png", true, false);
  ASSERT_TRUE(image);
  EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0x00FF0000, R, 0x00090909, 0xFF090909}));
  image = LoadImageFile(dir / "plain.png", false, false);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->At(0, 0), K);

  // A GIF's transparent pixels show the transparent colour, which the key
  // then clears; without transparency they are black.
  WriteFile(dir / "t.gif", WriteGif(2, 1, {{0, 0, 2, 1, {1, 3}, DISPOSAL_UNSPECIFIED, 1}}));
  image = LoadImageFile(dir / "t.gif", false, false);
  ASSERT_TRUE(image);
  EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{K, B}));
  image = LoadImageFile(dir / "t.gif", true, false);
  ASSERT_TRUE(image);
  EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0x000000FF, B}));

  EXPECT_FALSE(LoadImageFile(dir / "missing.png", true, false));
  EXPECT_FALSE(LoadPicture(dir / "missing.png"));
  EXPECT_FALSE(LoadGifFrames(dir / "missing.gif", true, false));
}

// One valid small file of each format, with enough pixel data that half of
// the file is inside the picture.
std::vector<std::pair<const char*, Bytes>> ValidFiles() {
  Bytes noise = test_util::Pattern(24 * 24 * 3, 7);
  Bytes indices = test_util::Pattern(24 * 24, 9);
  for (uint8_t& i : indices) i &= 3;
  CBitmap32 image(24, 24);
  for (int32_t i = 0; i < 24 * 24; ++i)
    image.Pixels()[i] = MakePixel(255, noise[static_cast<size_t>(3 * i)], noise[static_cast<size_t>(3 * i + 1)], 0);
  return {{"PNG", WritePng(24, 24, PNG_COLOR_TYPE_RGB, 8, true, noise)},
          {"JPEG", WriteJpeg(24, 24, 3, noise)},
          {"GIF", WriteGif(24, 24, {{0, 0, 24, 24, indices}})},
          {"BMP", EncodeBMP(image, false)}};
}

TEST(PictureTest, DamagedFilesFailCleanly) {
  for (const auto& [format, file] : ValidFiles()) {
    ASSERT_TRUE(DecodePicture(file)) << format;
    std::optional<PictureSize> size = ClaimedPictureSize(file);
    ASSERT_TRUE(size) << format;
    EXPECT_EQ(size->width, 24) << format;
    EXPECT_EQ(size->height, 24) << format;
    // A header cut short tells no size.
    EXPECT_FALSE(ClaimedPictureSize(Bytes(file.begin(), file.begin() + 9))) << format;
    for (size_t cut : {size_t{0}, size_t{3}, size_t{12}, file.size() / 2, file.size() * 3 / 4})
      EXPECT_FALSE(DecodePicture(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut))))
          << format << " cut at " << cut;
    // Every other damage need not fail, but must never read or write out of
    // bounds (the sanitizer build watches this).
    for (size_t cut = 0; cut < file.size(); cut += 7) {
      (void)DecodePicture(Bytes(file.begin(), file.begin() + cut));
      (void)ClaimedPictureSize(Bytes(file.begin(), file.begin() + cut));
    }
    Bytes noise = test_util::Pattern(400, 3);
    for (size_t i = 0; i + 1 < noise.size(); i += 2) {
      Bytes damaged = file;
      damaged[noise[i] * damaged.size() / 256] ^= static_cast<uint8_t>(noise[i + 1] | 1);
      (void)DecodePicture(damaged);
      (void)ClaimedPictureSize(damaged);
    }
  }
  EXPECT_FALSE(DecodePicture(test_util::Bytes("neither of the four")));
}

TEST(PictureTest, HugeSizesInHeadersAreRefusedBeforeAnyPixelMemory) {
  auto files = ValidFiles();
  // PNG: the header chunk with 16384 x 16384 and its checksum made again.
  Bytes png = files[0].second;
  for (size_t at : {16u, 20u}) {
    png[at] = 0, png[at + 1] = 0, png[at + 2] = 0x40, png[at + 3] = 0;
  }
  uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
  for (int i = 0; i < 4; ++i) png[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  // JPEG: the frame header's height and width at 20000.
  Bytes jpeg = files[1].second;
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = 0x4E, jpeg[i + 6] = 0x20, jpeg[i + 7] = 0x4E, jpeg[i + 8] = 0x20;
      break;
    }
  }
  // GIF: a logical screen of 65535 x 65535.
  Bytes gif = files[2].second;
  gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;
  // BMP: 20000 x 20000.
  Bytes bmp = files[3].second;
  bmp[18] = 0x20, bmp[19] = 0x4E, bmp[22] = 0x20, bmp[23] = 0x4E;
  // Each is refused, and its header still tells the size it claims, which
  // is what the message about a refused file names.
  const struct {
    const Bytes& file;
    int64_t width, height;
  } claims[] = {{png, 16384, 16384}, {jpeg, 20000, 20000}, {gif, 65535, 65535}, {bmp, 20000, 20000}};
  for (const auto& c : claims) {
    EXPECT_FALSE(DecodePicture(c.file)) << c.width;
    std::optional<PictureSize> size = ClaimedPictureSize(c.file);
    ASSERT_TRUE(size) << c.width;
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
  }
  // A GIF frame larger than its screen is refused the same way.
  Bytes frame = files[2].second;
  for (size_t i = 13 + 12; i + 9 < frame.size(); ++i) {
    if (frame[i] == 0x2C) {  // the image descriptor
      frame[i + 5] = frame[i + 6] = frame[i + 7] = frame[i + 8] = 0xFF;
      break;
    }
  }
  EXPECT_FALSE(DecodePicture(frame));
  // Files that are whole and valid but one pixel wider than allowed.
  EXPECT_FALSE(DecodePicture(WritePng(16385, 1, PNG_COLOR_TYPE_GRAY, 8, false, Bytes(16385, 0))));
  EXPECT_TRUE(DecodePicture(WritePng(16384, 1, PNG_COLOR_TYPE_GRAY, 8, false, Bytes(16384, 0))));
  EXPECT_FALSE(DecodePicture(WriteGif(16385, 1, {{0, 0, 1, 1, {1}}})));
  EXPECT_TRUE(DecodePicture(WriteGif(16384, 1, {{0, 0, 1, 1, {1}}})));
}

}  // namespace
