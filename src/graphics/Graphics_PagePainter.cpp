#include "graphics/Graphics_PagePainter.h"

#include <algorithm>

#include "resources/Font_Main.h"
#include "resources/Graphics_Bitmap32.h"

namespace {

// The clip cut down to the image.
RPaintClip Within(const CBitmap32& target, const RPaintClip& clip) {
  return {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, target.Width()),
          std::min(clip.bottom, target.Height())};
}

// Blends `color` (0x00BBGGRR) over the pixel with coverage `cover`.
void Blend(uint32_t& p, uint32_t color, uint32_t cover) {
  const uint32_t keep = 255 - cover;
  const uint32_t r = (((p >> 16) & 0xFF) * keep + (color & 0xFF) * cover + 127) / 255;
  const uint32_t g = (((p >> 8) & 0xFF) * keep + ((color >> 8) & 0xFF) * cover + 127) / 255;
  const uint32_t b = ((p & 0xFF) * keep + ((color >> 16) & 0xFF) * cover + 127) / 255;
  p = MakePixel(255, r, g, b);
}

// One character cell of the atlas with its top-left corner at (x, y).
void PaintCell(CBitmap32& target, const CFont& font, const records::Glyph& cell, int64_t x, int64_t y,
               uint32_t color, const RPaintClip& clip) {
  if (cell.width <= 0 || cell.height <= 0 || cell.x < 0 || cell.y < 0) return;
  if (int64_t{cell.x} + cell.width > font.atlasWidth || int64_t{cell.y} + cell.height > font.atlasHeight) return;
  const int64_t x0 = std::max<int64_t>(x, clip.left), x1 = std::min<int64_t>(x + cell.width, clip.right);
  const int64_t y0 = std::max<int64_t>(y, clip.top), y1 = std::min<int64_t>(y + cell.height, clip.bottom);
  for (int64_t ty = y0; ty < y1; ++ty) {
    const uint8_t* src = font.atlas.data() + static_cast<size_t>(cell.y + (ty - y)) * static_cast<size_t>(font.atlasWidth) +
                         static_cast<size_t>(cell.x);
    uint32_t* dst = target.Row(static_cast<int32_t>(ty));
    for (int64_t tx = x0; tx < x1; ++tx) {
      const uint32_t cover = src[tx - x];
      if (cover != 0) Blend(dst[tx], color, cover);
    }
  }
}

void PaintPiece(CBitmap32& target, const RRichPiece& piece, int64_t x, int64_t y, const RPaintClip& clip) {
  const CFont& font = *piece.font;
  if (font.IsSpriteFont() || font.atlas.size() < static_cast<size_t>(font.atlasWidth) * static_cast<size_t>(font.atlasHeight))
    return;
  const int32_t low = std::max(font.first, 0), high = std::min(font.last, 255);
  int64_t pen = x + piece.x;
  const int64_t top = y + piece.y;
  for (char ch : piece.text) {
    const int32_t c = static_cast<uint8_t>(ch);
    if (c >= low && c <= high) {
      const records::Glyph& cell = font.glyphs[static_cast<size_t>(c)];
      PaintCell(target, font, cell, pen + cell.offset, top, piece.color, clip);
    }
    pen += font.Advance(c);
  }
  if (piece.underline) {
    // As the device draws it: one pixel thick, a little above the bottom of
    // the cell where the descenders end, under the ink without the spaces.
    const int64_t under = top + piece.height - std::max(1, piece.height / 8);
    const int64_t ink = font.StringWidth(piece.text.substr(0, piece.text.find_last_not_of(' ') + 1));
    if (under < clip.top || under >= clip.bottom) return;
    const int64_t x0 = std::max<int64_t>(x + piece.x, clip.left), x1 = std::min<int64_t>(x + piece.x + ink, clip.right);
    uint32_t* row = target.Row(static_cast<int32_t>(under));
    for (int64_t tx = x0; tx < x1; ++tx) Blend(row[tx], piece.color, 255);
  }
}

}  // namespace

void PaintRichPage(CBitmap32& target, const RRichPage& page, int32_t x, int32_t y, const RPaintClip& clip) {
  const RPaintClip within = Within(target, clip);
  if (within.left >= within.right || within.top >= within.bottom) return;
  for (const RRichPiece& piece : page.pieces)
    if (piece.font) PaintPiece(target, piece, x, y, within);
}
