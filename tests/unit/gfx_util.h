// Tests on a real OpenGL context (SDL's offscreen driver on llvmpipe).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"
#include "graphics3d/Graphics_3D.h"

namespace gfx_test {

// A fresh device with a drawing size of width x height, the default window
// and render state (with point filtering unless `interpolate`) and no views.
inline void OpenDevice(int32_t width, int32_t height, bool interpolate = false) {
  g_Window = RWindowState{};
  Reset3DState();
  g_RenderState = RRenderStateMemory{};
  g_RenderState.interpolation = interpolate;
  ClearPortMappings();
  ASSERT_TRUE(CreateDevice(width, height, false));
}

}  // namespace gfx_test
