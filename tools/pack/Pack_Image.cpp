// Pictures of a project (PNG or BMP) turned into the BMP files games store.
#include <png.h>

#include <cstring>

#include "Pack_Game.h"
#include "platform/Platform_File.h"
#include "resources/Graphics_BMP.h"

namespace pack {

namespace {

Bytes ReadFile(const std::filesystem::path& file) {
  Bytes data;
  if (!platform::ReadWholeFile(file.string(), data)) throw PackError(file.string() + ": cannot read the file");
  return data;
}

CBitmap32 DecodePNG(const Bytes& data, const std::filesystem::path& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
    throw PackError(file.string() + ": not a PNG picture that can be read (" + image.message + ")");
  image.format = PNG_FORMAT_BGRA;  // in memory B, G, R, A: the pixel words we use
  CBitmap32 bitmap(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  if (!bitmap.Exists() ||
      !png_image_finish_read(&image, nullptr, bitmap.Pixels(), static_cast<png_int_32>(image.width * 4), nullptr)) {
    std::string why = image.message;
    png_image_free(&image);
    throw PackError(file.string() + ": the PNG picture is damaged (" + why + ")");
  }
  return bitmap;
}

}  // namespace

Bytes LoadPictureAsBMP(const std::filesystem::path& file) {
  Bytes data = ReadFile(file);
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
    if (!DecodeBMP(data)) throw PackError(file.string() + ": a BMP picture that cannot be read");
    return data;  // stored as it is
  }
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0) {
    CBitmap32 bitmap = DecodePNG(data, file);
    bool translucent = false;
    for (int32_t i = 0, n = bitmap.Width() * bitmap.Height(); i < n && !translucent; ++i)
      translucent = (bitmap.Pixels()[i] >> 24) != 0xFF;
    return EncodeBMP(bitmap, translucent);
  }
  throw PackError(file.string() + ": only PNG and BMP pictures can be used here");
}

}  // namespace pack
