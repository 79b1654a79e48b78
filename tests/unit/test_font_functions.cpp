// The font functions of the language: getters of existing and missing
// fonts, fonts rendered from a family name or made from a sprite, and the
// table's replace and delete with their results and messages.
#include <gtest/gtest.h>

#include "resource_lang_util.h"

using namespace lang_test;
using namespace resource_test;

namespace {

// Font 0 is Arial 12 bold, characters 32 to 127; slot 1 is empty, its font
// deleted. Sprite 0 has two frames of 8 x 6 for sprite fonts.
class FontFunctions : public ResourceFunctionTest {
protected:
  void SetUp() override {
    ResourceFunctionTest::SetUp();
    WriteRgbPng("letters.png", 16, 6, [](uint32_t x, uint32_t) { return x == 3 || x == 12 ? 0xFF0000u : 0x00FF00u; });
    Fresh();
  }
  void Fresh() {
    ClearTables();
    ASSERT_EQ(Value("return sprite_add('letters.png', 2, 1, 1, 0, 1, 0, 0);").real, 0);
    ASSERT_EQ(Value("return font_add('Arial', 12, 1, 0, 32, 127);").real, 0);
    ASSERT_EQ(Value("font_add('Arial', 12, 1, 0, 32, 127); return font_delete(1);").real, 1);
  }
  // The getters' values of font i, as "name|size|bold|italic|first|last".
  std::string Describe(const std::string& i) {
    return Value("return font_get_fontname(" + i + ") + '|' + string(font_get_size(" + i + ")) + '|' + " +
                 "string(font_get_bold(" + i + ")) + '|' + string(font_get_italic(" + i + ")) + '|' + " +
                 "string(font_get_first(" + i + ")) + '|' + string(font_get_last(" + i + "));")
        .str.Str();
  }
};

TEST_F(FontFunctions, GettersOfAFontAndOfMissingOnes) {
  EXPECT_EQ(Describe("0"), "Arial|12|1|0|32|127");
  EXPECT_VALUE("return font_exists(0);", Real(1));
  EXPECT_VALUE("return font_get_name(0);", Str("__newfont0"));
  EXPECT_VALUE("return font_name(0);", Str("__newfont0"));
  for (const char* missing : {"1", "-1", "2", "3.5"}) {
    EXPECT_EQ(Describe(missing), "|-1|-1|-1|-1|-1") << missing;
    EXPECT_VALUE("return font_exists(" + std::string(missing) + ");", Real(0));
    EXPECT_VALUE("return font_get_name(" + std::string(missing) + ");", Str("<undefined>"));
    EXPECT_VALUE("return font_name(" + std::string(missing) + ");", Str("<undefined>"));
  }
  EXPECT_FALSE(g_Error.errorOccurred) << Visible(g_Error.errorLast.Str());
}

TEST_F(FontFunctions, NewFontsAndTheirSettings) {
  const struct {
    const char* program;  // leaves the new font's index in i
    const char* described;
  } cases[] = {
      // Flags from 0.5 on; the range is cut to the character codes.
      {"i = font_add('Courier New', 10.5, 0.5, 0.49, -5, 999);", "Courier New|10|1|0|0|255"},
      {"i = font_add('Times New Roman', 9, 0, 1, 65, 90);", "Times New Roman|9|0|1|65|90"},
      // A size no atlas could hold gives a font that draws nothing.
      {"i = font_add('Arial', 100000, 0, 0, 32, 127);", "Arial|100000|0|0|32|127"},
      // A sprite font covers one character for each frame.
      {"i = font_add_sprite(0, 65, 1, 2);", "|12|0|0|65|66"},
      {"i = font_add_sprite(0, 255, 0, 0);", "|12|0|0|255|255"},
  };
  for (const auto& c : cases) {
    Fresh();
    EXPECT_EQ(Call(c.program).message, "") << c.program;
    EXPECT_VALUE("return i;", Real(2));
    EXPECT_VALUE("return font_get_name(i);", Str("__newfont2"));
    EXPECT_EQ(Describe("i"), c.described) << c.program;
  }
  // A proportional character advances by its opaque box's right minus
  // left (one column here: 0) plus the separation; otherwise by the
  // sprite's width plus the separation.
  Fresh();
  Value("font_add_sprite(0, 65, 1, 2); font_add_sprite(0, 65, 0.4, 2);");
  EXPECT_EQ(g_Fonts.Get(2)->Advance('A'), 0 + 2);
  EXPECT_EQ(g_Fonts.Get(3)->Advance('A'), 8 + 2);
}

TEST_F(FontFunctions, TableOperationsGiveTheirResultsAndMessages) {
  const Case cases[] = {
      {"return font_add_sprite(1, 65, 1, 0);", Real(-1), "Trying to create font from non-existing sprite."},
      {"return font_replace(0, 'Courier New', 10, 0, 1, 48, 57);", Real(1), ""},
      {"font_replace(0, 'Courier New', 10, 0, 1, 48, 57); return font_get_fontname(0) + font_get_name(0);",
       Str("Courier New__newfont0"), ""},
      // An empty slot inside the table is filled, without a name.
      {"return font_replace(1, 'Courier New', 10, 0, 1, 48, 57);", Real(1), ""},
      {"font_replace(1, 'Courier New', 10, 0, 1, 48, 57); return string(font_exists(1)) + font_get_name(1);",
       Str("1"), ""},
      {"return font_replace(2, 'Courier New', 10, 0, 1, 48, 57);", Real(0), "Trying to replace non-existing font."},
      {"return font_replace(-1, 'Courier New', 10, 0, 1, 48, 57);", Real(0), "Trying to replace non-existing font."},
      {"return font_replace_sprite(0, 0, 97, 1, 1);", Real(1), ""},
      {"font_replace_sprite(0, 0, 97, 1, 1); return font_get_fontname(0) + string(font_get_first(0));", Str("97"),
       ""},
      {"return font_replace_sprite(2, 0, 97, 1, 1);", Real(0), "Trying to replace non-existing font."},
      {"return font_replace_sprite(2, 5, 97, 1, 1);", Real(0), "Trying to replace non-existing font."},
      {"return font_replace_sprite(0, 5, 97, 1, 1);", Real(0), "Trying to replace font from non-existing sprite."},
      {"font_replace_sprite(0, 5, 97, 1, 1); return font_get_fontname(0);", Str("Arial"),
       "Trying to replace font from non-existing sprite."},
      {"return font_delete(0);", Real(1), ""},
      {"font_delete(0); return font_get_size(0);", Real(-1), ""},
      {"return font_delete(1);", Real(0), "Trying to delete non-existing font."},
      {"return font_delete(9);", Real(0), "Trying to delete non-existing font."},
      // A sprite font outlives its sprite.
      {"i = font_add_sprite(0, 65, 1, 0); sprite_delete(0); return font_get_last(i);", Real(66), ""},
  };
  for (const Case& c : cases) {
    Fresh();
    Check(c);
  }
}

}  // namespace
