// The game information's page: the layout of paragraphs and runs (with
// fonts of simple metrics, no device), then a page drawn on a real OpenGL
// context with rendered fonts, compared with its golden picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "gfx_util.h"
#include "test_util.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_RichPage.h"
#include "graphics/Graphics_Text.h"
#include "resources/Font_Main.h"
#include "resources/Graphics_Picture.h"
#include "runner/Help_RichText.h"

namespace {

// Fonts with simple metrics: every character advances 10 pixels and the
// space 5; the cell is as high as the size in half points (24 or 48).
class GridFonts {
public:
  const CFont& Get(int halfPoints) {
    // Builds each size's font on first request and caches it. The map entry starts null, and the
    // unique_ptr keeps the font's address fixed, so returned references stay valid while this
    // object lives. Size 48 gets glyph cells 32 high and any other size 16; the space's advance is
    // then overridden to 5.
    std::unique_ptr<CFont>& font = fonts_[halfPoints];
    if (!font) {
      font = std::make_unique<CFont>();
      font->first = 32;
      font->last = 255;
      for (int32_t c = 32; c <= 255; ++c)
        font->glyphs[static_cast<size_t>(c)] = {0, 0, 8, halfPoints == 48 ? 32 : 16, 10, 0};
      font->glyphs[' '].advance = 5;
    }
    return *font;
  }
  // The lambda captures this, so the GridFonts must outlive every layout that uses the source. The
  // family name and both style flags are ignored, so bold runs measure like plain ones.
  RichFontSource Source() {
    return [this](const std::string&, int h, bool, bool) -> const CFont& { return Get(h); };
  }

private:
  std::map<int, std::unique_ptr<CFont>> fonts_;
};

// The pieces as "text@x,y" in order.
std::string Places(const RRichPage& page) {
  // Pieces are joined by single spaces with none in front, so an empty page yields an empty
  // string.
  std::string out;
  for (const RRichPiece& p : page.pieces)
    out += (out.empty() ? "" : " ") + p.text + "@" + std::to_string(p.x) + "," + std::to_string(p.y);
  return out;
}

// Widths are traced from 10 per character and 5 per space. Centring "ab cd" on 100 leaves (100 -
// 45) / 2 = 27.5, truncated to 27, so cd lands at 27 + 25 = 52. Justifying "ab cd ef" on 90
// spreads the 20 spare pixels as 10 per space, placing cd at 35 and ef at 70. Tab stops fall every
// 48 pixels, so b sits at 48 and two more tabs take c to 144.
TEST(RichPage, WrapsAlignsAndStacksLines) {
  const std::string head = "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}";
  struct Case {
    const char* name;
    std::string rtf;
    int32_t width;
    std::string places;
    int32_t height;
  };
  const std::vector<Case> cases = {
      {"left, one line", head + "ab cd}", 100, "ab @0,0 cd@25,0", 16},
      {"wraps before the word that does not fit", head + "ab cd}", 30, "ab @0,0 cd@0,16", 32},
      {"a word wider than the page is broken where the page ends", head + "abcdef gh}", 30,
       "abc@0,0 def @0,16 gh@0,32", 48},
      {"and broken again as often as it takes", head + "x abcdefghij}", 35, "x @0,0 abc@0,16 def@0,32 ghi@0,48 j@0,64",
       80},
      {"a word of two runs wider than the page", head + "abc\\b defg}", 25, "ab@0,0 c@0,16 d@10,16 ef@0,32 g@0,48", 64},
      {"centred on the ink, halves truncated", head + "\\qc ab cd}", 100, "ab @27,0 cd@52,0", 16},
      {"right", head + "\\qr ab}", 100, "ab@80,0", 16},
      {"a justified last line is set flush left", head + "\\qj ab}", 100, "ab@0,0", 16},
      {"full justified lines reach both edges", head + "\\qj ab cd ef gh ij}", 90,
       "ab @0,0 cd @35,0 ef @70,0 gh @0,16 ij@25,16", 32},
      {"justifying stretches only the spaces after a tab", head + "\\qj a b\\tab c d e}", 70,
       "a @0,0 b@15,0 c @48,0 d @0,16 e@15,16", 32},
      {"tab stops", head + "a\\tab b\\tab\\tab c}", 200, "a@0,0 b@48,0 c@144,0", 16},
      {"line break inside the paragraph", head + "a\\line b}", 100, "a@0,0 b@0,16", 32},
      {"empty paragraphs take their height", head + "a\\par\\par b}", 100, "a@0,0 b@0,32", 48},
      {"sizes share the bottom edge", head + "a\\fs48 B\\fs24 c}", 100, "a@0,16 B@10,0 c@20,16", 32},
      {"runs in one word stay together", head + "ab\\b cd ef}", 45, "ab@0,0 cd @20,0 ef@0,16", 32},
      {"a word of two runs wraps whole", head + "xy ab\\b cd}", 45, "xy @0,0 ab@0,16 cd@20,16", 32},
  };
  GridFonts fonts;
  for (const Case& c : cases) {
    // A text colour of 0 is passed because these cases check only positions and heights.
    const RRichPage page = LayoutRichPage(ParseRichText(c.rtf), c.width, fonts.Source(), 0);
    EXPECT_EQ(Places(page), c.places) << c.name;
    EXPECT_EQ(page.height, c.height) << c.name;
  }
}

// Colour index 0 means automatic, so the first piece takes the colour passed to LayoutRichPage.
// The table's red 255 comes back as 0x0000FF, so red sits in the lowest byte.
TEST(RichPage, ColoursAndUnderlineComeFromTheRuns) {
  GridFonts fonts;
  const RRichPage page = LayoutRichPage(
      ParseRichText("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}a \\cf1\\ul b}"), 100, fonts.Source(), 0x123456);
  ASSERT_EQ(page.pieces.size(), 2u);
  EXPECT_EQ(page.pieces[0].color, 0x123456u);  // automatic: the page's text colour
  EXPECT_FALSE(page.pieces[0].underline);
  EXPECT_EQ(page.pieces[1].color, 0x0000FFu);
  EXPECT_TRUE(page.pieces[1].underline);
}

// Draw state is reset both before the device opens and after it is released, so no test inherits
// state from another. Each test gets a 320 by 200 drawing area.
class GfxRichPage : public ::testing::Test {
protected:
  void SetUp() override {
    ResetDrawState();
    gfx_test::OpenDevice(320, 200);
  }
  void TearDown() override {
    ReleaseDevice();
    ResetDrawState();
  }
};

TEST_F(GfxRichPage, PageMatchesItsGoldenPicture) {
  // Families, sizes, styles, colours, alignments, a tab, a line break and
  // wrapping at the page width.
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}{\\f2\\fmodern Courier "
      "New;}}{\\colortbl ;\\red200\\green0\\blue0;\\red0\\green90\\blue0;\\red0\\green0\\blue180;}"
      "\\qc\\b\\fs32 Game Information\\b0\\par"
      "\\pard\\fs20 A page of \\b bold\\b0 , \\i italic\\i0  and \\ul underlined\\ulnone  words that wrap at "
      "the width of the page.\\par"
      "\\f1\\cf1 Times in red, \\cf2 green\\cf0  and \\cf3\\fs28 bigger blue\\cf0\\fs20 .\\par"
      "\\f2 Key:\\tab Arrows\\line Fire:\\tab Space\\par"
      "\\qr\\f0 Right \\'e9t\\'e9\\par}";
  CRichPageFonts fonts;
  // Laying out at width 300 and drawing at x = 10 leaves a 10 pixel margin on both sides of the
  // 320 wide area.
  const RRichPage page = LayoutRichPage(ParseRichText(rtf), 300, fonts.Source(), 0x000000);
  DrawClear(0xE1FFFF, 1);
  DrawRichPage(page, 10, 6);
  // The whole drawing area is captured, so the picture also covers the cleared background around
  // the text.
  const CBitmap32 shot = Capture(0, 0, DrawingWidth(), DrawingHeight());
  test_util::ExpectGoldenImage(shot, "rich_page.png");
}

}  // namespace
