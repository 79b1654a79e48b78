#include "graphics/Graphics_Draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Graphics_Texture.h"

RDrawState g_DrawState;

namespace {

void FillCircleTables(RDrawState& s) {
  for (int32_t k = 0; k <= s.precision; ++k) {
    const double a = 2.0 * std::numbers::pi * k / s.precision;
    s.cosTable[static_cast<size_t>(k)] = std::cos(a);
    s.sinTable[static_cast<size_t>(k)] = std::sin(a);
  }
}

const bool g_TablesReady = [] {
  FillCircleTables(g_DrawState);
  return true;
}();

}  // namespace

void ResetDrawState() {
  g_DrawState = RDrawState();
  FillCircleTables(g_DrawState);
}

void DrawSetColor(int32_t color) { g_DrawState.color = VertexColor(color, g_DrawState.alpha); }

void DrawSetAlpha(double alpha) {
  g_DrawState.alpha = std::clamp(alpha, 0.0, 1.0);
  if (std::isnan(alpha)) g_DrawState.alpha = 0.0;
  g_DrawState.color = (g_DrawState.color & 0xFFFFFFu) | (VertexColor(0, g_DrawState.alpha) & 0xFF000000u);
}

int32_t DrawGetColor() {
  const uint32_t c = g_DrawState.color;
  return static_cast<int32_t>(((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16));
}
