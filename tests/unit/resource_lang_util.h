// What the tests of the resource functions of the language share: a
// language fixture whose sprite, background and font tables start empty,
// a way to run a program and see the message it showed, and picture files
// of known pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lang_util.h"
#include "picture_files.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Sprite_Main.h"

namespace resource_test {

// An RGB PNG of w x h pixels; `pixel(x, y)` gives each as 0xRRGGBB.
template <class Pixel>
void WriteRgbPng(const std::string& path, uint32_t width, uint32_t height, Pixel pixel) {
  picture_files::Bytes raw;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = pixel(x, y);
      raw.insert(raw.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
    }
  picture_files::WriteFile(path, picture_files::WritePng(width, height, PNG_COLOR_TYPE_RGB, 8, false, raw));
}

// A PNG whose header claims `width` x `height` pixels and holds none.
inline void WriteClaimingPng(const std::string& path, uint32_t width, uint32_t height) {
  picture_files::Bytes png = picture_files::WritePng(1, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0});
  for (int i = 0; i < 4; ++i) {
    png[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(width >> (24 - 8 * i));
    png[20 + static_cast<size_t>(i)] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  picture_files::WriteFile(path, png);
}

// The message that the refusals of too large images end in.
inline std::string LimitText() { return " (the limit is 16384 pixels a side and 67108864 pixels in all)."; }

class ResourceFunctionTest : public lang_test::LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    ClearTables();
  }
  void TearDown() override {
    ClearTables();
    LanguageTest::TearDown();
  }
  static void ClearTables() {
    g_Fonts.Clear();
    g_Sprites.Clear();
    g_Backgrounds.Clear();
  }

  // What a program left and the message of the last error it showed
  // (empty when it showed none).
  struct Shown {
    RValue value;
    std::string message;
  };
  Shown Call(std::string_view program) {
    g_Error.errorOccurred = false;
    g_Error.errorLast = RString();
    Shown shown{Value(program), {}};
    if (g_Error.errorOccurred) {
      const std::string prefix = lang_test::CreateEventError("");
      shown.message = g_Error.errorLast.Str();
      if (shown.message.compare(0, prefix.size(), prefix) == 0) shown.message.erase(0, prefix.size());
    }
    return shown;
  }

  // One case of a table: a program, the value it leaves, the message it
  // shows ("" for none).
  struct Case {
    std::string program;
    lang_test::Expected value;
    std::string message;
  };
  void Check(const Case& c) {
    const Shown shown = Call(c.program);
    EXPECT_TRUE(lang_test::Matches(shown.value, c.value)) << c.program;
    EXPECT_EQ(shown.message, c.message) << c.program;
  }
};

}  // namespace resource_test
