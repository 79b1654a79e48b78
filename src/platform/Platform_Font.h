// Outline fonts of the machine, found by family name and rasterised one
// glyph at a time.
//
// The engine relies on these promises:
// - A family name always yields some font: the classic Windows families map
//   to their metric-compatible Liberation faces, and any other name gets
//   fontconfig's best match (at worst the default sans-serif face).
// - Sizes are the character height (the em square) in pixels, as Windows
//   gives them for a negative font height.
// - Glyphs are 8-bit coverage masks, 0 outside and 255 fully inside.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct GlyphImage {
  int width = 0;    // of the coverage mask (the black box)
  int height = 0;
  int left = 0;     // from the pen position to the mask's left edge
  int top = 0;      // from the baseline up to the mask's top edge
  int advance = 0;  // pen movement after the glyph
  // True when the glyph came from an outline, so that its black box and
  // bearings are exact; false for bitmap strikes, whose masks may include
  // blank margins.
  bool outline = false;
  std::vector<uint8_t> coverage;  // width x height, rows top first
};

class CFont {
public:
  virtual ~CFont() = default;
  virtual int Ascent() const = 0;   // pixels above the baseline
  virtual int Descent() const = 0;  // pixels below the baseline (positive)
  // Renders the glyph of a Unicode code point; false when the font has no
  // such glyph (the result then describes the font's missing-glyph box).
  virtual bool RenderGlyph(uint32_t codepoint, GlyphImage& out) = 0;
  // The file the face came from, for messages and tests.
  virtual const std::string& FileName() const = 0;
};

// Opens the best match for the family, or nothing when the machine has no
// usable font at all.
std::unique_ptr<CFont> OpenFont(std::string_view family, int pixelHeight, bool bold, bool italic);

// Whether the machine has a face of the family, or the family is one of the
// classic Windows families drawn with a metric-compatible stand-in.
bool FontFamilyInstalled(std::string_view family);

// Windows-1252 byte to Unicode code point.
uint32_t AnsiToCodepoint(uint8_t ch);

}  // namespace platform
