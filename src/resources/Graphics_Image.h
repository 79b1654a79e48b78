// The image algorithms: making images from bitmaps, colours and other
// images, the colour key and edge smoothing that give pictures their
// transparency, and the measures taken of images.
//
// Colours passed as int32 are Windows colours (red in the lowest byte);
// pixels are CBitmap32 words 0xAARRGGBB.
#pragma once

#include <cstdint>

#include "resources/Graphics_Bitmap32.h"

struct BoundingBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const BoundingBox&) const = default;
};

// The largest images made from files, colours or resizing: 16384 pixels on
// a side and 2^26 pixels in all. Larger requests give an empty image rather
// than an allocation that a damaged file or a wrong argument asked for.
constexpr int64_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{1} << 26;
constexpr bool ImageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}
// The most pixels that the frames of one sprite hold together: as many as
// the largest image (as for the frames of a GIF file). Frames beyond it are
// refused, so that a sprite merged with itself again and again stops
// growing instead of taking the machine's memory.
constexpr int64_t kMaxSpritePixels = kMaxImagePixels;

// Every pixel with exactly the colour of the bottom-left pixel becomes
// transparent; then every transparent pixel takes the colour of an opaque
// neighbour (left, right, above, below) and stays transparent.
void ApplyColorKey(CBitmap32& image);
// Lowers by 32 the alpha of the pixels around every transparent pixel.
void SmoothEdges(CBitmap32& image);
// An image of a 24-bit picture: its pixels with alpha 255, then the colour
// key when `transparent`, then smoothing when both flags are set.
CBitmap32 ImageFrom24(const CBitmap32& picture, bool transparent, bool smooth);
// The same for a 32-bit picture, whose alpha stays.
CBitmap32 ImageFrom32(const CBitmap32& picture, bool transparent, bool smooth);
// Lowers each pixel's alpha to the brightness (R + G + B) div 3 of the
// other image's pixel at the same place, over the area both cover.
void AlphaFrom(CBitmap32& image, const CBitmap32& other);
// Nearest-neighbour resize; the same size returns a copy, a size beyond the
// limits an empty image.
CBitmap32 Resized(const CBitmap32& image, int32_t width, int32_t height);
// The w x h rectangle at (x, y); empty when it does not lie inside.
CBitmap32 SubImage(const CBitmap32& image, int32_t x, int32_t y, int32_t width, int32_t height);
// max(1, w) x max(1, h) pixels of one opaque colour; empty beyond the
// limits.
CBitmap32 SolidImage(int32_t width, int32_t height, int32_t color);
// The six gradients (kinds 0 to 5) from colour 1 to colour 2, opaque, on
// max(1, w) x max(1, h) pixels: 0 left to right, 1 top to bottom, 2
// rectangles and 3 ellipses from the edges inwards, 4 and 5 from both
// sides towards the middle. A gradient with no steps to take (an image too
// small for kinds 2 to 5) is colour 1; any other kind is black. Empty
// beyond the limits.
CBitmap32 GradientImage(int32_t width, int32_t height, int32_t color1, int32_t color2, int32_t kind);
// The box of the pixels with non-zero alpha; an image without any keeps
// the inverted box (width - 1, height - 1, 0, 0).
BoundingBox OpaqueBoundingBox(const CBitmap32& image);
