#include "graphics/Graphics_PagePainter.h"

#include <algorithm>

#include "resources/Font_Main.h"
#include "resources/Graphics_Bitmap32.h"

void PaintRichPage(CBitmap32& target, const RRichPage& page, int32_t x, int32_t y, const RCanvasRect& clip) {
  for (const RRichPiece& piece : page.pieces) {
    if (!piece.font || piece.font->IsSpriteFont()) continue;
    const CFont& font = *piece.font;
    const uint32_t pixel = CanvasColor(piece.color);
    const int64_t left = int64_t{x} + piece.x, top = int64_t{y} + piece.y;
    if (top >= int64_t{clip.y} + clip.h || top + piece.height <= clip.y) continue;
    CanvasText(target, font, static_cast<int32_t>(left), static_cast<int32_t>(top), piece.text, pixel, clip);
    if (!piece.underline) continue;
    // As the device draws it: one pixel thick, a little above the bottom of
    // the cell where the descenders end, under the ink without the spaces.
    const int64_t under = top + piece.height - std::max(1, piece.height / 8);
    const int64_t ink = font.StringWidth(piece.text.substr(0, piece.text.find_last_not_of(' ') + 1));
    const int64_t x0 = std::max<int64_t>(left, clip.x), x1 = std::min<int64_t>(left + ink, int64_t{clip.x} + clip.w);
    if (under < clip.y || under >= int64_t{clip.y} + clip.h || x1 <= x0) continue;
    CanvasFill(target, {static_cast<int32_t>(x0), static_cast<int32_t>(under), static_cast<int32_t>(x1 - x0), 1}, pixel);
  }
}
