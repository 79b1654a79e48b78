// Windows BMP files: decoding into CBitmap32 and encoding from it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "resources/Graphics_Bitmap32.h"

struct BMPInfo {
  int bitsPerPixel = 0;  // 1, 4, 8, 16, 24 or 32
  bool topDown = false;
};

// Decodes a BMP file held in memory: 1, 4 and 8 bits with a palette
// (uncompressed or run-length encoded), 16 bits (5-5-5 or bit fields),
// 24 bits, and 32 bits (plain or bit fields), bottom-up and top-down.
// Pixels of images up to 24 bits get alpha 255; 32-bit images keep their
// fourth byte (or their alpha bit field) as the alpha. Returns nothing for
// anything it cannot decode; it never reads outside `file`.
std::optional<CBitmap32> DecodeBMP(std::span<const uint8_t> file, BMPInfo* info = nullptr);

// Encodes an image as a bottom-up BMP file: 24 bits when `withAlpha` is
// false, otherwise 32 bits with an alpha bit field (BITMAPV5HEADER).
std::vector<uint8_t> EncodeBMP(const CBitmap32& image, bool withAlpha);
