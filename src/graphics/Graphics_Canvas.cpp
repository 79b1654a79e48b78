/*
 * Provides software drawing on a 32-bit bitmap: filled and outlined rectangles, nearest-pixel
 * stretched pictures, and text taken from a font's 8-bit coverage atlas. Every public routine
 * first cuts its rectangle down with Clipped (and, for text, Intersect), so the pixel loops only
 * ever touch rows and columns that lie on the canvas. Colouring goes through Blend, which mixes by
 * a 0–255 coverage and keeps the canvas opaque wherever it already was.
 */
#include "graphics/Graphics_Canvas.h"

#include <algorithm>
#include <vector>

#include "resources/Font_Main.h"

namespace {

// The rectangle cut down to the canvas; empty when nothing is left.
RCanvasRect Clipped(const CBitmap32& canvas, RCanvasRect r) {
  // The sums are done in 64 bits so x + w cannot overflow int32. Example: r = {-5, 10, 20, 4} on a
  // 16x12 canvas gives x0 = 0, x1 = min(15, 16) = 15, y0 = 10, y1 = min(14, 12) = 12, so the
  // result is {0, 10, 15, 2}.
  const int64_t x0 = std::max<int64_t>(r.x, 0), y0 = std::max<int64_t>(r.y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{r.x} + r.w, canvas.Width());
  const int64_t y1 = std::min<int64_t>(int64_t{r.y} + r.h, canvas.Height());
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
          static_cast<int32_t>(y1 - y0)};
}

// Same scheme as Clipped, but against a second rectangle; an empty result is the all-zero
// rectangle.
RCanvasRect Intersect(RCanvasRect a, RCanvasRect b) {
  const int64_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int64_t x1 = std::min(int64_t{a.x} + a.w, int64_t{b.x} + b.w);
  const int64_t y1 = std::min(int64_t{a.y} + a.h, int64_t{b.y} + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
          static_cast<int32_t>(y1 - y0)};
}

// `top` over `under` with coverage `a` (0 to 255); the result is opaque
// where `under` was.
uint32_t Blend(uint32_t under, uint32_t top, uint32_t a) {
  // Full coverage takes the top colour and forces its alpha to opaque; zero coverage leaves the
  // underlying word untouched.
  if (a >= 255) return (top & 0x00FFFFFFu) | 0xFF000000u;
  if (a == 0) return under;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t u = (under >> shift) & 0xFF, t = (top >> shift) & 0xFF;
    // Each colour channel is a weighted mean, rounded to nearest. Example: u = 0, t = 255, a = 128
    // gives (32640 + 0 + 127) / 255 = 128.
    out |= ((t * a + u * (255 - a) + 127) / 255) << shift;
  }
  const uint32_t ua = under >> 24;
  // Coverage is composited over the old alpha, so an opaque underlying pixel (ua = 255) gives a +
  // 255 - a = 255 and stays opaque.
  const uint32_t alpha = a + ua * (255 - a) / 255;
  return out | (alpha << 24);
}

}  // namespace

void CanvasFill(CBitmap32& canvas, RCanvasRect rect, uint32_t pixel) {
  const RCanvasRect r = Clipped(canvas, rect);
  // An empty clip gives r.h = 0, so the loop runs no times.
  for (int32_t y = r.y; y < r.y + r.h; ++y) std::fill_n(canvas.Row(y) + r.x, r.w, pixel);
}

void CanvasFrame(CBitmap32& canvas, RCanvasRect r, uint32_t pixel) {
  // The four edges overlap at the corners, which only repaints those pixels; a 1-pixel-high or
  // 1-pixel-wide rectangle simply draws the same line twice.
  if (r.w <= 0 || r.h <= 0) return;
  CanvasFill(canvas, {r.x, r.y, r.w, 1}, pixel);
  CanvasFill(canvas, {r.x, r.y + r.h - 1, r.w, 1}, pixel);
  CanvasFill(canvas, {r.x, r.y, 1, r.h}, pixel);
  CanvasFill(canvas, {r.x + r.w - 1, r.y, 1, r.h}, pixel);
}

void CanvasPixels(CBitmap32& canvas, RCanvasRect rect, const uint32_t* pixels, int32_t width, int32_t height,
                  bool blend) {
  if (!pixels || width <= 0 || height <= 0 || rect.w <= 0 || rect.h <= 0) return;
  const RCanvasRect r = Clipped(canvas, rect);
  if (r.w <= 0) return;
  // The source column of each destination column is the same on every row, so it is computed once
  // per call.
  std::vector<int32_t> columns(static_cast<size_t>(r.w));
  for (int32_t x = 0; x < r.w; ++x)
    columns[static_cast<size_t>(x)] = static_cast<int32_t>((int64_t{r.x} + x - rect.x) * width / rect.w);
  for (int32_t y = r.y; y < r.y + r.h; ++y) {
    const int64_t sy = (int64_t{y} - rect.y) * height / rect.h;
    const uint32_t* src = pixels + static_cast<size_t>(sy) * static_cast<size_t>(width);
    uint32_t* dst = canvas.Row(y) + r.x;
    for (int32_t x = 0; x < r.w; ++x) {
      const uint32_t p = src[columns[static_cast<size_t>(x)]];
      // When blending, the source pixel's own alpha byte is the coverage; otherwise the word is
      // copied, alpha included.
      dst[x] = blend ? Blend(dst[x], p, p >> 24) : p;
    }
  }
}

void CanvasPicture(CBitmap32& canvas, RCanvasRect rect, const CBitmap32& picture, bool blend) {
  if (picture.Exists()) CanvasPixels(canvas, rect, picture.Pixels(), picture.Width(), picture.Height(), blend);
}

int64_t CanvasText(CBitmap32& canvas, const CFont& font, int32_t x, int32_t y, std::string_view text, uint32_t pixel,
                   RCanvasRect clip) {
  const RCanvasRect area = Intersect(Clipped(canvas, clip), {0, 0, canvas.Width(), canvas.Height()});
  // The atlas is used only when its dimensions are positive and its data holds at least width x
  // height bytes; otherwise no glyph is drawn, though the pen still advances.
  const bool atlas = font.atlasWidth > 0 && font.atlasHeight > 0 &&
                     font.atlas.size() >= static_cast<size_t>(font.atlasWidth) * static_cast<size_t>(font.atlasHeight);
  int64_t pen = 0;
  for (char ch : text) {
    const int32_t c = static_cast<uint8_t>(ch);
    // Characters outside first..last, with that range clamped to 0..255, draw nothing.
    if (atlas && c >= std::max(font.first, 0) && c <= std::min(font.last, 255)) {
      const records::Glyph& g = font.glyphs[static_cast<size_t>(c)];
      for (int32_t gy = 0; gy < g.height; ++gy) {
        const int64_t cy = int64_t{y} + gy, ay = int64_t{g.y} + gy;
        // Rows outside the clip area or outside the atlas are skipped one by one, so a glyph that
        // partly leaves either is still drawn in part.
        if (cy < area.y || cy >= int64_t{area.y} + area.h || ay < 0 || ay >= font.atlasHeight) continue;
        uint32_t* dst = canvas.Row(static_cast<int32_t>(cy));
        for (int32_t gx = 0; gx < g.width; ++gx) {
          // The glyph's horizontal place is the line start plus the pen so far plus the glyph's
          // own offset.
          const int64_t cx = x + pen + g.offset + gx, ax = int64_t{g.x} + gx;
          if (cx < area.x || cx >= int64_t{area.x} + area.w || ax < 0 || ax >= font.atlasWidth) continue;
          const uint8_t a = font.atlas[static_cast<size_t>(ay * font.atlasWidth + ax)];
          dst[cx] = Blend(dst[cx], pixel, a);
        }
      }
    }
    // The returned width is the sum of all advances, including those of undrawn characters.
    pen += font.Advance(c);
  }
  return pen;
}
