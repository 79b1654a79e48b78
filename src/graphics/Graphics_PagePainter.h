// Laid-out rich text painted into a 32-bit image in memory, for the windows
// of our own whose pictures are composed on the CPU (the text splash
// window, the game information) rather than drawn on the device.
#pragma once

#include <cstdint>

#include "graphics/Graphics_Canvas.h"
#include "graphics/Graphics_RichPage.h"

class CBitmap32;

// Paints the page with its top-left corner at (x, y): each character's
// coverage from its font's atlas is blended in the piece's colour over what
// the image holds, and underlined pieces get a line one pixel thick as the
// device draws it. Nothing is painted outside the clip or the image. Sprite
// fonts and fonts without an atlas paint nothing.
void PaintRichPage(CBitmap32& target, const RRichPage& page, int32_t x, int32_t y, const RCanvasRect& clip);
