#include "resources/Graphics_Image.h"

#include <algorithm>

BoundingBox OpaqueBoundingBox(const CBitmap32& image) {
  BoundingBox box{image.Width() - 1, image.Height() - 1, 0, 0};
  for (int32_t y = 0; y < image.Height(); ++y) {
    const uint32_t* row = image.Row(y);
    for (int32_t x = 0; x < image.Width(); ++x) {
      if ((row[x] >> 24) == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}
