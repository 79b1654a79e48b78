// The collision mask of one sprite frame: a grid of booleans, true where
// the frame's pixel is not fully transparent. Precise collision tests read
// it once per pixel, so it is a flat byte array built once per change of
// the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/Graphics_Bitmap32.h"

class CMask {
public:
  CMask() = default;
  explicit CMask(const CBitmap32& frame) : width_(frame.Width()), height_(frame.Height()) {
    const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    solid_.resize(n);
    const uint32_t* p = frame.Pixels();
    for (size_t i = 0; i < n; ++i) solid_[i] = (p[i] >> 24) != 0;
  }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Whether the pixel (x, y) is solid. Points outside the frame are not, so
  // a frame smaller than its sprite is empty beyond its edges.
  bool At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return solid_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] != 0;
  }

private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> solid_;  // row-major, top row first
};
