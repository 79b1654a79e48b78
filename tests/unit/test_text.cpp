// Text: preparation into lines, wrapping, measuring and the layout of every
// character, worked out without a device; then drawing on a real OpenGL
// context (SDL's offscreen driver on llvmpipe), where rendered glyphs must
// come out exactly as the atlas holds them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "gfx_util.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "functions/Function_String.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "lang_util.h"
#include "resources/Font_Main.h"
#include "resources/Graphics_Picture.h"
#include "resources/Resource_Textures.h"
#include "resources/Sprite_Main.h"

using namespace lang_test;

namespace {

using Lines = std::vector<std::string>;

// A font with simple metrics for characters 32 to 127: every character
// advances 10 pixels and has an 8 x 16 cell, except the space, which
// advances 5, 'j', which is drawn 2 pixels left of the pen, and '<', which
// moves the pen 15 pixels back.
std::unique_ptr<CFont> GridFont() {
  auto font = std::make_unique<CFont>();
  font->fontName = "Grid";
  font->first = 32;
  font->last = 127;
  for (int32_t c = 32; c <= 127; ++c) font->glyphs[static_cast<size_t>(c)] = {0, 0, 8, 16, 10, 0};
  font->glyphs[' '].advance = 5;
  font->glyphs['j'].offset = -2;
  font->glyphs['<'].advance = -15;
  return font;
}

// The language tests with the grid font as the current font.
class TextTest : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    ResetDrawState();
    grid_ = g_Fonts.Append(GridFont(), "fnt_grid");
    DrawSetFont(grid_);
  }
  void TearDown() override {
    ReleaseDefaultFont();
    g_Fonts.Clear();
    ResetDrawState();
    LanguageTest::TearDown();
  }
  const CFont& Grid() const { return *g_Fonts.Get(grid_); }
  int32_t grid_ = -1;
};

// The x of the first character of each line and the y of each line.
void LineStarts(const RTextLayout& layout, std::vector<double>& xs, std::vector<double>& ys) {
  xs.clear();
  ys.clear();
  size_t glyph = 0;
  for (const std::string& line : layout.lines) {
    ASSERT_LT(glyph, layout.glyphs.size());
    xs.push_back(layout.glyphs[glyph].x);
    ys.push_back(layout.glyphs[glyph].y);
    glyph += line.size();
  }
}

}  // namespace

TEST(TextPreparation, RealsAreShownAsIntegersOrWithTwoDecimals) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {3.14159, "3.14"}, {5, "5"}, {-2, "-2"}, {-0.0, "0"}, {0.5, "0.50"}, {-1.005, "-1.00"},
      {1e15, "1000000000000000"},
      {123456789.123, "123456789.10"},  // at most ten significant digits
  };
  for (const Case& c : cases) EXPECT_EQ(RealToText(c.value), c.text) << c.value;
}

TEST(TextPreparation, LinesBreakAtHashesCarriageReturnsAndLineFeeds) {
  struct Case {
    const char* text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"a#b", {"a", "b"}},
      {"a\\#b", {"a#b"}},
      {"\\\\#", {"\\#"}},  // only the backslash right before the # goes
      {"a\\b", {"a\\b"}},
      {"a\rb", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb", {"a", "", "b"}},
      {"a##b", {"a", "", "b"}},
      {"a\n", {"a"}},  // a break at the end adds no line
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"#", {""}},
      {"  ", {"  "}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTextLines(c.text), c.lines) << Visible(c.text);
}

TEST(TextPreparation, WrappingKeepsWordsWithTheirSpacesAndHyphens) {
  const std::unique_ptr<CFont> font = GridFont();
  struct Case {
    const char* line;
    int64_t width;
    Lines lines;
  } cases[] = {
      {"aa bb cc", -1, {"aa bb cc"}},       // no wrapping
      {"aa bb cc", 0, {"aa ", "bb ", "cc"}},  // a word a line
      {"aa bb cc", 50, {"aa bb ", "cc"}},   // 25 + 25 fits exactly
      {"aa bb cc", 49, {"aa ", "bb cc"}},
      {"aa bb cc", 1000, {"aa bb cc"}},
      {"abcdefgh ij", 30, {"abcdefgh ", "ij"}},  // too wide: alone
      {"x abcdefgh", 30, {"x ", "abcdefgh"}},
      {"well-known fact", 50, {"well-", "known ", "fact"}},
      {"well-known fact", 105, {"well-known ", "fact"}},
      {"a  b", 0, {"a ", " ", "b"}},  // spaces stay, one word each
      {"a   ", 0, {"a ", " ", " "}},
      {"", 0, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapTextLine(*font, c.line, c.width), c.lines) << c.line << " at " << c.width;
  // Wrapping follows the line breaks; empty lines stay.
  EXPECT_EQ(TextLines(*font, "aa bb#\r\ncc", 0), (Lines{"aa ", "bb", "", "", "cc"}));
}

TEST_F(TextTest, MeasuringTakesTheWidestLineAndTheLineHeight) {
  struct Case {
    const char* text;
    int64_t sep, width;
    int64_t w, h;
  } cases[] = {
      {"", -1, -1, 1, 1},  // no lines at all
      {"abc", -1, -1, 30, 16},
      {"ab#cde", -1, -1, 30, 32},
      {"ab#cde", 20, -1, 30, 36},
      {"ab#cde", 0, -1, 30, 16},
      {"ab#cde", -7, -1, 30, 32},  // any negative separation: the line height
      {"\n", -1, -1, 1, 16},       // one empty line
      {"aa bb cc", -1, 0, 25, 48},
      {"aa bb cc", 10, 50, 50, 26},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringWidth(c.text, c.width), c.w) << Visible(c.text);
    EXPECT_EQ(StringHeight(c.text, c.sep, c.width), c.h) << Visible(c.text);
  }
}

TEST_F(TextTest, MeasuringFunctionsTakeTheTextFieldAsItIs) {
  EXPECT_EQ(Value("string_width('abc')").real, 30);
  EXPECT_EQ(Value("string_height('a#b')").real, 32);
  EXPECT_EQ(Value("string_width_ext('aa bb cc', 10, 0)").real, 25);
  EXPECT_EQ(Value("string_height_ext('aa bb cc', 10, 0)").real, 36);
  // A real has no text: it measures as the empty string, not as its digits.
  EXPECT_EQ(Value("string_width(12345)").real, 1);
  EXPECT_EQ(Value("string_height(12345)").real, 1);
}

TEST_F(TextTest, FontAndAlignmentAreKeptAsGiven) {
  Value("draw_set_halign(fa_right); draw_set_valign(7.5); draw_set_font(" + std::to_string(grid_) + ")");
  EXPECT_EQ(g_DrawState.halign, 2);
  EXPECT_EQ(g_DrawState.valign, 8);  // rounded, kept even when out of range
  EXPECT_EQ(&TextFont(), &Grid());
  // An unknown font selects the default font, made once and kept.
  for (const char* font : {"-1", "42", "-7"}) {
    Value(std::string("draw_set_font(") + font + ")");
    EXPECT_EQ(g_DrawState.font, std::stoi(font));
    const CFont& d = TextFont();
    EXPECT_EQ(d.fontName, "Arial");
    EXPECT_EQ(d.size, 12);
    EXPECT_FALSE(d.bold || d.italic);
    EXPECT_EQ(d.first, 32);
    EXPECT_EQ(d.last, 127);
    EXPECT_GT(d.LineHeight(), 0);
    EXPECT_EQ(&TextFont(), &d);
  }
  EXPECT_EQ(Value("string_height('A')").real, TextFont().LineHeight());
}

TEST_F(TextTest, PlainAlignmentTruncatesHalvesTowardZero) {
  // Three lines 20, 15 and 10 wide, 15 apart (a block 45 high) at (100, 50).
  struct Case {
    int32_t halign, valign;
    std::vector<double> xs;
    double top;
  } cases[] = {
      {kAlignLeft, kAlignTop, {100, 100, 100}, 50},
      {kAlignCenter, kAlignTop, {90, 93, 95}, 50},   // 15 / 2 gives 7
      {kAlignRight, kAlignTop, {80, 85, 90}, 50},
      {kAlignLeft, kAlignMiddle, {100, 100, 100}, 28},  // 45 / 2 gives 22
      {kAlignCenter, kAlignBottom, {90, 93, 95}, 5},
      {7, -3, {100, 100, 100}, 50},  // other values: left and top
  };
  for (const Case& c : cases) {
    RTextFrame f;
    f.x = 100;
    f.y = 50;
    f.sep = 15;
    f.halign = c.halign;
    f.valign = c.valign;
    const RTextLayout layout = LayoutText(Grid(), "ab#a #b", f);
    std::vector<double> xs, ys;
    LineStarts(layout, xs, ys);
    EXPECT_EQ(xs, c.xs) << c.halign << " " << c.valign;
    EXPECT_EQ(ys, (std::vector<double>{c.top, c.top + 15, c.top + 30})) << c.halign << " " << c.valign;
  }
  // A line that moves the pen back is -15 wide: centring moves it 7 to the
  // right, not 8.
  RTextFrame f;
  f.x = 100;
  f.halign = kAlignCenter;
  EXPECT_EQ(LayoutText(Grid(), "<", f).glyphs.at(0).x, 107);
}

TEST_F(TextTest, TransformedAlignmentRoundsAndTurnsWithTheText) {
  struct Case {
    double angle, xscale, yscale;
    int32_t halign, valign;
    std::vector<double> xs, ys;  // line starts
  } cases[] = {
      // Unturned: as plain text, but 7.5 rounds to 8.
      {0, 1, 1, kAlignCenter, kAlignTop, {90, 92, 95}, {50, 65, 80}},
      {0, 1, 1, kAlignLeft, kAlignMiddle, {100, 100, 100}, {28, 43, 58}},
      {0, 2, 1, kAlignRight, kAlignTop, {60, 70, 80}, {50, 65, 80}},
      {0, 1, 2, kAlignLeft, kAlignBottom, {100, 100, 100}, {-40, -10, 20}},
      // A quarter turn: lines step to the right, alignment moves the start
      // down (right) and left (bottom).
      {90, 1, 1, kAlignRight, kAlignTop, {100, 115, 130}, {70, 65, 60}},
      {90, 1, 2, kAlignLeft, kAlignBottom, {10, 40, 70}, {50, 50, 50}},
  };
  for (const Case& c : cases) {
    RTextFrame f;
    f.x = 100;
    f.y = 50;
    f.sep = 15;
    f.transformed = true;
    f.angle = c.angle;
    f.xscale = c.xscale;
    f.yscale = c.yscale;
    f.halign = c.halign;
    f.valign = c.valign;
    const RTextLayout layout = LayoutText(Grid(), "ab#a #b", f);
    std::vector<double> xs, ys;
    LineStarts(layout, xs, ys);
    ASSERT_EQ(xs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(xs[i], c.xs[i], 1e-9) << c.angle << " " << c.halign << " " << c.valign << " line " << i;
      EXPECT_NEAR(ys[i], c.ys[i], 1e-9) << c.angle << " " << c.halign << " " << c.valign << " line " << i;
    }
  }
}

TEST_F(TextTest, CharactersFollowThePenWithTheirOffsets) {
  RTextFrame plain;
  plain.x = 100;
  plain.y = 50;
  // 'j' is drawn 2 pixels left of the pen; the code 200 lies outside the
  // range: nothing drawn, the pen moves as far as for a space.
  const RTextLayout a = LayoutText(Grid(), "aj\xC8" "b", plain);
  EXPECT_EQ(a.glyphs, (std::vector<RTextGlyph>{{'a', 100, 50, 0, 10.0 / 35},
                                                {'j', 108, 50, 10.0 / 35, 20.0 / 35},
                                                {'b', 125, 50, 25.0 / 35, 1}}));
  // Turned by 30 degrees at twice the width: the pen and the offset run
  // along the turned x axis.
  RTextFrame turned = plain;
  turned.transformed = true;
  turned.angle = 30;
  turned.xscale = 2;
  const RTextLayout t = LayoutText(Grid(), "aj", turned);
  ASSERT_EQ(t.glyphs.size(), 2u);
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  EXPECT_NEAR(t.glyphs[1].x, 100 + (20 - 4) * c, 1e-9);
  EXPECT_NEAR(t.glyphs[1].y, 50 - (20 - 4) * s, 1e-9);
  // Nothing at all for an empty text.
  const RTextLayout empty = LayoutText(Grid(), "", plain);
  EXPECT_TRUE(empty.lines.empty());
  EXPECT_TRUE(empty.glyphs.empty());
}

TEST_F(TextTest, TrailingSpacesCountForRightAlignment) {
  RTextFrame f;
  f.x = 100;
  f.y = 0;
  f.width = 0;
  f.halign = kAlignRight;
  const RTextLayout layout = LayoutText(Grid(), "aa bb", f);
  EXPECT_EQ(layout.lines, (Lines{"aa ", "bb"}));
  std::vector<double> xs, ys;
  LineStarts(layout, xs, ys);
  EXPECT_EQ(xs, (std::vector<double>{75, 80}));
  EXPECT_EQ(ys, (std::vector<double>{0, 16}));  // the line height apart
}

// -- on the device ----------------------------------------------------------

namespace {

// 5 x 7 letters A to H for a sprite font, '#' opaque.
const char* const kLetters[8][7] = {
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},
    {"####.", "#...#", "####.", "#...#", "#...#", "#...#", "####."},
    {".###", "#...", "#...", "#...", "#...", "#...", ".###"},
    {"###.", "#..#", "#..#", "#..#", "#..#", "#..#", "###."},
    {"####", "#...", "###.", "#...", "#...", "#...", "####"},
    {"####", "#...", "###.", "#...", "#...", "#...", "#..."},
    {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."},
    {"#...#", "#...#", "#####", "#...#", "#...#", "#...#", "#...#"},
};

constexpr uint32_t kBlack = 0xFF000000u;

// A test with a fresh device of the given drawing size and a black back
// buffer; the drawing state, fonts, sprites and the default font go back to
// their start afterwards.
class GfxText : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    ResetDrawState();
    gfx_test::OpenDevice(240, 160, true);
    Clear();
  }
  void TearDown() override {
    ReleaseDefaultFont();
    g_Fonts.Clear();
    g_Sprites.Clear();
    ReleaseDevice();
    ResetDrawState();
    LanguageTest::TearDown();
  }
  static void Clear() {
    SetViewport(0, 0, DrawingWidth(), DrawingHeight());
    Device()->Clear(kBlack);
  }
  static void SetInterpolation(bool on) {
    g_RenderState.interpolation = on;
    ApplyRenderState();
  }
  static int32_t AddSprite(std::vector<CBitmap32> frames, int32_t xo = 0, int32_t yo = 0) {
    auto s = std::make_unique<CSprite>();
    s->width = frames.empty() ? 1 : frames[0].Width();
    s->height = frames.empty() ? 1 : frames[0].Height();
    s->xOrigin = xo;
    s->yOrigin = yo;
    for (CBitmap32& frame : frames) {
      s->textures.push_back(CreateImageTexture(frame));
      s->frames.push_back(std::move(frame));
    }
    return g_Sprites.Append(std::move(s), "spr");
  }
  // Letters A to H, white, 7 x 9 frames with the letter one pixel in from
  // the top-left; as a proportional font with a pixel between letters.
  static int32_t LetterFont(int32_t xo = 0, int32_t yo = 0) {
    std::vector<CBitmap32> frames;
    for (const auto& rows : kLetters) {
      CBitmap32 frame(7, 9);
      for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; rows[y][x]; ++x)
          if (rows[y][x] == '#') frame.At(x + 1, y + 1) = 0xFFFFFFFFu;
      frames.push_back(std::move(frame));
    }
    return AddSpriteFont(AddSprite(std::move(frames), xo, yo), 'A', true, 2);
  }
  // A red cross-hair through (x, y), drawn with a stretched pixel.
  void CrossHair(int32_t x, int32_t y) {
    if (pixel_ < 0) pixel_ = AddSprite({Solid(1, 1)});
    const int32_t texture = g_Sprites.Get(pixel_)->Texture(0);
    DrawTextureTransformed(texture, 0x0000FF, 1, 0, 9, 1, x - 4, y, 0, 0);
    DrawTextureTransformed(texture, 0x0000FF, 1, 0, 1, 9, x, y - 4, 0, 0);
  }
  static CBitmap32 Solid(int32_t w, int32_t h) {
    CBitmap32 b(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) b.At(x, y) = 0xFFFFFFFFu;
    return b;
  }
  static CBitmap32 Screen() { return Capture(0, 0, DrawingWidth(), DrawingHeight()); }
  static bool Blank(const CBitmap32& b) {
    for (int32_t i = 0; i < b.Width() * b.Height(); ++i)
      if (b.Pixels()[i] != kBlack) return false;
    return true;
  }
  int32_t pixel_ = -1;
};

}  // namespace

TEST_F(GfxText, RenderedGlyphsLandExactlyOnPixels) {
  // White text on black shows each cell's coverage as its grey level:
  // every drawing form, with and without interpolation, at whole positions,
  // must give the atlas bytes themselves.
  const CFont& font = TextFont();
  ASSERT_GE(font.texture, 0);
  const records::Glyph& g = font.glyphs['W'];
  ASSERT_GT(g.width, 0);
  DrawSetColor(0xFFFFFF);
  struct Case {
    const char* form;
    bool interpolation;
  } cases[] = {{"plain", false}, {"plain", true}, {"transformed", true}, {"coloured", true},
               {"transformed coloured", true}};
  for (const Case& c : cases) {
    SetInterpolation(c.interpolation);
    Clear();
    RTextFrame f;
    f.x = 37;
    f.y = 21;
    const std::string form = c.form;
    f.transformed = form.find("transformed") != std::string::npos;
    if (form.find("coloured") != std::string::npos) DrawTextColor("W", f, {});
    else DrawText("W", f);
    const int32_t left = 37 + g.offset;
    const CBitmap32 shot = Capture(left - 1, 20, g.width + 2, g.height + 2);
    int32_t mismatches = 0;
    for (int32_t y = 0; y < g.height + 2; ++y)
      for (int32_t x = 0; x < g.width + 2; ++x) {
        const bool inside = x >= 1 && x <= g.width && y >= 1 && y <= g.height;
        const uint32_t coverage =
            inside ? font.atlas[static_cast<size_t>(g.y + y - 1) * static_cast<size_t>(font.atlasWidth) +
                                static_cast<size_t>(g.x + x - 1)]
                   : 0;
        const uint32_t expected = 0xFF000000u | coverage << 16 | coverage << 8 | coverage;
        if (shot.At(x, y) != expected) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0) << c.form << (c.interpolation ? " with" : " without") << " interpolation";
  }
}

TEST_F(GfxText, TheDrawFunctionsShowRealsAsText) {
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {{"3.14159", "'3.14'"}, {"5", "'5'"}, {"-0.5", "'-0.50'"}};
  DrawSetColor(0xFFFFFF);
  for (const Case& c : cases) {
    Clear();
    Value(std::string("draw_text(10, 10, ") + c.value + ")");
    const CBitmap32 real = Screen();
    Clear();
    Value(std::string("draw_text(10, 10, ") + c.text + ")");
    EXPECT_EQ(real, Screen()) << c.value;
    EXPECT_FALSE(Blank(real)) << c.value;
  }
}

TEST_F(GfxText, SpriteFontsDrawFramesWithTheSpriteOrigin) {
  // The same letter through a sprite whose origin is (2, 3): plain drawing
  // puts the origin on the pen, coloured drawing the frame's corner.
  DrawSetFont(LetterFont(2, 3));
  DrawSetColor(0xFFFFFF);
  DrawText("A", {.x = 20, .y = 20});
  // The letter starts one column into its frame, so the proportional font
  // puts the frame one pixel left of the pen: its corner lands at
  // (19 - 2, 20 - 3).
  const CBitmap32 plain = Screen();
  EXPECT_EQ(plain.At(18, 19), 0xFFFFFFFFu);  // left stroke, frame (1, 2)
  EXPECT_EQ(plain.At(19, 18), 0xFFFFFFFFu);  // top bar, frame (2, 1)
  EXPECT_EQ(plain.At(19, 19), kBlack);       // inside, frame (2, 2)
  Clear();
  DrawTextColor("A", {.x = 20, .y = 20}, {});
  const CBitmap32 coloured = Screen();
  EXPECT_EQ(coloured.At(20, 22), 0xFFFFFFFFu);
  EXPECT_EQ(coloured.At(21, 21), 0xFFFFFFFFu);
  EXPECT_EQ(coloured.At(21, 22), kBlack);
}

TEST_F(GfxText, AlignmentWrappingAndFormsWithASpriteFont) {
  // The golden picture of a sprite font: the nine alignments around their
  // cross-hairs, line breaks and wrapping, turned and coloured text.
  DrawSetFont(LetterFont());
  DrawSetColor(0xFFFFFF);
  const int32_t xs[3] = {30, 90, 150}, ys[3] = {14, 44, 74};
  for (int32_t v = 0; v < 3; ++v)
    for (int32_t h = 0; h < 3; ++h) {
      CrossHair(xs[h], ys[v]);
      DrawSetHAlign(h);
      DrawSetVAlign(v);
      DrawText("ABC#DE", {.x = static_cast<double>(xs[h]), .y = static_cast<double>(ys[v])});
    }
  DrawSetHAlign(kAlignLeft);
  DrawSetVAlign(kAlignTop);
  // Wrapped at 40 pixels (the red line), 12 apart, and a line break.
  CrossHair(185, 10);
  CrossHair(225, 10);
  DrawText("BAD FACE A HEAD#CAGE", {.x = 185, .y = 10, .sep = 12, .width = 40});
  // Twice the size, turned by 20 degrees, yellow and half transparent.
  DrawSetColor(0x00FFFF);
  DrawSetAlpha(0.5);
  DrawText("HEAD", {.x = 10, .y = 140, .transformed = true, .xscale = 2, .yscale = 2, .angle = 20});
  DrawSetAlpha(1);
  // From red to blue along the top, green to white along the bottom.
  DrawTextColor("BADGE CAFE", {.x = 90, .y = 120}, {0x0000FF, 0xFF0000, 0xFFFFFF, 0x00FF00, 1});
  DrawTextColor("FADE", {.x = 200, .y = 140, .transformed = true, .xscale = 1, .yscale = 3, .angle = 90},
                {0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00, 1});
  const CBitmap32 shot = Screen();
  const std::filesystem::path golden = std::filesystem::path(KORVANE_GOLDEN_DIR) / "text_sprite_font.png";
  if (std::getenv("KORVANE_UPDATE_GOLDEN")) {
    const std::vector<uint8_t> png = EncodePNG(shot);
    std::ofstream(golden, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                  static_cast<std::streamsize>(png.size()));
  }
  std::optional<Picture> expected = LoadPicture(golden.string());
  ASSERT_TRUE(expected);
  EXPECT_EQ(shot, expected->image);
}

TEST_F(GfxText, BadInputDrawsNothingOrSomethingAndLeavesTheDeviceUsable) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::string longText(100000, 'W');
  const std::string longWords = [] {
    std::string s;
    for (int i = 0; i < 25000; ++i) s += "ab# ";
    return s;
  }();
  // A sprite font whose sprite is gone, and a rendered font that has no
  // atlas (no texture).
  const int32_t orphan = LetterFont();
  g_Sprites.Delete(g_Fonts.Get(orphan)->sprite);
  auto bare = std::make_unique<CFont>();
  bare->fontName = "Nothing";
  const int32_t empty = g_Fonts.Append(std::move(bare), "fnt_bare");
  for (int32_t font : {-1, orphan, empty, 999}) {
    DrawSetFont(font);
    for (double x : {nan, inf, -inf, 1e300, -1e18}) {
      DrawText("Abc#de", {.x = x, .y = x});
      DrawText("Abc", {.x = 5, .y = 5, .transformed = true, .xscale = x, .yscale = x, .angle = x});
      DrawTextColor("Abc", {.x = x, .y = 5, .sep = -5, .width = -9}, {-1, 1 << 30, 0, 0, x});
    }
    DrawText("", {.x = 1, .y = 1});
    DrawText(longText, {.x = -50, .y = 5});
    DrawText(longWords, {.x = 0, .y = 0, .sep = std::numeric_limits<int32_t>::max(), .width = 0});
    EXPECT_GT(StringWidth(longWords, 0), 0);
    EXPECT_GT(StringHeight(longWords, std::numeric_limits<int64_t>::max(), 0), 0);
  }
  // The language: wrong kinds and extreme values.
  Value("big = power(10, 300); draw_set_font(-big); draw_set_halign(big); draw_text_ext(1, 2, '', big, -big)");
  Value("big = power(10, 300); draw_text_ext_transformed_color(5, 5, 'x', 0, 0, big, -big, big, 1, 2, 3, 4, 5)");
  Value("draw_text_ext_color(5, 5, sqrt(-1), -big, big, 1, 2, 3, 4, 1)");
  // The device still draws: the default font at a plain place.
  DrawSetFont(-1);
  DrawSetHAlign(kAlignLeft);
  DrawSetVAlign(kAlignTop);
  DrawSetColor(0xFFFFFF);
  Clear();
  DrawText("W", {.x = 10, .y = 10});
  EXPECT_FALSE(Blank(Capture(5, 5, 30, 30)));
}
