// The background functions of the language: getters of existing and missing
// backgrounds, backgrounds from files, colours and gradients, the table's
// add, replace, duplicate, assign and delete with their results and
// messages, and files and sizes that are refused. (Backgrounds from the
// screen and from surfaces are tested with sprites, on the device.)
#include <gtest/gtest.h>

#include "resource_lang_util.h"

using namespace lang_test;
using namespace resource_test;

namespace {

// An 8 x 6 picture on green with a red block at x 2..5, y 1..3, as
// background 0 (transparent, preloaded); slot 1 is empty, its background
// deleted.
class BackgroundFunctions : public ResourceFunctionTest {
protected:
  // sky.png is written once per test, and Fresh then builds the tables from it.
  void SetUp() override {
    ResourceFunctionTest::SetUp();
    // Pixel colours are 0xRRGGBB: red inside x 2..5 and y 1..3, green everywhere else.
    WriteRgbPng("sky.png", 8, 6, [](uint32_t x, uint32_t y) {
      return x >= 2 && x <= 5 && y >= 1 && y <= 3 ? 0xFF0000u : 0x00FF00u;
    });
    Fresh();
  }
  void Fresh() {
    // The tables are emptied first, so the first background added lands at 0.
    ClearTables();
    // Arguments 1, 0, 1 make background 0 transparent, not smoothed and preloaded, as the getter
    // test reads back.
    ASSERT_EQ(Value("return background_add('sky.png', 1, 0, 1);").real, 0);
    // A second copy takes slot 1 and is deleted at once, leaving an empty slot inside a table of
    // two; new backgrounds therefore go to 2.
    ASSERT_EQ(Value("background_add('sky.png', 1, 0, 1); return background_delete(1);").real, 1);
  }
  // transparent, smooth and preload of background i, as "101".
  std::string Flags(const std::string& index) {
    // Each flag prints as 0 or 1, so a transparent, unsmoothed, preloaded background gives "101".
    return Value("return string(background_get_transparent(" + index + ")) + string(background_get_smooth(" + index +
                 ")) + string(background_get_preload(" + index + "));")
        .str.Str();
  }
};

TEST_F(BackgroundFunctions, GettersOfABackgroundAndOfMissingOnes) {
  const struct {
    const char* function;
    double value;  // of background 0
  } getters[] = {
      {"background_get_width", 8},       {"background_get_height", 6}, {"background_get_transparent", 1},
      {"background_get_smooth", 0},      {"background_get_preload", 1},
  };
  for (const auto& g : getters) {
    EXPECT_VALUE("return " + std::string(g.function) + "(0);", Real(g.value));
    // Each getter gives -1 for the empty slot 1, for a negative id, for the id 2 past the end, and
    // for an id far beyond the table.
    for (const char* missing : {"1", "-1", "2", "1000000000000"})
      EXPECT_VALUE("return " + std::string(g.function) + "(" + missing + ");", Real(-1));
  }
  for (const char* function : {"background_get_name", "background_name"}) {
    EXPECT_VALUE("return " + std::string(function) + "(0);", Str("__newbackground0"));
    EXPECT_VALUE("return " + std::string(function) + "(1);", Str("<undefined>"));
    EXPECT_VALUE("return " + std::string(function) + "(-3);", Str("<undefined>"));
  }
  EXPECT_VALUE("return background_exists(0);", Real(1));
  EXPECT_VALUE("return background_exists(1);", Real(0));
  EXPECT_VALUE("return background_exists(2);", Real(0));
  // Missing backgrounds must give their -1 and undefined names quietly, with no error raised.
  EXPECT_FALSE(g_Error.errorOccurred) << Visible(g_Error.errorLast.Str());
}

TEST_F(BackgroundFunctions, TableOperationsGiveTheirResultsAndMessages) {
  // Fresh runs before each case, so every new background lands at 2 and every case sees the same
  // two-slot table. The name written '.\\SKY.PNG' reaches the language with a single backslash and
  // still opens sky.png. Replacing with a missing file returns 0 and leaves background 0 as it
  // was, still transparent.
  const Case cases[] = {
      {"return background_add('sky.png', 0, 0, 0);", Real(2), ""},
      {"return background_add('missing.png', 0, 0, 0);", Real(-1), ""},
      {"return background_add('.\\SKY.PNG', 0, 0, 0);", Real(2), ""},  // a Windows name
      {"return background_duplicate(0);", Real(2), ""},
      {"return background_get_name(background_duplicate(0));", Str("__newbackground2"), ""},
      {"return background_get_width(background_duplicate(0));", Real(8), ""},
      {"return background_duplicate(1);", Real(0), "Trying to duplicate non-existing background."},
      {"return background_delete(0);", Real(1), ""},
      {"background_delete(0); return background_exists(0);", Real(0), ""},
      {"return background_delete(1);", Real(0), "Trying to delete non-existing background."},
      {"return background_delete(2);", Real(0), "Trying to delete non-existing background."},
      {"return background_replace(0, 'sky.png', 0, 0, 0);", Real(1), ""},
      {"background_replace(0, 'sky.png', 0, 0, 0); return background_get_transparent(0);", Real(0), ""},
      {"background_replace(0, 'sky.png', 0, 0, 0); return background_get_name(0);", Str("__newbackground0"), ""},
      // An empty slot inside the table is filled, without a name.
      {"return background_replace(1, 'sky.png', 0, 0, 0);", Real(1), ""},
      {"background_replace(1, 'sky.png', 0, 0, 0); return background_get_name(1);", Str(""), ""},
      {"return background_replace(2, 'sky.png', 0, 0, 0);", Real(0), "Trying to replace non-existing background."},
      {"return background_replace(0, 'missing.png', 0, 0, 0);", Real(0), ""},
      {"background_replace(0, 'missing.png', 0, 0, 0); return background_get_transparent(0);", Real(1), ""},
      {"return background_assign(1, 0);", Real(0), ""},
      {"background_assign(1, 0); return background_get_height(1);", Real(6), ""},
      {"return background_assign(0, 1);", Real(0), "Error assigning a background."},
      {"return background_assign(-1, 0);", Real(0), "Error assigning a background."},
      {"background_set_alpha_from_background(0, 1); return background_exists(1);", Real(0), ""},
      {"return background_create_from_surface(3, 0, 0, 4, 4, 0, 0, 0);", Real(-1),
       "Trying to use non-existing surface."},
      // Without a device there is no screen to take.
      {"return background_create_from_screen(0, 0, 4, 4, 0, 0, 0);", Real(-1), ""},
  };
  for (const Case& c : cases) {
    Fresh();
    Check(c);
  }
}

// Each case leaves in i the id whose flags Flags reads.
TEST_F(BackgroundFunctions, FlagsOfFilesAndColours) {
  const struct {
    const char* program;  // leaves the new or replaced background in i
    const char* flags;    // transparent, smooth, preload
  } cases[] = {
      // Preload counts only above 0.5; the others from 0.5 on.
      {"i = background_add('sky.png', 0.5, 0.5, 0.5);", "110"},
      {"i = background_add('sky.png', 0.49, 0.49, 0.51);", "001"},
      {"i = 0; background_replace(0, 'sky.png', 0.5, 0.5, 0.5);", "110"},
      {"i = 0; background_replace(0, 'sky.png', 0, 0.5, 0.51);", "011"},
      // Made images are never transparent or smoothed.
      {"i = background_create_color(4, 3, c_red, 0.5);", "000"},
      {"i = background_create_color(4, 3, c_red, 0.51);", "001"},
      {"i = background_create_gradient(4, 3, c_red, c_blue, 1, 0.5);", "000"},
      {"i = background_create_gradient(4, 3, c_red, c_blue, 1, 1);", "001"},
  };
  // Fresh makes every case start from the same table, so i = 0 refers to the preloaded,
  // transparent sky background.
  for (const auto& c : cases) {
    Fresh();
    Value(c.program);
    EXPECT_EQ(Flags("i"), c.flags) << c.program;
  }
}

// Pixels read back as 0xAARRGGBB: c_red is 0xFFFF0000. The size -5 x 0 becomes 1 x 1. The vertical
// gradient at y = 1 of 4 gives 255 / 4 = 63.75, rounded to 64 (0x40), and the width 2.5 becomes 2.
TEST_F(BackgroundFunctions, ColoursAndGradients) {
  const struct {
    const char* program;
    int32_t width, height;
    int32_t x, y;    // a pixel
    uint32_t pixel;  // its value
  } cases[] = {
      {"return background_create_color(4, 3, c_red, 0);", 4, 3, 3, 2, 0xFFFF0000u},
      {"return background_create_color(-5, 0, make_color_rgb(1, 2, 3), 0);", 1, 1, 0, 0, 0xFF010203u},
      // Left to right: halfway is 127.5, rounded to even.
      {"return background_create_gradient(4, 2, c_black, c_white, 0, 0);", 4, 2, 2, 1, 0xFF808080u},
      {"return background_create_gradient(4, 2, c_black, c_white, 0, 0);", 4, 2, 0, 1, 0xFF000000u},
      {"return background_create_gradient(2, 4, c_black, c_white, 1, 0);", 2, 4, 1, 1, 0xFF404040u},
      {"return background_create_gradient(2.5, 4, c_red, c_blue, 1, 0);", 2, 4, 0, 0, 0xFFFF0000u},
  };
  for (const auto& c : cases) {
    Fresh();
    const Shown shown = Call(c.program);
    EXPECT_EQ(shown.message, "") << c.program;
    // Every program must create background 2; otherwise reading Get(2) below would have nothing to
    // read.
    ASSERT_EQ(shown.value.real, 2) << c.program;
    const CBackground& b = *g_Backgrounds.Get(2);
    EXPECT_EQ(g_Backgrounds.Name(2), "__newbackground2");
    ASSERT_EQ(b.width, c.width) << c.program;
    ASSERT_EQ(b.height, c.height) << c.program;
    EXPECT_EQ(b.image->At(c.x, c.y), c.pixel) << c.program;
  }
}

// The green at (0,0) reads with alpha 0, while the red at (3,2) takes 0x60 from the grey picture
// as its alpha and keeps its colour.
TEST_F(BackgroundFunctions, AlphaFromABackgroundIsItsBrightness) {
  WriteRgbPng("grey.png", 8, 6, [](uint32_t, uint32_t) { return 0x606060u; });
  EXPECT_EQ(Call("background_set_alpha_from_background(0, background_add('grey.png', 0, 0, 0));").message, "");
  const CBitmap32& image = *g_Backgrounds.Get(0)->image;
  EXPECT_EQ(image.At(0, 0) >> 24, 0u);
  EXPECT_EQ(image.At(3, 2), 0x60FF0000u);
}

TEST_F(BackgroundFunctions, BadFilesAndAbsurdSizes) {
  test_util::WriteTextFile("junk.bmp", "BM but nothing of a bitmap");
  // The file only claims 70000 x 3 pixels in its header, which is enough to reach the size
  // refusal.
  WriteClaimingPng("huge.png", 70000, 3);
  const std::string huge = "Picture file huge.png claims 70000 x 3 pixels, too large" + LimitText();
  const Case cases[] = {
      {"return background_add('missing.png', 1, 0, 0);", Real(-1), ""},
      {"return background_add('junk.bmp', 1, 0, 0);", Real(-1), ""},
      {"return background_add('huge.png', 1, 0, 0);", Real(-1), huge},
      {"return background_replace(0, 'junk.bmp', 1, 0, 0);", Real(0), ""},
      {"return background_replace(0, 'huge.png', 1, 0, 0);", Real(0), huge},
      {"return background_create_color(100000, 100000, c_red, 0);", Real(-1),
       "Image of 100000 x 100000 pixels is too large" + LimitText()},
      {"return background_create_gradient(20000, -1, c_red, c_blue, 0, 0);", Real(-1),
       "Image of 20000 x -1 pixels is too large" + LimitText()},
      // Screen areas are cut to the screen; without one nothing is taken.
      {"return background_create_from_screen(0, 0, 100000, 10, 0, 0, 0);", Real(-1), ""},
  };
  // Whatever the case, background 0 must stay 8 wide and the table must still hold two slots, so a
  // refused file neither adds an entry nor changes the one it was meant to replace.
  for (const Case& c : cases) {
    Fresh();
    Check(c);
    EXPECT_EQ(g_Backgrounds.Count(), 2) << c.program;
    EXPECT_EQ(g_Backgrounds.Get(0)->width, 8) << c.program;
  }
}

}  // namespace
