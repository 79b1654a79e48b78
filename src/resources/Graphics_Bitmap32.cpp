/*
 * Owns a row-major pixel vector together with its size and an existence flag. Both makers turn a
 * non-positive size into the empty image, and Clear returns an image to that state.
 */
#include "resources/Graphics_Bitmap32.h"

CBitmap32::CBitmap32(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  exists_ = true;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
}

CBitmap32 CBitmap32::Uninitialized(int32_t width, int32_t height) {
  CBitmap32 image;
  if (width <= 0 || height <= 0) return image;
  image.exists_ = true;
  image.width_ = width;
  image.height_ = height;
  // resize through DefaultInitAllocator leaves the pixel words unset.
  image.pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  return image;
}

void CBitmap32::Clear() {
  exists_ = false;
  width_ = 0;
  height_ = 0;
  pixels_.clear();
  pixels_.shrink_to_fit();
}
