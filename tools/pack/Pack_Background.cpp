// Backgrounds in project folders: one picture file and its transparency.
#include "Pack_Json.h"
#include "resources/Graphics_Picture.h"

namespace pack {

void LoadResource(Fields& f, CProjectReader& r, records::BackgroundData& out) {
  f.Bool("transparent", out.transparent);
  f.Bool("smooth_edges", out.smoothEdges);
  f.Bool("preload", out.preload);
  // "transparent" and "smooth_edges" are read before the image because decoding a file uses them.
  bool asIs = AlphaAsIs(f);
  if (const json* image = f.Find("image")) {
    std::string where = f.Where("image");
    // A null image is accepted only together with the as-is alpha setting.
    if (image->is_null() && asIs) {
      out.image = CBitmap32();  // an empty image, which only a game file can hold
    } else {
      if (!image->is_string() || image->get<std::string>().empty()) throw PackError(where + ": expected a file name");
      std::string file = image->get<std::string>();
      if (asIs) {
        out.image = LoadPictureAsIs(r, file, where);
      } else {
        std::filesystem::path path = r.Path(file);
        (void)r.File(file);  // a missing file is named as such
        out.image = LoadImageFile(path.string(), out.transparent, out.smoothEdges);
        if (!out.image) throw PackError(path.string() + ": not a picture that can be read (PNG, BMP, JPEG or GIF)");
      }
      // The size comes from the picture; "width" and "height" below can override it.
      out.width = out.image->Width();
      out.height = out.image->Height();
    }
  }
  f.Int("width", out.width);
  f.Int("height", out.height);
}

// Width and height are written only when they differ from the picture's size, which is 0 x 0
// without a stored picture, just as LoadResource derives them.
void SaveResource(json& j, const records::BackgroundData& v, CProjectWriter& w, const std::string& base) {
  int32_t width = 0, height = 0;
  if (v.image) {
    if (v.image->Exists()) {
      j["image"] = SavePicture(*v.image, w, "backgrounds", base);
      width = v.image->Width();
      height = v.image->Height();
    } else {
      j["image"] = nullptr;
    }
    // Every stored image is saved with as-is alpha, so loading it keeps its pixels and
    // transparency unchanged.
    j["alpha"] = "as_is";
  }
  if (v.width != width) j["width"] = v.width;
  if (v.height != height) j["height"] = v.height;
  j["transparent"] = v.transparent;
  j["smooth_edges"] = v.smoothEdges;
  j["preload"] = v.preload;
}

void ListResource(const records::BackgroundData& v, CListing& out) {
  out.Line("size") << v.width << " x " << v.height << "\n";
  out.Bool("transparent", v.transparent);
  out.Bool("smooth_edges", v.smoothEdges);
  out.Bool("preload", v.preload);
  std::ostringstream& line = out.Line("image");
  if (!v.image) line << "none\n";
  else if (!v.image->Exists()) line << "empty\n";
  else line << v.image->Width() << " x " << v.image->Height() << "\n";
}

}  // namespace pack
