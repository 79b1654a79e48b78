// The sprite functions of the language: getters and setters of existing and
// missing sprites, the table's add, replace, duplicate, assign, merge and
// delete with their results and messages, every picture format, files and
// sizes that are refused, and (the Gfx tests, on the real device) sprites
// and backgrounds taken from the screen and from surfaces.
#include <gtest/gtest.h>

#include "gfx_util.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "resource_lang_util.h"
#include "resources/Graphics_BMP.h"
#include "resources/Graphics_Image.h"
#include "run/Instance_Class.h"

using namespace lang_test;
using namespace resource_test;

namespace {

constexpr uint32_t kGreen = 0x00FF00, kRed = 0xFF0000, kBlue = 0x0000FF;

// A strip of two 8 x 6 frames on green: frame 0 has a red block at x 2..5,
// y 1..3; frame 1 one blue pixel at (1, 4).
void WriteStrip(const std::string& path) {
  WriteRgbPng(path, 16, 6, [](uint32_t x, uint32_t y) {
    if (x >= 2 && x <= 5 && y >= 1 && y <= 3) return kRed;
    if (x == 9 && y == 4) return kBlue;
    return kGreen;
  });
}

// The strip as sprite 0 (transparent, precise, preloaded, origin (3, 2)) and
// an empty slot 1 where a sprite was deleted.
class SpriteFunctions : public ResourceFunctionTest {
protected:
  void SetUp() override {
    ResourceFunctionTest::SetUp();
    WriteStrip("strip.png");
    Fresh();
  }
  void Fresh() {
    ClearTables();
    ASSERT_EQ(Value("return sprite_add('strip.png', 2, 1, 1, 0, 1, 3, 2);").real, 0);
    ASSERT_EQ(Value("sprite_add('strip.png', 2, 1, 1, 0, 1, 3, 2); return sprite_delete(1);").real, 1);
  }
  // The values of the expressions, as texts joined by commas.
  std::string Joined(const std::vector<std::string>& expressions) {
    std::string program = "return ''";
    for (size_t i = 0; i < expressions.size(); ++i)
      program += (i ? " + ',' + string(" : " + string(") + expressions[i] + ")";
    return Value(program + ";").str.Str();
  }
  // The bounding box of sprite 0: "left,top,right,bottom".
  std::string Box() {
    return Joined({"sprite_get_bbox_left(0)", "sprite_get_bbox_top(0)", "sprite_get_bbox_right(0)",
                   "sprite_get_bbox_bottom(0)"});
  }
};

TEST_F(SpriteFunctions, GettersOfASpriteAndOfMissingOnes) {
  struct Getter {
    const char* function;
    double value;  // of sprite 0
  };
  const Getter getters[] = {
      {"sprite_get_number", 2},      {"sprite_get_width", 8},       {"sprite_get_height", 6},
      {"sprite_get_transparent", 1}, {"sprite_get_smooth", 0},      {"sprite_get_preload", 1},
      {"sprite_get_precise", 1},     {"sprite_get_xoffset", 3},     {"sprite_get_yoffset", 2},
      {"sprite_get_bbox_mode", 0},   {"sprite_get_bbox_left", 1},   {"sprite_get_bbox_right", 5},
      {"sprite_get_bbox_top", 1},    {"sprite_get_bbox_bottom", 4},
  };
  // 0.5 rounds to sprite 0; 1 is the deleted slot; 2.5 rounds to 2, past
  // the end.
  for (const char* index : {"0", "0.5"}) {
    for (const Getter& g : getters)
      EXPECT_VALUE("return " + std::string(g.function) + "(" + index + ");", Real(g.value));
    EXPECT_VALUE("return sprite_exists(" + std::string(index) + ");", Real(1));
    EXPECT_VALUE("return sprite_get_name(" + std::string(index) + ");", Str("__newsprite0"));
    EXPECT_VALUE("return sprite_name(" + std::string(index) + ");", Str("__newsprite0"));
  }
  for (const char* index : {"1", "-1", "2.5", "10000000000"}) {
    for (const Getter& g : getters)
      EXPECT_VALUE("return " + std::string(g.function) + "(" + index + ");", Real(-1));
    EXPECT_VALUE("return sprite_exists(" + std::string(index) + ");", Real(0));
    EXPECT_VALUE("return sprite_get_name(" + std::string(index) + ");", Str("<undefined>"));
    EXPECT_VALUE("return sprite_name(" + std::string(index) + ");", Str("<undefined>"));
  }
  EXPECT_FALSE(g_Error.errorOccurred) << Visible(g_Error.errorLast.Str());
}

TEST_F(SpriteFunctions, SettersChangeExistingSpritesOnly) {
  struct Setting {
    const char* program;
    const char* box;  // left,top,right,bottom afterwards
    std::vector<std::string> others;
    const char* values;  // of the others
  };
  const Setting cases[] = {
      {"sprite_set_offset(0, 4.5, -1.5);", "1,1,5,4", {"sprite_get_xoffset(0)", "sprite_get_yoffset(0)"}, "4,-2"},
      // The box can only be set in manual mode.
      {"sprite_set_bbox(0, 0, 0, 7, 5);", "1,1,5,4", {"sprite_get_bbox_mode(0)"}, "0"},
      {"sprite_set_bbox_mode(0, 2); sprite_set_bbox(0, 2, 3, 6, 5.5);", "2,3,6,6", {"sprite_get_bbox_mode(0)"}, "2"},
      {"sprite_set_bbox_mode(0, 1);", "0,0,7,5", {"sprite_get_bbox_mode(0)"}, "1"},
      {"sprite_set_bbox_mode(0, 1); sprite_set_bbox_mode(0, 0);", "1,1,5,4", {"sprite_get_bbox_mode(0)"}, "0"},
      {"sprite_set_bbox_mode(0, 3);", "1,1,5,4", {"sprite_get_bbox_mode(0)"}, "0"},
      // Manual mode keeps the box the sprite had.
      {"sprite_set_bbox_mode(0, 1.5);", "1,1,5,4", {"sprite_get_bbox_mode(0)"}, "2"},
      {"sprite_set_precise(0, 0.4);", "1,1,5,4", {"sprite_get_precise(0)"}, "0"},
      {"sprite_set_precise(0, 0); sprite_set_precise(0, 0.5);", "1,1,5,4", {"sprite_get_precise(0)"}, "1"},
      // Nothing happens, and nothing is said, for a missing sprite.
      {"sprite_set_offset(1, 1, 1); sprite_set_bbox_mode(1, 1); sprite_set_bbox(-1, 0, 0, 1, 1); "
       "sprite_set_precise(7, 0); sprite_set_alpha_from_sprite(1, 0); sprite_set_alpha_from_sprite(0, 1);",
       "1,1,5,4", {"sprite_exists(1)", "sprite_get_precise(0)", "sprite_get_xoffset(0)"}, "0,1,3"},
  };
  for (const Setting& c : cases) {
    Fresh();
    const Shown shown = Call(c.program);
    EXPECT_EQ(shown.message, "") << c.program;
    EXPECT_EQ(Box(), c.box) << c.program;
    EXPECT_EQ(Joined(c.others), c.values) << c.program;
  }
  // The masks follow the precise flag.
  EXPECT_TRUE(g_Sprites.Get(0)->masksBuilt);
  Value("sprite_set_precise(0, 0);");
  EXPECT_FALSE(g_Sprites.Get(0)->masksBuilt);
}

TEST_F(SpriteFunctions, AlphaFromASpriteIsItsBrightness) {
  WriteRgbPng("grey.png", 8, 6, [](uint32_t, uint32_t) { return 0x606060u; });
  EXPECT_EQ(Call("sprite_set_alpha_from_sprite(0, sprite_add('grey.png', 1, 0, 0, 0, 0, 0, 0));").message, "");
  for (const CBitmap32& frame : g_Sprites.Get(0)->frames) {
    EXPECT_EQ(frame.At(0, 0) >> 24, 0u);  // transparent stays transparent
  }
  EXPECT_EQ(g_Sprites.Get(0)->frames[0].At(3, 2), 0x60FF0000u);
  EXPECT_EQ(g_Sprites.Get(0)->frames[1].At(1, 4), 0x600000FFu);
}

TEST_F(SpriteFunctions, TableOperationsGiveTheirResultsAndMessages) {
  const std::string add = "'strip.png', 2, 1, 1, 0, 1, 0, 0";
  const Case cases[] = {
      {"return sprite_add(" + add + ");", Real(2), ""},
      {"return sprite_add('missing.png', 1, 1, 1, 0, 1, 0, 0);", Real(-1), ""},
      {"return sprite_add('.\\STRIP.PNG', 2, 1, 1, 0, 1, 0, 0);", Real(2), ""},  // a Windows name
      {"return sprite_duplicate(0);", Real(2), ""},
      {"return sprite_get_name(sprite_duplicate(0));", Str("__newsprite2"), ""},
      {"return sprite_get_number(sprite_duplicate(0));", Real(2), ""},
      {"return sprite_duplicate(1);", Real(0), "Trying to duplicate non-existing sprite."},
      {"return sprite_delete(0);", Real(1), ""},
      {"sprite_delete(0); return sprite_get_width(0);", Real(-1), ""},
      {"return sprite_delete(1);", Real(0), "Trying to delete non-existing sprite."},
      {"return sprite_delete(7);", Real(0), "Trying to delete non-existing sprite."},
      {"return sprite_replace(0, 'strip.png', 4, 0, 0, 0, 0, 1, 1);", Real(1), ""},
      {"sprite_replace(0, 'strip.png', 4, 0, 0, 0, 0, 1, 1); return sprite_get_width(0);", Real(4), ""},
      {"sprite_replace(0, 'strip.png', 4, 0, 0, 0, 0, 1, 1); return sprite_get_name(0);", Str("__newsprite0"), ""},
      // An empty slot inside the table is filled, without a name.
      {"return sprite_replace(1, " + add + ");", Real(1), ""},
      {"sprite_replace(1, " + add + "); return sprite_exists(1);", Real(1), ""},
      {"sprite_replace(1, " + add + "); return sprite_get_name(1);", Str(""), ""},
      {"return sprite_replace(2, " + add + ");", Real(0), "Trying to replace non-existing sprite."},
      {"return sprite_replace(-1, " + add + ");", Real(0), "Trying to replace non-existing sprite."},
      {"return sprite_replace(0, 'missing.png', 1, 1, 1, 0, 1, 0, 0);", Real(0), ""},
      {"sprite_replace(0, 'missing.png', 1, 1, 1, 0, 1, 0, 0); return sprite_get_number(0);", Real(2), ""},
      {"sprite_replace(1, 'missing.png', 1, 1, 1, 0, 1, 0, 0); return sprite_exists(1);", Real(0), ""},
      // Assign copies into a slot of the table, which keeps its name.
      {"return sprite_assign(1, 0);", Real(0), ""},
      {"sprite_assign(1, 0); return sprite_get_width(1);", Real(8), ""},
      {"i = sprite_duplicate(0); sprite_set_offset(i, 7, 7); sprite_assign(i, 0); return sprite_get_name(i);",
       Str("__newsprite2"), ""},
      {"i = sprite_duplicate(0); sprite_set_offset(i, 7, 7); sprite_assign(i, 0); return sprite_get_xoffset(i);",
       Real(3), ""},
      {"return sprite_assign(0, 1);", Real(0), "Error assigning a sprite."},
      {"return sprite_assign(2, 0);", Real(0), "Error assigning a sprite."},
      // Merge appends the other's frames; a sprite merged with itself
      // doubles them.
      {"sprite_merge(0, 0); return sprite_get_number(0);", Real(4), ""},
      {"sprite_merge(0, sprite_add('strip.png', 1, 1, 1, 0, 1, 0, 0)); return sprite_get_number(0);", Real(3), ""},
      {"sprite_merge(0, sprite_add('strip.png', 1, 1, 1, 0, 1, 0, 0)); return sprite_get_width(0);", Real(8), ""},
      {"return sprite_merge(1, 0);", Real(0), "Trying to merge to non-existing sprite."},
      {"return sprite_merge(0, 1);", Real(0), "Trying to merge from non-existing sprite."},
      {"sprite_merge(0, 1); return sprite_get_number(0);", Real(2), "Trying to merge from non-existing sprite."},
      // Adding to a missing sprite.
      {"return sprite_add_from_screen(1, 0, 0, 4, 4);", Real(0), "Trying to add to non-existing sprite."},
      {"return sprite_add_from_surface(1, 0, 0, 0, 4, 4);", Real(0), "Trying to add to non-existing sprite."},
      {"return sprite_add_from_surface(0, 3, 0, 0, 4, 4);", Real(0), "Trying to use non-existing surface."},
      {"return sprite_create_from_surface(3, 0, 0, 4, 4, 0, 0, 0, 0, 0, 0);", Real(-1),
       "Trying to use non-existing surface."},
      // Without a device there is no screen to take.
      {"return sprite_create_from_screen(0, 0, 4, 4, 0, 0, 0, 0, 0, 0);", Real(-1), ""},
  };
  for (const Case& c : cases) {
    Fresh();
    Check(c);
  }
  // Failed additions leave no slot behind.
  Fresh();
  Value("sprite_add('missing.png', 1, 1, 1, 0, 1, 0, 0); sprite_create_from_screen(0, 0, 4, 4, 0, 0, 0, 0, 0, 0);");
  EXPECT_EQ(g_Sprites.Count(), 2);
}

TEST_F(SpriteFunctions, SmoothAndPreloadCountOnlyAboveOneHalf) {
  // precise, transparent, smooth, preload as read back.
  const std::vector<std::string> flags = {"sprite_get_precise(i)", "sprite_get_transparent(i)",
                                          "sprite_get_smooth(i)", "sprite_get_preload(i)"};
  const struct {
    const char* program;
    const char* flags;
  } cases[] = {
      {"i = sprite_add('strip.png', 2, 0.5, 0.5, 0.5, 0.5, 0, 0);", "1,1,0,0"},
      {"i = sprite_add('strip.png', 2, 0.49, 0.49, 0.51, 0.51, 0, 0);", "0,0,1,1"},
      {"i = 0; sprite_replace(0, 'strip.png', 2, 0.5, 0.5, 0.5, 0.5, 0, 0);", "1,1,0,0"},
      {"i = 0; sprite_replace(0, 'strip.png', 2, 0.49, 0.49, 1, 1, 0, 0);", "0,0,1,1"},
  };
  for (const auto& c : cases) {
    Fresh();
    Value(c.program);
    EXPECT_EQ(Joined(flags), c.flags) << c.program;
  }
}

TEST_F(SpriteFunctions, EveryPictureFormatAndStrips) {
  using namespace picture_files;
  WriteRgbPng("strip100.png", 100, 4, [](uint32_t x, uint32_t) { return x % 2 ? kRed : kBlue; });
  WriteFile("anim.gif", WriteGif(4, 3, {{0, 0, 4, 3, Bytes(12, 1)}, {0, 0, 2, 2, Bytes(4, 2)}, {1, 1, 3, 2, Bytes(6, 3)}}));
  WriteFile("photo.jpg", WriteJpeg(8, 6, 3, Bytes(8 * 6 * 3, 200)));
  CBitmap32 bmp(10, 3);
  std::fill_n(bmp.Pixels(), 30, MakePixel(255, 1, 2, 3));
  WriteFile("pic.bmp", EncodeBMP(bmp, false));
  const struct {
    const char* file;
    int strips;
    const char* shape;  // frames:width:height, or -1
  } cases[] = {
      {"strip100.png", 3, "3:33:4"},  // the last column is dropped
      {"strip.png", 0, "1:16:6"},     // at least one strip
      {"strip.png", -4, "1:16:6"},
      {"strip.png", 17, "-1"},        // more strips than columns
      {"anim.gif", 5, "3:4:3"},       // every frame of the GIF, whatever the count
      {"photo.jpg", 1, "1:8:6"},
      {"pic.bmp", 2, "2:5:3"},
  };
  for (const auto& c : cases) {
    Fresh();
    const std::string program = "i = sprite_add('" + std::string(c.file) + "', " + std::to_string(c.strips) +
                                ", 1, 1, 0, 1, 0, 0); if (i < 0) return '-1'; return string(sprite_get_number(i)) "
                                "+ ':' + string(sprite_get_width(i)) + ':' + string(sprite_get_height(i));";
    EXPECT_EQ(Value(program).str.Str(), c.shape) << c.file << " in " << c.strips;
  }
}

TEST_F(SpriteFunctions, MissingUndecodableAndOversizedFiles) {
  test_util::WriteTextFile("junk.png", "not a picture at all");
  const picture_files::Bytes png = picture_files::WritePng(4, 4, PNG_COLOR_TYPE_GRAY, 8, false, picture_files::Bytes(16, 9));
  picture_files::WriteFile("cut.png", picture_files::Bytes(png.begin(), png.begin() + 40));
  WriteClaimingPng("huge.png", 100000, 100000);
  const std::string huge = "Picture file huge.png claims 100000 x 100000 pixels, too large" + LimitText();
  const Case cases[] = {
      {"return sprite_add('missing.png', 1, 1, 1, 0, 1, 0, 0);", Real(-1), ""},
      {"return sprite_add('junk.png', 1, 1, 1, 0, 1, 0, 0);", Real(-1), ""},
      {"return sprite_add('cut.png', 1, 1, 1, 0, 1, 0, 0);", Real(-1), ""},
      {"return sprite_add(12, 1, 1, 1, 0, 1, 0, 0);", Real(-1), ""},
      {"return sprite_add('huge.png', 1, 1, 1, 0, 1, 0, 0);", Real(-1), huge},
      {"return sprite_replace(0, 'junk.png', 1, 1, 1, 0, 1, 0, 0);", Real(0), ""},
      {"return sprite_replace(0, 'huge.png', 1, 1, 1, 0, 1, 0, 0);", Real(0), huge},
  };
  for (const Case& c : cases) {
    Fresh();
    Check(c);
    // The table and sprite 0 stay as they were.
    EXPECT_EQ(g_Sprites.Count(), 2) << c.program;
    EXPECT_EQ(Joined({"sprite_get_number(0)", "sprite_get_width(0)"}), "2,8") << c.program;
  }
}

TEST_F(SpriteFunctions, AbsurdSizesAreRefusedWithAMessage) {
  // Without a device there is no screen to take anything from: nothing is
  // added, whatever size is asked for.
  const Case cases[] = {
      {"return sprite_create_from_screen(0, 0, 100000, 100000, 0, 0, 0, 0, 0, 0);", Real(-1), ""},
      {"return sprite_add_from_screen(0, 0, 0, 20000, -5);", Real(0), ""},
  };
  for (const Case& c : cases) Check(c);
  EXPECT_EQ(g_Sprites.Count(), 2);
  EXPECT_EQ(g_Sprites.Get(0)->FrameCount(), 2);

  // A sprite whose frames already hold as many pixels as a sprite may (16
  // frames of 2048 x 2048, kept empty here) takes no more: merged with
  // itself it says so and stays as it is.
  auto full = std::make_unique<CSprite>();
  full->width = full->height = 2048;
  full->frames.resize(16);
  const int32_t index = g_Sprites.Append(std::move(full), "spr_full");
  Check({"sprite_merge(" + std::to_string(index) + ", " + std::to_string(index) + "); return 0;", Real(0),
         "Sprite of 16 frames of 2048 x 2048 pixels cannot take 16 more (the limit is 67108864 pixels in all "
         "frames)."});
  EXPECT_EQ(g_Sprites.Get(index)->FrameCount(), 16);
}

TEST_F(SpriteFunctions, ADeletedSpriteThatAnInstanceShowsIsDrawnAsMissing) {
  self_.SetSpriteIndex(0);
  EXPECT_VALUE("return sprite_width;", Real(8));
  EXPECT_VALUE("return sprite_delete(sprite_index);", Real(1));
  const Case cases[] = {
      {"return sprite_index;", Real(0), ""},
      {"return sprite_width + sprite_height + sprite_xoffset + image_number;", Real(0), ""},
      {"return sprite_get_width(sprite_index);", Real(-1), ""},
      {"draw_sprite(sprite_index, -1, x, y); return 1;", Real(1), "Trying to draw non-existing sprite."},
      {"draw_sprite_ext(sprite_index, 0, x, y, 1, 1, 0, c_white, 1); return 1;", Real(1),
       "Trying to draw non-existing sprite."},
      {"return place_meeting(x, y, all);", Real(0), ""},
  };
  for (const Case& c : cases) Check(c);
}

// Sprites and backgrounds from the screen and from surfaces, on a device of
// 64 x 48 whose back buffer is green with a red 3 x 2 block at (10, 5) (a
// filled rectangle stops short of its far corner).
class GfxImageFunctions : public SpriteFunctions {
protected:
  void SetUp() override {
    SpriteFunctions::SetUp();
    gfx_test::OpenDevice(64, 48);
    SetViewport(0, 0, 64, 48);
    Value("draw_clear(c_lime); draw_set_color(c_red); draw_rectangle(10, 5, 13, 7, false); return 0;");
  }
  void TearDown() override {
    ClearTables();
    ReleaseDevice();
    SpriteFunctions::TearDown();
  }
  static uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }
};

TEST_F(GfxImageFunctions, SpritesAndBackgroundsFromTheScreen) {
  // The area (8, 4, 8, 6): the block at (2..4, 1..2); green, the colour of
  // the bottom-left pixel, is transparent.
  ASSERT_EQ(Value("return sprite_create_from_screen(8, 4, 8, 6, 1, 1, 0, 1, 2, 1);").real, 2);
  const CSprite& s = *g_Sprites.Get(2);
  EXPECT_EQ(g_Sprites.Name(2), "__newsprite2");
  ASSERT_EQ(s.FrameCount(), 1);
  EXPECT_EQ(s.width, 8);
  EXPECT_EQ(s.height, 6);
  EXPECT_EQ(s.frames[0].At(3, 2), 0xFFFF0000u);
  EXPECT_EQ(s.frames[0].At(0, 0), 0x0000FF00u);
  EXPECT_GE(s.Texture(0), 0);
  EXPECT_EQ(Joined({"sprite_get_bbox_left(2)", "sprite_get_bbox_top(2)", "sprite_get_bbox_right(2)",
                    "sprite_get_bbox_bottom(2)"}),
            "2,1,4,2");
  EXPECT_EQ(Joined({"sprite_get_xoffset(2)", "sprite_get_yoffset(2)", "sprite_get_precise(2)",
                    "sprite_get_transparent(2)", "sprite_get_smooth(2)", "sprite_get_preload(2)"}),
            "2,1,1,1,0,1");
  // All four flags count only above 0.5: every pixel stays opaque.
  ASSERT_EQ(Value("return sprite_create_from_screen(8, 4, 8, 6, 0.5, 0.5, 0.5, 0.5, 0, 0);").real, 3);
  EXPECT_EQ(Joined({"sprite_get_precise(3)", "sprite_get_transparent(3)", "sprite_get_smooth(3)",
                    "sprite_get_preload(3)"}),
            "0,0,0,0");
  EXPECT_EQ(g_Sprites.Get(3)->frames[0].At(0, 0), 0xFF00FF00u);
  // A frame added from the screen takes the sprite's flags and is fitted
  // to its size: (8, 4, 16, 12) at half size puts the block at (1..2, 1).
  Check({"sprite_add_from_screen(2, 8, 4, 16, 12); return sprite_get_number(2);", Real(2), ""});
  ASSERT_EQ(s.frames[1].Width(), 8);
  EXPECT_EQ(s.frames[1].At(1, 1), 0xFFFF0000u);
  EXPECT_EQ(s.frames[1].At(2, 1), 0xFFFF0000u);
  EXPECT_EQ(s.frames[1].At(3, 1) >> 24, 0u);
  // An area partly outside the screen is cut; one wholly outside gives
  // nothing and no new slot.
  Check({"return sprite_get_width(sprite_create_from_screen(60, 44, 10, 10, 0, 0, 0, 0, 0, 0));", Real(4), ""});
  Check({"return sprite_create_from_screen(64, 0, 10, 10, 0, 0, 0, 0, 0, 0);", Real(-1), ""});
  EXPECT_EQ(g_Sprites.Count(), 5);

  // Backgrounds: transparent, smooth, preload, each only above 0.5.
  ASSERT_EQ(Value("return background_create_from_screen(8, 4, 8, 6, 1, 0.5, 1);").real, 0);
  EXPECT_EQ(Joined({"background_get_width(0)", "background_get_height(0)", "background_get_transparent(0)",
                    "background_get_smooth(0)", "background_get_preload(0)"}),
            "8,6,1,0,1");
  const CBackground& b = *g_Backgrounds.Get(0);
  EXPECT_EQ(b.image->At(0, 0), 0x0000FF00u);
  EXPECT_EQ(b.image->At(3, 2), 0xFFFF0000u);
  EXPECT_GE(b.texture, 0);
  Check({"return background_create_from_screen(0, 48, 10, 10, 0, 0, 0);", Real(-1), ""});
  EXPECT_EQ(g_Backgrounds.Count(), 1);
}

TEST_F(GfxImageFunctions, SpritesAndBackgroundsFromASurfaceKeepItsAlpha) {
  // An 8 x 6 surface of half-transparent blue with an opaque red block at
  // (2..4, 1..2).
  ASSERT_EQ(Value("s = surface_create(8, 6); surface_set_target(s); draw_clear_alpha(c_blue, 0.5); "
                  "draw_set_color(c_red); draw_rectangle(2, 1, 5, 3, false); surface_reset_target(); return s;")
                .real,
            0);
  const CBitmap32 surface = SurfaceToImage(0, 0, 0, 8, 6);
  ASSERT_TRUE(surface.Exists());
  const uint32_t halfBlue = surface.At(0, 0);
  EXPECT_EQ(halfBlue & 0xFFFFFF, 0x0000FFu);
  EXPECT_NEAR(static_cast<double>(halfBlue >> 24), 127.5, 1);
  EXPECT_EQ(surface.At(3, 2), 0xFFFF0000u);

  ASSERT_EQ(Value("return sprite_create_from_surface(0, 0, 0, 8, 6, 0, 0, 0, 0, 1, 1);").real, 2);
  const CSprite& s = *g_Sprites.Get(2);
  ASSERT_EQ(s.FrameCount(), 1);
  EXPECT_EQ(s.frames[0], surface);
  EXPECT_EQ(Joined({"sprite_get_xoffset(2)", "sprite_get_transparent(2)"}), "1,0");
  // With the colour key the bottom-left colour becomes transparent, the
  // rest keeps the surface's alpha.
  ASSERT_EQ(Value("return sprite_create_from_surface(0, 0, 0, 8, 6, 1, 1, 0, 0, 0, 0);").real, 3);
  EXPECT_EQ(g_Sprites.Get(3)->frames[0].At(0, 0) >> 24, 0u);
  EXPECT_EQ(g_Sprites.Get(3)->frames[0].At(3, 2), 0xFFFF0000u);
  // An added frame is fitted to the sprite's size: the red block's 4 x 3
  // fills all 8 x 6.
  Check({"sprite_add_from_surface(2, 0, 2, 1, 4, 3); return sprite_get_number(2);", Real(2), ""});
  EXPECT_EQ(s.frames[1], Resized(SubImage(surface, 2, 1, 4, 3), 8, 6));
  // An area partly outside the surface is cut.
  Check({"return sprite_get_height(sprite_create_from_surface(0, 4, 4, 100, 100, 0, 0, 0, 0, 0, 0));", Real(2), ""});

  ASSERT_EQ(Value("return background_create_from_surface(0, 0, 0, 8, 6, 0, 0, 0.7);").real, 0);
  EXPECT_EQ(*g_Backgrounds.Get(0)->image, surface);
  EXPECT_EQ(Joined({"background_get_transparent(0)", "background_get_preload(0)"}), "0,1");

  // Areas far beyond the surface are cut to it; a missing surface is
  // reported.
  Check({"global.s = sprite_create_from_surface(0, 0, 0, 100000, 100000, 0, 0, 0, 0, 0, 0);"
         "return sprite_get_width(global.s) * 100 + sprite_get_height(global.s);",
         Real(806), ""});
  Check({"sprite_add_from_surface(global.s, 0, 0, 0, 1, 16385); return sprite_get_number(global.s);", Real(2), ""});
  Check({"return background_get_width(background_create_from_surface(0, 0, 0, 20000, 20000, 0, 0, 0));", Real(8),
         ""});
  const Case refused[] = {
      {"return background_create_from_surface(5, 0, 0, 8, 8, 0, 0, 0);", Real(-1),
       "Trying to use non-existing surface."},
  };
  for (const Case& c : refused) Check(c);
  EXPECT_EQ(g_Sprites.Count(), 6);
  EXPECT_EQ(g_Sprites.Get(2)->FrameCount(), 2);
  EXPECT_EQ(g_Backgrounds.Count(), 2);
}

}  // namespace
