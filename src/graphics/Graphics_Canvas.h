// Drawing on a picture in memory, for the runner's own windows (the message
// box, the high-score table): filled boxes, pictures blended by their alpha,
// and text in a rendered font's glyph atlas. Everything is clipped to the
// picture, so any rectangle may be passed.
#pragma once

#include <cstdint>
#include <string_view>

#include "resources/Graphics_Bitmap32.h"

class CFont;

struct RCanvasRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const RCanvasRect&) const = default;
  bool Contains(int32_t px, int32_t py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// A pixel word, opaque, of a colour as the language writes it (0xBBGGRR).
constexpr uint32_t CanvasColor(int64_t color) {
  const uint32_t c = static_cast<uint32_t>(color);
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

void CanvasFill(CBitmap32& canvas, RCanvasRect rect, uint32_t pixel);
// An outline one pixel wide just inside the rectangle.
void CanvasFrame(CBitmap32& canvas, RCanvasRect rect, uint32_t pixel);
// A picture of `width` x `height` pixel words (rows top first) stretched
// over the rectangle by taking the nearest pixel, blended by its alpha when
// `blend` (over an opaque canvas the result stays opaque), copied as it is
// otherwise.
void CanvasPixels(CBitmap32& canvas, RCanvasRect rect, const uint32_t* pixels, int32_t width, int32_t height,
                  bool blend);
void CanvasPicture(CBitmap32& canvas, RCanvasRect rect, const CBitmap32& picture, bool blend);
// The text on one line with the top of its cells at `y`, in `pixel`'s
// colour; only what lies inside `clip` is touched. Returns its width.
int64_t CanvasText(CBitmap32& canvas, const CFont& font, int32_t x, int32_t y, std::string_view text, uint32_t pixel,
                   RCanvasRect clip);
