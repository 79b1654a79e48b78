// Fonts: the atlas layout and coverage of rendered fonts, advances and
// widths, sprite fonts, the table operations and the font section.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/Font_Main.h"
#include "resources/Font_Render.h"
#include "resources/Sprite_Main.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

namespace {

records::FontData FontSpec(const char* name, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
  records::FontData font;
  font.fontName = name;
  font.size = size;
  font.bold = bold;
  font.italic = italic;
  font.first = first;
  font.last = last;
  return font;
}

// Lays the cells of the glyph table out again by the rules: rows at the
// given width, a new row h + 1 lower when a character that does not start
// its row would reach the width. Returns the atlas height and checks every
// position against the table.
int32_t CheckLayout(const records::FontData& font, int32_t width) {
  const int32_t h = font.glyphs[static_cast<size_t>(font.first)].height;
  int32_t x = 0, y = 0;
  for (int32_t c = font.first; c <= font.last; ++c) {
    const records::Glyph& g = font.glyphs[static_cast<size_t>(c)];
    if (c != font.first && x + g.width >= width) {
      x = 0;
      y += h + 1;
    }
    if (width == font.atlasWidth) {
      EXPECT_EQ(g.x, x) << "character " << c;
      EXPECT_EQ(g.y, y) << "character " << c;
      EXPECT_EQ(g.height, h) << "character " << c;
    }
    x += g.width + 1;
  }
  return y + h + 1;
}

void CheckAtlas(const records::FontData& font) {
  ASSERT_GE(font.atlasWidth, 128);
  // The width is 128 doubled some times: the first one at which the atlas
  // is no higher than wide.
  EXPECT_EQ(font.atlasWidth & (font.atlasWidth - 1), 0);
  EXPECT_EQ(CheckLayout(font, font.atlasWidth), font.atlasHeight);
  EXPECT_LE(font.atlasHeight, font.atlasWidth);
  if (font.atlasWidth > 128) {
    // Half the width was too narrow: too high, or some cell did not fit.
    const int32_t half = font.atlasWidth / 2;
    int32_t widest = 0;
    for (int32_t c = font.first; c <= font.last; ++c)
      widest = std::max(widest, font.glyphs[static_cast<size_t>(c)].width);
    EXPECT_TRUE(CheckLayout(font, half) > half || widest > half);
  }
  EXPECT_EQ(font.atlas.size(), static_cast<size_t>(font.atlasWidth) * static_cast<size_t>(font.atlasHeight));
  for (int32_t c = font.first; c <= font.last; ++c) {
    const records::Glyph& g = font.glyphs[static_cast<size_t>(c)];
    EXPECT_LE(g.x + g.width, font.atlasWidth) << "character " << c;
    EXPECT_LE(g.y + g.height, font.atlasHeight) << "character " << c;
  }
}

uint8_t At(const records::FontData& font, int32_t x, int32_t y) {
  return font.atlas[static_cast<size_t>(y) * static_cast<size_t>(font.atlasWidth) + static_cast<size_t>(x)];
}

}  // namespace

TEST(FontRender, CellsFollowTheRowRulesAndTheWidthDoubles) {
  struct Case {
    const char* name;
    int32_t size;
    bool bold, italic;
    int32_t first, last;
  };
  const Case cases[] = {
      {"Arial", 12, false, false, 32, 127},
      {"Times New Roman", 10, true, true, 0, 255},
      {"Courier New", 48, false, false, 32, 127},  // far too much for 128 pixels
      {"Arial", 12, false, false, 65, 65},
      {"Arial", 120, true, false, 87, 87},  // one W, taller than 128 pixels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
    records::FontData font = FontSpec(c.name, c.size, c.bold, c.italic, c.first, c.last);
    ASSERT_TRUE(RenderFont(font));
    CheckAtlas(font);
    EXPECT_EQ(font.first, c.first);
    EXPECT_EQ(font.last, c.last);
    if (c.first > 0) {
      EXPECT_EQ(font.glyphs[static_cast<size_t>(c.first - 1)].width, 0);
    }
    if (c.size == 48) {
      EXPECT_GT(font.atlasWidth, 128);
    }
    if (c.first == c.last) {
      EXPECT_EQ(font.atlasWidth, c.size > 100 ? 256 : 128);
    }
  }
}

TEST(FontRender, SizeIsInPointsAtNinetySixPixelsPerInch) {
  records::FontData small = FontSpec("Arial", 12, false, false, 65, 90);
  records::FontData large = FontSpec("Arial", 24, false, false, 65, 90);
  ASSERT_TRUE(RenderFont(small));
  ASSERT_TRUE(RenderFont(large));
  // A 16-pixel em: Liberation Sans (and Arial) lines are about 1.15 em.
  EXPECT_GE(small.glyphs['A'].height, 17);
  EXPECT_LE(small.glyphs['A'].height, 20);
  EXPECT_NEAR(large.glyphs['A'].height, 2 * small.glyphs['A'].height, 2);
  // Proportional: the advances come from the glyphs, W wider than I.
  EXPECT_GT(small.glyphs['W'].advance, small.glyphs['I'].advance);
}

TEST(FontRender, CoverageIsFullInsideAndZeroInTheGaps) {
  records::FontData font = FontSpec("Arial", 24, true, false, 'V', 'X');
  ASSERT_TRUE(RenderFont(font));
  const records::Glyph& w = font.glyphs['W'];
  ASSERT_GT(w.width, 1);
  int full = 0;
  uint8_t firstColumn = 0, lastColumn = 0;
  for (int32_t y = w.y; y < w.y + w.height; ++y) {
    for (int32_t x = w.x; x < w.x + w.width; ++x) full += At(font, x, y) == 255;
    firstColumn = std::max(firstColumn, At(font, w.x, y));
    lastColumn = std::max(lastColumn, At(font, w.x + w.width - 2, y));
    // The column after the black box and the one between cells stay empty.
    EXPECT_EQ(At(font, w.x + w.width - 1, y), 0) << "row " << y;
    EXPECT_EQ(At(font, w.x + w.width, y), 0) << "row " << y;
  }
  EXPECT_GT(full, 20);
  // The black box starts right at the cell's left edge and fills it.
  EXPECT_GT(firstColumn, 0);
  EXPECT_GT(lastColumn, 0);
  // Nothing of the glyphs lands in the rows below the cells.
  for (int32_t x = 0; x < font.atlasWidth; ++x) EXPECT_EQ(At(font, x, font.atlasHeight - 1), 0);
}

TEST(FontRender, AnAbsurdSizeFailsAndLeavesTheFontAlone) {
  records::FontData font = FontSpec("Arial", 100000, false, false, 32, 127);
  font.atlasWidth = 7;
  EXPECT_FALSE(RenderFont(font));
  EXPECT_EQ(font.atlasWidth, 7);
  EXPECT_TRUE(font.atlas.empty());
  // A range beyond the codes is taken within 0..255.
  records::FontData wide = FontSpec("Arial", 8, false, false, -20, 400);
  ASSERT_TRUE(RenderFont(wide));
  EXPECT_GT(wide.glyphs[0].width, 0);
  EXPECT_GT(wide.glyphs[255].width, 0);
}

class FontTable : public ::testing::Test {
protected:
  void SetUp() override {
    g_Fonts.Clear();
    g_Sprites.Clear();
  }
  void TearDown() override {
    g_Fonts.Clear();
    g_Sprites.Clear();
  }

  // An 8 x 10 sprite of `frames` frames: frame 0 opaque in columns 2..5,
  // frame 1 fully transparent, frame 2 fully opaque, the rest like frame 0.
  static int32_t AddSprite(int frames) {
    auto sprite = std::make_unique<CSprite>();
    sprite->width = 8;
    sprite->height = 10;
    for (int f = 0; f < frames; ++f) {
      CBitmap32 image(8, 10);
      for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 8; ++x)
          if (f == 2 || (f != 1 && x >= 2 && x <= 5 && y >= 3)) image.At(x, y) = MakePixel(255, 10, 20, 30);
      sprite->frames.push_back(std::move(image));
    }
    return g_Sprites.Append(std::move(sprite), "spr_letters");
  }
};

TEST_F(FontTable, AdvanceFallsBackToTheSpaceOrTheFirstCharacter) {
  int32_t letters = AddRenderedFont("Arial", 12, false, false, 65, 90);
  ASSERT_EQ(letters, 0);
  EXPECT_EQ(g_Fonts.Name(letters), "__newfont0");
  const CFont& f = *g_Fonts.Get(letters);
  EXPECT_FALSE(f.IsSpriteFont());
  EXPECT_EQ(f.texture, -1);  // no graphics device in the tests
  const int32_t a = f.glyphs['A'].advance;
  EXPECT_EQ(f.Advance('M'), f.glyphs['M'].advance);
  for (int32_t c : {32, 48, 97, 200, -1, 300}) EXPECT_EQ(f.Advance(c), a) << c;
  EXPECT_EQ(f.StringWidth("A!Z"), 2 * a + f.glyphs['Z'].advance);
  EXPECT_EQ(f.LineHeight(), f.glyphs['A'].height);

  int32_t text = AddRenderedFont("Arial", 12, false, false, 32, 127);
  const CFont& t = *g_Fonts.Get(text);
  EXPECT_EQ(t.Advance(200), t.glyphs[' '].advance);
  EXPECT_EQ(t.StringWidth(""), 0);

  // The range is clamped to the codes before rendering.
  int32_t all = AddRenderedFont("Arial", 12, false, false, -5, 999);
  EXPECT_EQ(g_Fonts.Get(all)->first, 0);
  EXPECT_EQ(g_Fonts.Get(all)->last, 255);
  // Stored fonts may hold any range: lookups stay inside the table.
  CFont odd;
  odd.first = 300;
  odd.last = 400;
  EXPECT_EQ(odd.Advance(350), 0);
  EXPECT_EQ(odd.LineHeight(), 0);
}

TEST_F(FontTable, SpriteFontsTakeTheirCellsFromTheFrames) {
  int32_t sprite = AddSprite(3);
  int32_t proportional = AddSpriteFont(sprite, 65, true, 1);
  ASSERT_GE(proportional, 0);
  EXPECT_EQ(g_Fonts.Name(proportional), "__newfont0");
  const CFont& p = *g_Fonts.Get(proportional);
  EXPECT_TRUE(p.IsSpriteFont());
  EXPECT_EQ(p.sprite, sprite);
  EXPECT_FALSE(p.HasAtlasTexture());
  EXPECT_EQ(p.first, 65);
  EXPECT_EQ(p.last, 67);
  EXPECT_EQ(p.atlasWidth, 0);
  EXPECT_EQ(p.texture, -1);
  // Columns 2..5 opaque: advance 5 - 2 + 1, drawn 2 pixels to the left.
  EXPECT_EQ(p.glyphs['A'].advance, 4);
  EXPECT_EQ(p.glyphs['A'].offset, -2);
  EXPECT_EQ(p.glyphs['A'].height, 10);
  EXPECT_EQ(p.LineHeight(), 10);
  // A blank frame keeps the sprite's width.
  EXPECT_EQ(p.glyphs['B'].advance, 9);
  EXPECT_EQ(p.glyphs['B'].offset, 0);
  EXPECT_EQ(p.glyphs['C'].advance, 7 + 1);
  EXPECT_EQ(p.Advance('z'), 4);

  const CFont& m = *g_Fonts.Get(AddSpriteFont(sprite, 65, false, 2));
  for (int32_t c : {65, 66, 67}) {
    EXPECT_EQ(m.glyphs[static_cast<size_t>(c)].advance, 10);
    EXPECT_EQ(m.glyphs[static_cast<size_t>(c)].offset, 0);
  }
  EXPECT_EQ(g_Fonts.Get(AddSpriteFont(sprite, 254, false, 0))->last, 255);
  EXPECT_EQ(g_Fonts.Get(AddSpriteFont(sprite, -9, false, 0))->first, 0);

  const int32_t count = g_Fonts.Count();
  EXPECT_EQ(AddSpriteFont(sprite + 1, 65, true, 0), -1);
  EXPECT_EQ(AddSpriteFont(-1, 65, true, 0), -1);
  EXPECT_EQ(g_Fonts.Count(), count);

  // A sprite without frames covers nothing.
  int32_t none = AddSpriteFont(AddSprite(0), 40, true, 0);
  EXPECT_EQ(g_Fonts.Get(none)->last, 39);
  EXPECT_EQ(g_Fonts.Get(none)->Advance('A'), 0);
}

TEST_F(FontTable, ReplaceKeepsTheSlotAndItsName) {
  int32_t sprite = AddSprite(3);
  int32_t font = AddRenderedFont("Arial", 12, false, false, 32, 127);
  g_Fonts.Rename(font, "fnt_title");
  ASSERT_TRUE(ReplaceWithSpriteFont(font, sprite, 65, true, 0));
  EXPECT_EQ(g_Fonts.Name(font), "fnt_title");
  EXPECT_TRUE(g_Fonts.Get(font)->IsSpriteFont());

  EXPECT_FALSE(ReplaceWithSpriteFont(font, sprite + 5, 65, true, 0));
  EXPECT_TRUE(g_Fonts.Get(font)->IsSpriteFont());
  EXPECT_FALSE(ReplaceWithRenderedFont(font + 1, "Arial", 10, false, false, 32, 127));
  EXPECT_FALSE(ReplaceWithRenderedFont(-1, "Arial", 10, false, false, 32, 127));

  ASSERT_TRUE(ReplaceWithRenderedFont(font, "Courier New", 10, true, false, 48, 57));
  const CFont& f = *g_Fonts.Get(font);
  EXPECT_EQ(g_Fonts.Name(font), "fnt_title");
  EXPECT_EQ(f.fontName, "Courier New");
  EXPECT_TRUE(f.bold);
  EXPECT_EQ(f.sprite, -1);
  EXPECT_GT(f.Advance('5'), 0);

  EXPECT_TRUE(DeleteFont(font));
  EXPECT_FALSE(DeleteFont(font));
  EXPECT_FALSE(g_Fonts.Exists(font));
}

namespace {

CStream FontSection(int32_t sectionVersion, const records::FontData& font) {
  CStream s;
  WriteInt(s, sectionVersion);
  WriteInt(s, 1);
  WriteBool(s, true);
  WriteString(s, "fnt_main");
  records::WriteFont(s, font);
  s.Seek(0);
  return s;
}

}  // namespace

TEST_F(FontTable, SectionReadsRenderedFonts) {
  records::FontData stored = FontSpec("Arial", 12, false, true, 32, 127);
  ASSERT_TRUE(RenderFont(stored));
  CStream s = FontSection(format::kFontSectionVersion, stored);
  ASSERT_TRUE(ReadFontSection(s));
  ASSERT_EQ(g_Fonts.Find("fnt_main"), 0);
  const CFont& f = *g_Fonts.Get(0);
  EXPECT_TRUE(f.italic);
  EXPECT_EQ(f.atlas, stored.atlas);
  EXPECT_EQ(f.glyphs['Q'].advance, stored.glyphs['Q'].advance);
  EXPECT_EQ(f.sprite, -1);
  EXPECT_TRUE(f.HasAtlasTexture());
  CreateFontTextures();
  EXPECT_EQ(f.texture, -1);

  CStream wrong = FontSection(541, stored);
  EXPECT_FALSE(ReadFontSection(wrong));

  // An atlas block holding less than width x height bytes is corrupt data.
  records::FontData cut = stored;
  cut.atlas.resize(cut.atlas.size() / 2);
  CStream truncated = FontSection(format::kFontSectionVersion, cut);
  EXPECT_THROW(ReadFontSection(truncated), EStreamError);
  // So is a section that ends inside a record.
  std::vector<uint8_t> bytes = FontSection(format::kFontSectionVersion, stored).TakeBytes();
  bytes.resize(bytes.size() / 2);
  CStream shortened(std::move(bytes));
  EXPECT_THROW(ReadFontSection(shortened), EStreamError);
}
