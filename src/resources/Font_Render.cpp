#include "resources/Font_Render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/Platform_Font.h"
#include "runner/Support_Number.h"

namespace {

constexpr int32_t kFirstAtlasWidth = 128;
// Bounds that keep a font of an absurd size from taking the machine's
// memory: the em height in pixels, and the atlas width (the layout keeps the
// atlas at most as high as it is wide).
constexpr int64_t kMaxEmPixels = 2048;
constexpr int32_t kMaxAtlasWidth = 8192;
constexpr uint64_t kMaxAtlasBytes = uint64_t{kMaxAtlasWidth} * kMaxAtlasWidth;

// One character between measuring and drawing: its rendered mask and the
// cell it gets.
struct PlacedGlyph {
  platform::GlyphImage image;
  int32_t cellWidth = 0;
  int32_t advance = 0;
  int32_t offset = 0;
  // Where the pen stands relative to the cell's left edge when the
  // character is drawn: -A puts the black box at the cell's edge.
  int32_t penShift = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// Measures one rendered character. Outline glyphs give their A, B and C
// widths (left bearing, black box, the rest of the advance), so the cell
// holds just the black box; without them the cell holds the whole advance,
// widened for the slant of italic faces.
void Measure(PlacedGlyph& g, int32_t lineHeight, bool italic) {
  const platform::GlyphImage& img = g.image;
  if (img.outline) {
    const int32_t a = img.left, b = img.width, c = img.advance - img.left - img.width;
    g.cellWidth = b + 1;
    g.advance = a + b + c;
    g.offset = a;
    g.penShift = -a;
  } else {
    const int32_t w = img.advance;
    g.cellWidth = italic ? w + 2 + lineHeight / 2 : w + 1;
    g.advance = w;
    g.offset = 0;
    g.penShift = 0;
  }
  g.cellWidth = std::max(g.cellWidth, 1);
}

// Rows of cells at the given width: a character that is not the first of
// its row starts a new row when its cell would reach the width. Returns the
// atlas height, or -1 when some cell does not fit the width at all.
int32_t Layout(std::vector<PlacedGlyph>& glyphs, int32_t width, int32_t lineHeight) {
  int32_t x = 0, y = 0;
  bool rowStart = true;
  for (PlacedGlyph& g : glyphs) {
    if (!rowStart && x + g.cellWidth >= width) {
      x = 0;
      y += lineHeight + 1;
    }
    if (g.cellWidth > width) return -1;
    g.x = x;
    g.y = y;
    rowStart = false;
    x += g.cellWidth + 1;
  }
  return y + lineHeight + 1;
}

// Puts a glyph's coverage into the atlas with its pen at (penX, baseline),
// keeping the larger coverage where glyphs overlap; clipped to the atlas.
void Draw(const platform::GlyphImage& img, int32_t penX, int32_t baseline, std::vector<uint8_t>& atlas, int32_t width,
          int32_t height) {
  const int32_t left = penX + img.left, top = baseline - img.top;
  for (int32_t r = 0; r < img.height; ++r) {
    const int32_t ay = top + r;
    if (ay < 0 || ay >= height) continue;
    const uint8_t* src = img.coverage.data() + static_cast<size_t>(r) * static_cast<size_t>(img.width);
    uint8_t* dst = atlas.data() + static_cast<size_t>(ay) * static_cast<size_t>(width);
    for (int32_t q = 0; q < img.width; ++q) {
      const int32_t ax = left + q;
      if (ax < 0 || ax >= width) continue;
      dst[ax] = std::max(dst[ax], src[q]);
    }
  }
}

}  // namespace

bool RenderFont(records::FontData& font) {
  // Points at 96 pixels per inch give the em height in pixels.
  const int64_t em = std::max<int64_t>(1, RoundToInt(std::fabs(static_cast<double>(font.size)) * 96.0 / 72.0));
  if (em > kMaxEmPixels) return false;
  std::unique_ptr<platform::CFont> face =
      platform::OpenFont(font.fontName, static_cast<int>(em), font.bold, font.italic);
  if (!face) return false;
  const int32_t lineHeight = std::max(1, face->Ascent() + face->Descent());
  const int32_t ascent = face->Ascent();

  const int32_t first = std::max(font.first, 0), last = std::min(font.last, 255);
  std::vector<PlacedGlyph> glyphs;
  uint64_t maskBytes = 0;
  for (int32_t c = first; c <= last; ++c) {
    PlacedGlyph& g = glyphs.emplace_back();
    // A character the face lacks still gets the face's missing-glyph box.
    (void)face->RenderGlyph(platform::AnsiToCodepoint(static_cast<uint8_t>(c)), g.image);
    maskBytes += g.image.coverage.size();
    if (maskBytes > kMaxAtlasBytes) return false;
    Measure(g, lineHeight, font.italic);
  }

  int32_t width = kFirstAtlasWidth, height = 0;
  for (;;) {
    height = Layout(glyphs, width, lineHeight);
    if (height >= 0 && height <= width) break;
    if (width >= kMaxAtlasWidth) return false;
    width *= 2;
  }

  std::vector<uint8_t> atlas(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (const PlacedGlyph& g : glyphs) Draw(g.image, g.x + g.penShift, g.y + ascent, atlas, width, height);

  font.glyphs.fill(records::Glyph{});
  for (int32_t c = first; c <= last; ++c) {
    const PlacedGlyph& g = glyphs[static_cast<size_t>(c - first)];
    font.glyphs[static_cast<size_t>(c)] = {g.x, g.y, g.cellWidth, lineHeight, g.advance, g.offset};
  }
  font.atlasWidth = width;
  font.atlasHeight = height;
  font.atlas = std::move(atlas);
  return true;
}
