/*
 * Builds BMP files byte by byte from a BmpParts description and checks what DecodeBMP makes of
 * them: palettes of 1, 4 and 8 bits, run-length coding, 16- and 32-bit masks, 24-bit rows both
 * ways up, and the 12-byte core header. BuildBMP works out the file size and the pixel offset, so
 * each test states only sizes, depth, palette, masks and raw pixel bytes, and Rows pads each
 * stored row to four bytes. ExpectPicture compares the decoded image with rows listed top first,
 * whatever order the file stores them in. The remaining tests cut, damage and corrupt files, and a
 * round trip checks EncodeBMP against DecodeBMP.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "resources/Graphics_BMP.h"
#include "resources/Graphics_Bitmap32.h"

namespace {

// Values of the standard BMP compression field: plain, RLE8, RLE4, bit fields and alpha bit
// fields; 4 and 5 appear below as JPEG and PNG inside.
constexpr uint32_t kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// The parts of a BMP file; BuildBMP lays them out with correct offsets.
struct BmpParts {
  int32_t width = 0;
  int32_t height = 0;  // negative: top-down
  uint16_t bpp = 24;
  uint32_t compression = kRGB;
  uint32_t headerSize = 40;  // 12 (OS/2 core), 40, 56, 108 or 124
  uint32_t colorsUsed = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  // BuildBMP writes the masks inside the header when it is larger than 40 bytes and has room for
  // them, and after a 40-byte header otherwise.
  std::vector<uint32_t> masks;    // inside the header when it has room, else after it
  std::vector<uint8_t> pixels;    // stored exactly as given
};

// Little-endian, as BMP fields are: the low byte comes first.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFFu);
  Put16(v, x >> 16);
}

// Lays out the 14-byte file header, the info header, any masks or palette that follow it, and the
// pixels. The offsets are derived, so a test may give any palette or mask count.
std::vector<uint8_t> BuildBMP(const BmpParts& p) {
  std::vector<uint8_t> info;
  Put32(info, p.headerSize);
  // The 12-byte core header has 16-bit width and height fields and no compression, image size or
  // colour count fields.
  if (p.headerSize == 12) {
    Put16(info, static_cast<uint32_t>(p.width));
    Put16(info, static_cast<uint32_t>(p.height));
    Put16(info, 1);
    Put16(info, p.bpp);
  } else {
    Put32(info, static_cast<uint32_t>(p.width));
    Put32(info, static_cast<uint32_t>(p.height));
    Put16(info, 1);
    Put16(info, p.bpp);
    Put32(info, p.compression);
    // The image size field is the byte count of the pixels as given, so shortened pixel data also
    // shortens this field.
    Put32(info, static_cast<uint32_t>(p.pixels.size()));
    // The two resolution fields, whose values don't affect decoding in these tests.
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, p.colorsUsed);
    Put32(info, 0);
  }
  std::vector<uint8_t> afterHeader;
  // Worked cases: a 56-byte header with four masks needs 40 + 16 = 56 bytes, so the masks go
  // inside; a 40-byte header always puts them after itself, as plain bit-field files do.
  const bool masksInside = p.headerSize >= 40 + 4 * p.masks.size() && p.headerSize > 40;
  for (uint32_t m : p.masks) Put32(masksInside ? info : afterHeader, m);
  // Pads the header with zeros to its declared size, so the V4 and V5 fields past the masks read
  // as zero; the core header already has 4 + 2 + 2 + 2 + 2 = 12 bytes.
  info.resize(p.headerSize, 0);
  for (uint32_t c : p.palette) {
    afterHeader.push_back(static_cast<uint8_t>(c));
    afterHeader.push_back(static_cast<uint8_t>(c >> 8));
    afterHeader.push_back(static_cast<uint8_t>(c >> 16));
    // Palette entries are blue, green, red, plus a zero byte, except in the core header, where
    // they have three bytes.
    if (p.headerSize != 12) afterHeader.push_back(0);
  }
  // The pixel offset: 14 + 40 = 54 for TwentyFourBit, 54 + 2 * 4 = 62 for the 1-bit palette, and
  // 14 + 12 + 256 * 3 = 794 for the 8-bit core test.
  const uint32_t offset = static_cast<uint32_t>(14 + info.size() + afterHeader.size());
  std::vector<uint8_t> file = {'B', 'M'};
  // The file size field at bytes 2..5, which EncodeDecodeRoundTrip reads back the same way; the
  // pixel offset follows at bytes 10..13.
  Put32(file, offset + static_cast<uint32_t>(p.pixels.size()));
  Put32(file, 0);
  Put32(file, offset);
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), afterHeader.begin(), afterHeader.end());
  file.insert(file.end(), p.pixels.begin(), p.pixels.end());
  return file;
}

// Stored rows, each padded to a multiple of 4 bytes.
std::vector<uint8_t> Rows(std::initializer_list<std::vector<uint8_t>> rows) {
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>& r : rows) {
    out.insert(out.end(), r.begin(), r.end());
    // Padding the whole output works per row, because what came before already ends on a multiple
    // of 4: a 9-byte row grows to 12 bytes.
    out.resize((out.size() + 3) & ~size_t{3}, 0);
  }
  return out;
}

// Expected pixels, top row first.
using Picture = std::vector<std::vector<uint32_t>>;

void ExpectPicture(const std::optional<CBitmap32>& img, const Picture& expected) {
  ASSERT_TRUE(img.has_value());
  ASSERT_EQ(img->Height(), static_cast<int32_t>(expected.size()));
  // The width is taken from the first expected row, so every picture passed in needs at least one
  // row.
  ASSERT_EQ(img->Width(), static_cast<int32_t>(expected[0].size()));
  for (size_t y = 0; y < expected.size(); ++y)
    for (size_t x = 0; x < expected[y].size(); ++x)
      EXPECT_EQ(img->At(static_cast<int32_t>(x), static_cast<int32_t>(y)), expected[y][x])
          << std::hex << "pixel " << std::dec << x << "," << y;
}

// Sets the alpha byte to 0xFF, as decoders give for files without alpha.
constexpr uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// A 3 x 2 picture in 24 bits, bottom row stored first.
BmpParts TwentyFourBit() {
  BmpParts p;
  p.width = 3;
  p.height = 2;
  p.bpp = 24;
  // 24-bit pixels are stored blue, green, red, so the bytes 01 02 03 read as 0xFF030201.
  p.pixels = Rows({{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09},    // bottom
                   {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF}});  // top
  return p;
}
// Listed top row first, so the second stored row (FF 00 00 first) is the first here, as
// 0xFF0000FF.
const Picture kTwentyFourBit = {{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u}, {0xFF030201u, 0xFF060504u, 0xFF090807u}};

}  // namespace

TEST(BMP, OneBitWithPalette) {
  BmpParts p;
  p.width = 10;  // spans two bytes per row: bit order and padding both count
  p.height = 2;
  p.bpp = 1;
  p.palette = {0x102030, 0xA0B0C0};
  // The most significant bit comes first. The bottom row's bytes 10000000 01000000 give i for bit
  // 1 and o for each 0 over ten pixels, and the six unused bits of the second byte are ignored.
  p.pixels = Rows({{0b10000000, 0b01000000}, {0b01010101, 0b11000000}});
  const uint32_t o = Opaque(0x102030), i = Opaque(0xA0B0C0);
  BMPInfo info;
  ExpectPicture(DecodeBMP(BuildBMP(p), &info), {{o, i, o, i, o, i, o, i, i, i}, {i, o, o, o, o, o, o, o, o, i}});
  EXPECT_EQ(info.bitsPerPixel, 1);
  EXPECT_FALSE(info.topDown);
}

// The high nibble is the left pixel: the bottom row 0x12 0xF0 gives entries 1, 2 and 15, and the
// last nibble 0 is unused.
TEST(BMP, FourBitWithPalette) {
  BmpParts p;
  p.width = 3;
  p.height = 2;
  p.bpp = 4;
  p.palette.assign(16, 0);
  p.palette[1] = 0x111111;
  p.palette[2] = 0x222222;
  p.palette[15] = 0xFFEEDD;
  p.pixels = Rows({{0x12, 0xF0}, {0xF2, 0x10}});
  ExpectPicture(DecodeBMP(BuildBMP(p)), {{Opaque(0xFFEEDD), Opaque(0x222222), Opaque(0x111111)},
                                         {Opaque(0x111111), Opaque(0x222222), Opaque(0xFFEEDD)}});
}

TEST(BMP, EightBitWithShortPalette) {
  BmpParts p;
  p.width = 3;
  p.height = 2;
  p.bpp = 8;
  // With colorsUsed 3 the palette takes 12 bytes and the pixels begin at 14 + 40 + 12 = 66.
  p.colorsUsed = 3;  // the pixels start right after three entries
  p.palette = {0x000000, 0x0000FF, 0xFF8000};
  p.pixels = Rows({{0, 1, 2}, {2, 2, 1}});
  ExpectPicture(DecodeBMP(BuildBMP(p)),
                {{Opaque(0xFF8000), Opaque(0xFF8000), Opaque(0x0000FF)},
                 {Opaque(0), Opaque(0x0000FF), Opaque(0xFF8000)}});
}

TEST(BMP, RunLengthEncodedEightBit) {
  BmpParts p;
  p.width = 4;
  p.height = 3;
  p.bpp = 8;
  p.compression = kRLE8;
  p.palette = {0x000000, 0x110000, 0x002200, 0x000033, 0x444444, 0x555555};
  p.pixels = {
      3, 1, 1, 2, 0, 0,              // bottom row: run of three 1s, one 2, end of line
      0, 3, 3, 4, 5, 0, 1, 1, 0, 0,  // middle row: absolute 3 4 5 (padded), one 1
      0, 2, 2, 0,                    // delta: two to the right on the top row
      2, 5,                          // then 5 5
      0, 1,                          // end of bitmap
  };
  const uint32_t c0 = Opaque(0), c1 = Opaque(0x110000), c2 = Opaque(0x002200), c3 = Opaque(0x000033),
                 c4 = Opaque(0x444444), c5 = Opaque(0x555555);
  // The two pixels skipped by the delta on the top row read as c0.
  ExpectPicture(DecodeBMP(BuildBMP(p)), {{c0, c0, c5, c5}, {c3, c4, c5, c1}, {c1, c1, c1, c2}});
}

TEST(BMP, RunLengthEncodedFourBit) {
  BmpParts p;
  p.width = 5;
  p.height = 2;
  p.bpp = 4;
  p.compression = kRLE4;
  p.palette.assign(16, 0);
  for (uint32_t i = 0; i < 16; ++i) p.palette[i] = i * 0x111111u;
  p.pixels = {
      5, 0x12, 0, 0,              // bottom row: 1 2 1 2 1
      2, 0xAB, 0, 3, 0x34, 0x50,  // top row: A B, then absolute 3 4 5
      0, 1,
  };
  auto c = [](uint32_t i) { return Opaque(i * 0x111111u); };
  // A run repeats its byte's two nibbles in turn: 5 and 0x12 give 1 2 1 2 1. The absolute run of
  // three takes the nibbles 3, 4, 5 from 0x34 0x50.
  ExpectPicture(DecodeBMP(BuildBMP(p)), {{c(10), c(11), c(3), c(4), c(5)}, {c(1), c(2), c(1), c(2), c(1)}});
}

TEST(BMP, SixteenBitFiveFiveFive) {
  BmpParts p;
  p.width = 4;
  p.height = 2;
  p.bpp = 16;
  // Little-endian words: 7C00 red, 03E0 green, 001F blue, 7FFF white;
  // 0000 black, 8000 (the unused top bit) black, 4210 mid grey, 0421 dark.
  p.pixels = Rows({{0x00, 0x00, 0x00, 0x80, 0x10, 0x42, 0x21, 0x04},
                   {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}});
  // The expected values fit scaling each 5-bit channel v to v << 3 | v >> 2: 16 from 0x4210 gives
  // 132 (0x84), and 1 from 0x0421 gives 8.
  ExpectPicture(DecodeBMP(BuildBMP(p)),
                {{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu},
                 {0xFF000000u, 0xFF000000u, 0xFF848484u, 0xFF080808u}});
}

TEST(BMP, SixteenBitFieldsFiveSixFive) {
  BmpParts p;
  p.width = 4;
  p.height = 1;
  p.bpp = 16;
  p.compression = kBitFields;
  p.masks = {0xF800, 0x07E0, 0x001F};
  // F800 red, 07E0 green, 0400 half green (32 of 63), FFFF white.
  p.pixels = Rows({{0x00, 0xF8, 0xE0, 0x07, 0x00, 0x04, 0xFF, 0xFF}});
  // The 6-bit green channel scales the same way: 32 becomes 32 << 2 | 32 >> 4 = 130 (0x82).
  ExpectPicture(DecodeBMP(BuildBMP(p)), {{0xFFFF0000u, 0xFF00FF00u, 0xFF008200u, 0xFFFFFFFFu}});
}

TEST(BMP, TwentyFourBitBottomUpAndTopDown) {
  BmpParts p = TwentyFourBit();
  BMPInfo info;
  ExpectPicture(DecodeBMP(BuildBMP(p), &info), kTwentyFourBit);
  EXPECT_FALSE(info.topDown);
  EXPECT_EQ(info.bitsPerPixel, 24);

  // The same rows stored top row first.
  BmpParts q = TwentyFourBit();
  q.height = -2;
  q.pixels = Rows({{0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF},
                   {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}});
  ExpectPicture(DecodeBMP(BuildBMP(q), &info), kTwentyFourBit);
  EXPECT_TRUE(info.topDown);
}

// Unlike the 24-bit path, a plain 32-bit pixel keeps its fourth byte, so 0x00 gives a fully
// transparent pixel.
TEST(BMP, ThirtyTwoBitPlainKeepsTheFourthByteAsAlpha) {
  BmpParts p;
  p.width = 3;
  p.height = 1;
  p.bpp = 32;
  p.pixels = {0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x80, 0x07, 0x08, 0x09, 0xFF};
  // Bytes 01 02 03 00 become 0x00030201: blue, green, red, then the alpha byte.
  ExpectPicture(DecodeBMP(BuildBMP(p)), {{0x00030201u, 0x80060504u, 0xFF090807u}});
}

TEST(BMP, ThirtyTwoBitFields) {
  // Stored bytes of two pixels: 11 22 33 44 and 55 66 77 00.
  const std::vector<uint8_t> pixels = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x00};
  struct Case {
    const char* what;
    uint32_t headerSize;
    uint32_t compression;
    std::vector<uint32_t> masks;
    std::vector<uint32_t> expected;
  };
  // Each case reads the same bytes as the words 0x44332211 and 0x00776655; in the V4 case, red
  // taken from the low byte gives 0x44112233. With three masks after a 40-byte header there is no
  // alpha mask, so the pixels come out opaque.
  const Case cases[] = {
      {"V5 header, usual order with alpha", 124, kBitFields, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
       {0x44332211u, 0x00776655u}},
      {"V4 header, red in the low byte", 108, kBitFields, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
       {0x44112233u, 0x00556677u}},
      {"V3 header with alpha", 56, kBitFields, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
       {0x44332211u, 0x00776655u}},
      {"masks after a plain header: no alpha", 40, kBitFields, {0x00FF0000, 0x0000FF00, 0x000000FF},
       {0xFF332211u, 0xFF776655u}},
      {"alpha bit fields after a plain header", 40, kAlphaBitFields,
       {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {0x44332211u, 0x00776655u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpParts p;
    p.width = 2;
    p.height = 1;
    p.bpp = 32;
    p.headerSize = c.headerSize;
    p.compression = c.compression;
    p.masks = c.masks;
    p.pixels = pixels;
    ExpectPicture(DecodeBMP(BuildBMP(p)), {c.expected});
  }
}

// The core header has no colour count field, so the whole 256-entry table is written, three bytes
// an entry.
TEST(BMP, OS2CoreHeader) {
  {
    BmpParts p;
    p.headerSize = 12;
    p.width = 2;
    p.height = 2;
    p.bpp = 8;
    p.palette.assign(256, 0);  // three bytes an entry in this header
    p.palette[1] = 0xABCDEF;
    p.palette[255] = 0x123456;
    p.pixels = Rows({{1, 255}, {255, 0}});
    ExpectPicture(DecodeBMP(BuildBMP(p)), {{Opaque(0x123456), Opaque(0)}, {Opaque(0xABCDEF), Opaque(0x123456)}});
  }
  {
    // The same 24-bit rows as TwentyFourBit behind a 12-byte header.
    BmpParts p = TwentyFourBit();
    p.headerSize = 12;
    ExpectPicture(DecodeBMP(BuildBMP(p)), kTwentyFourBit);
  }
}

// With colorsUsed 2 the palette ends at 14 + 40 + 8 = 62, where the pixels really start.
TEST(BMP, MissingPixelOffsetFallsBackToAfterThePalette) {
  BmpParts p;
  p.width = 2;
  p.height = 1;
  p.bpp = 8;
  p.palette = {0x000000, 0x00FF00};
  p.colorsUsed = 2;
  p.pixels = Rows({{1, 0}});
  std::vector<uint8_t> file = BuildBMP(p);
  // Bytes 10..13 hold the pixel offset in the file header; zeroing them removes it.
  for (int i = 10; i < 14; ++i) file[static_cast<size_t>(i)] = 0;
  ExpectPicture(DecodeBMP(file), {{Opaque(0x00FF00), Opaque(0)}});
}

TEST(BMP, LastRowNeedNotCarryItsPadding) {
  BmpParts p = TwentyFourBit();
  // Only the top row's three padding bytes go; the size fields still agree with the shorter data,
  // because BuildBMP derives them from pixels.
  p.pixels.resize(p.pixels.size() - 3);  // 9 bytes of pixels, 3 of padding
  ExpectPicture(DecodeBMP(BuildBMP(p)), kTwentyFourBit);
}

TEST(BMP, CorruptInputsDecodeToNothing) {
  auto with = [](auto change) {
    BmpParts p = TwentyFourBit();
    change(p);
    return BuildBMP(p);
  };
  // Byte 1 of the magic becomes 'A', so the file starts BA instead of BM.
  std::vector<uint8_t> badMagic = BuildBMP(TwentyFourBit());
  badMagic[1] = 'A';
  std::vector<uint8_t> hugeInfoSize = BuildBMP(TwentyFourBit());
  // Bytes 14 and 15 are the low half of the header size field, which becomes 0xFFFF, far beyond
  // the file's length.
  hugeInfoSize[14] = 0xFF;
  hugeInfoSize[15] = 0xFF;
  std::vector<uint8_t> truncated = BuildBMP(TwentyFourBit());
  // The last stored row is 9 bytes of pixels and 3 of padding, so cutting 4 removes one pixel byte
  // too.
  truncated.resize(truncated.size() - 4);  // one byte short of the last row

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"empty", {}},
      {"magic only", {'B', 'M'}},
      {"bad magic", badMagic},
      {"header size beyond the file", hugeInfoSize},
      {"header size between the known ones", with([](BmpParts& p) { p.headerSize = 20; })},
      {"truncated pixel data", truncated},
      {"width 0", with([](BmpParts& p) { p.width = 0; })},
      {"height 0", with([](BmpParts& p) { p.height = 0; })},
      {"negative width", with([](BmpParts& p) { p.width = -3; })},
      {"height INT32_MIN", with([](BmpParts& p) { p.height = INT32_MIN; })},
      {"huge dimensions", with([](BmpParts& p) { p.width = 100000, p.height = 100000; })},
      {"huge width", with([](BmpParts& p) { p.width = INT32_MAX; })},
      {"huge top-down", with([](BmpParts& p) { p.width = 65536, p.height = -65536; })},
      {"2 bits per pixel", with([](BmpParts& p) { p.bpp = 2; })},
      {"0 bits per pixel", with([](BmpParts& p) { p.bpp = 0; })},
      {"unknown compression", with([](BmpParts& p) { p.compression = 9; })},
      {"JPEG inside", with([](BmpParts& p) { p.compression = 4; })},
      {"PNG inside", with([](BmpParts& p) { p.compression = 5; })},
      {"RLE8 with 24 bits", with([](BmpParts& p) { p.compression = kRLE8; })},
      {"RLE4 with 8 bits", with([](BmpParts& p) { p.bpp = 8, p.compression = kRLE4; })},
      {"bit fields with 24 bits", with([](BmpParts& p) { p.compression = kBitFields, p.masks = {1, 2, 4}; })},
  };
  // Each case must give no image at all, rather than a partial one.
  for (const Case& c : cases) EXPECT_FALSE(DecodeBMP(c.file).has_value()) << c.what;
}

TEST(BMP, EveryTruncationIsSafe) {
  // Each prefix of a valid file either decodes or is refused, without ever
  // reading outside the buffer (the sanitizer build checks that).
  BmpParts rle;
  rle.width = 4;
  rle.height = 3;
  rle.bpp = 8;
  rle.compression = kRLE8;
  rle.palette = {0, 0x111111, 0x222222};
  rle.pixels = {3, 1, 0, 0, 0, 3, 1, 2, 1, 0, 0, 2, 1, 1, 0, 1};
  BmpParts fields;
  fields.width = 3;
  fields.height = 2;
  fields.bpp = 16;
  fields.compression = kBitFields;
  fields.masks = {0xF800, 0x07E0, 0x001F};
  fields.pixels = Rows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  BmpParts core = TwentyFourBit();
  core.headerSize = 12;

  for (const BmpParts& parts : {TwentyFourBit(), rle, fields, core}) {
    const std::vector<uint8_t> full = BuildBMP(parts);
    // Only the RLE8 file is exempt below, since its prefixes are not held to failing.
    const bool compressed = parts.compression == kRLE8;
    // n starts at 0, so the empty file is among the prefixes.
    for (size_t n = 0; n < full.size(); ++n) {
      std::vector<uint8_t> prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
      // Asks to shrink the capacity to the prefix's length, so that a read past the end falls
      // outside the allocation where the sanitizer can see it.
      prefix.shrink_to_fit();
      std::optional<CBitmap32> img = DecodeBMP(prefix);
      // Uncompressed rows are all needed (but for the last row's padding).
      if (!compressed && n + 3 < full.size()) {
        // n + 3 < size means at least one pixel byte is missing. For the 16-bit file, whose rows
        // are 6 bytes padded to 8, that is true as well.
        EXPECT_FALSE(img.has_value()) << "prefix " << n;
      }
    }
  }
}

TEST(BMP, DamagedHeaderBytesAreSafe) {
  // Every header byte set to extreme values, one at a time.
  BmpParts pal;
  pal.width = 3;
  pal.height = 2;
  pal.bpp = 4;
  pal.palette.assign(16, 0x808080);
  pal.pixels = Rows({{0x12, 0x30}, {0x45, 0x60}});
  for (const BmpParts& parts : {TwentyFourBit(), pal}) {
    const std::vector<uint8_t> full = BuildBMP(parts);
    // Covers the 14-byte file header, the 40-byte info header and the next 8 bytes, either palette
    // or pixels. Nothing is expected, except that each call returns.
    for (size_t i = 0; i < 14 + 40 + 8 && i < full.size(); ++i) {
      for (uint8_t v : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
        std::vector<uint8_t> file = full;
        file[i] = v;
        (void)DecodeBMP(file);
      }
    }
  }
}

TEST(BMP, EncodeDecodeRoundTrip) {
  // Widths 1, 3 and 5 leave 24-bit rows of 3, 9 and 15 bytes, so every width needs row padding.
  for (int32_t width : {1, 3, 5}) {
    CBitmap32 img(width, 3);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < width; ++x)
        img.At(x, y) = MakePixel(static_cast<uint32_t>(x * 60 + y), static_cast<uint32_t>(10 + x),
                                 static_cast<uint32_t>(100 + y), static_cast<uint32_t>(200 + x + y));
    // A pixel with zero alpha shows whether the 32-bit file keeps alpha and the 24-bit file drops
    // it.
    img.At(0, 0) = 0x00FFFFFFu;  // fully transparent white

    for (bool withAlpha : {false, true}) {
      SCOPED_TRACE(testing::Message() << "width " << width << (withAlpha ? ", 32 bits" : ", 24 bits"));
      std::vector<uint8_t> file = EncodeBMP(img, withAlpha);
      // Reads the file size field at bytes 2..5 as little-endian; it must equal the length of the
      // encoded file.
      EXPECT_EQ(file[2] | (file[3] << 8) | (file[4] << 16) | (file[5] << 24), static_cast<int>(file.size()));
      BMPInfo info;
      std::optional<CBitmap32> back = DecodeBMP(file, &info);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(info.bitsPerPixel, withAlpha ? 32 : 24);
      ASSERT_EQ(back->Width(), width);
      ASSERT_EQ(back->Height(), 3);
      for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < width; ++x) {
          // 24-bit files carry no alpha, so the decoded pixel is the original made opaque: the
          // transparent 0x00FFFFFF comes back as 0xFFFFFFFF.
          uint32_t expected = withAlpha ? img.At(x, y) : (img.At(x, y) | 0xFF000000u);
          EXPECT_EQ(back->At(x, y), expected) << x << "," << y;
        }
    }
  }
}
