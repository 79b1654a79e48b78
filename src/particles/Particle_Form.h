// The built-in shape images of particles, drawn by our own code: fifteen
// 64 x 64 images, image 0 giving the colour of every shape (white) and
// image k + 1 the outline of shape k as a grey picture whose brightness
// becomes the alpha of shape k's sprite. From them come fourteen sprites of
// one frame each, origin (32, 32), built once when the first particle
// system is created.
#pragma once

#include <cstdint>

#include "resources/Graphics_Bitmap32.h"

class CSprite;

namespace particles {

constexpr int32_t kShapeImageCount = 15;
constexpr int32_t kShapeImageSize = 64;

// Image `index` (0 ... 14), opaque; an empty bitmap for any other index.
CBitmap32 ShapeImage(int32_t index);
// Builds the shape sprites unless they exist.
void BuildShapeSprites();
// The sprite of shape k (0 ... 13); nothing before they are built and for
// any other k.
const CSprite* ShapeSprite(int32_t shape);
void FreeShapeSprites();

}  // namespace particles
