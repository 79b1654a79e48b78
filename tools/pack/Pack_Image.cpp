// Pictures of a project: the settings' pictures turned into the BMP files
// games store, and the pictures of sprites and backgrounds taken or
// written exactly as they are.
#include "Pack_Json.h"
#include "resources/Graphics_BMP.h"
#include "resources/Graphics_Picture.h"

namespace pack {

Bytes LoadPictureAsBMP(const std::filesystem::path& file) {
  Bytes data = ReadFile(file);
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
    if (!DecodeBMP(data)) throw PackError(file.string() + ": a BMP picture that cannot be read");
    return data;  // stored as it is
  }
  std::optional<Picture> picture = DecodePicture(data);
  if (!picture) throw PackError(file.string() + ": not a picture that can be read (PNG, BMP, JPEG or GIF)");
  const CBitmap32& image = picture->image;
  bool translucent = false;
  for (int32_t i = 0, n = image.Width() * image.Height(); i < n && !translucent; ++i)
    translucent = (image.Pixels()[i] >> 24) != 0xFF;
  return EncodeBMP(image, translucent);
}

CBitmap32 LoadPictureAsIs(const CProjectReader& r, const std::string& file, const std::string& where) {
  std::optional<Picture> picture = DecodePicture(r.File(file));
  if (!picture || !picture->image.Exists())
    throw PackError(where + ": " + r.Path(file).string() + " is not a picture that can be read (PNG, BMP, JPEG or GIF)");
  return std::move(picture->image);
}

std::string SavePicture(const CBitmap32& image, CProjectWriter& w, const std::string& folder, const std::string& base) {
  std::string file = w.NewFile(folder, base, ".png");
  w.Write(file, EncodePNG(image));
  return file;
}

}  // namespace pack
