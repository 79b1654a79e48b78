// Sprites in project folders: the picture files of the frames, their
// transparency, the origin and the bounding box.
#include "Pack_Json.h"
#include "resources/Graphics_Image.h"
#include "resources/Sprite_Data.h"

namespace pack {

namespace {

// The index is SpriteData::bboxMode. Index 2 ("manual") makes LoadResource demand an explicit
// "bbox".
constexpr const char* kBBoxModes[] = {"automatic", "full", "manual"};

// Appends the frames of one picture file (a GIF gives all of its own),
// with their transparency as the authoring tool computes it. Frames after
// the first take its size.
void AddFrames(records::SpriteData& sprite, const CProjectReader& r, const std::string& file, int32_t strips) {
  std::filesystem::path path = r.Path(file);
  (void)r.File(file);  // a missing file is named as such
  records::SpriteData loaded;
  // The transparency depends on sprite.transparent and sprite.smoothEdges, so LoadResource reads
  // those fields before it reads any frames.
  if (!LoadSpriteFrames(loaded, path.string(), strips, sprite.transparent, sprite.smoothEdges))
    throw PackError(path.string() + ": not a picture that can be read (PNG, BMP, JPEG or GIF)");
  // The first picture loaded sets the sprite's size. Every later frame of another size goes
  // through Resized, so all frames share that size.
  if (sprite.frames.empty()) {
    sprite.width = loaded.width;
    sprite.height = loaded.height;
  }
  for (CBitmap32& frame : loaded.frames) {
    if (frame.Width() != sprite.width || frame.Height() != sprite.height)
      sprite.frames.push_back(Resized(frame, sprite.width, sprite.height));
    else
      sprite.frames.push_back(std::move(frame));
  }
}

std::string FileName(const json& v, const std::string& where) {
  // Both a non-string and an empty string are rejected, and the error names the JSON location
  // passed in.
  if (!v.is_string() || v.get<std::string>().empty()) throw PackError(where + ": expected a file name");
  return v.get<std::string>();
}

}  // namespace

// "alpha": "as_is" takes the pixels of the files exactly as they are, the
// way --unpack writes them; the default "key" computes the transparency.
bool AlphaAsIs(Fields& f) {
  const json* alpha = f.Find("alpha");
  // A missing key and "key" both mean computed transparency. Any other value throws.
  if (!alpha || *alpha == "key") return false;
  if (*alpha == "as_is") return true;
  throw PackError(f.Where("alpha") + ": expected \"key\" or \"as_is\"");
}

void LoadResource(Fields& f, CProjectReader& r, records::SpriteData& out) {
  f.Bool("transparent", out.transparent);
  f.Bool("smooth_edges", out.smoothEdges);
  f.Bool("preload", out.preload);
  f.Bool("precise", out.precise);
  f.Choice("bbox_mode", out.bboxMode, kBBoxModes);
  bool asIs = AlphaAsIs(f);
  // stripsGiven tells an explicit "strips" apart from the default of 1. It is needed because
  // strips may only be given for a single file without "as_is".
  bool stripsGiven = f.Has("strips");
  int32_t strips = 1;
  f.Int("strips", strips);
  if (strips < 1) throw PackError(f.Where("strips") + ": expected 1 or more");

  if (const json* frames = f.Find("frames")) {
    std::string where = f.Where("frames");
    if (frames->is_string()) {
      if (asIs && stripsGiven) throw PackError(f.Where("strips") + ": pictures taken as they are are not cut in strips");
      // Without "as_is", a single file is cut into strips frames. With "as_is", it gives exactly
      // one frame.
      if (asIs) out.frames.push_back(LoadPictureAsIs(r, FileName(*frames, where), where));
      else AddFrames(out, r, FileName(*frames, where), strips);
    } else if (frames->is_array()) {
      // Each entry in a list is loaded with one strip, though a GIF entry still adds all of its
      // own frames.
      if (stripsGiven) throw PackError(f.Where("strips") + ": only one picture file (not a list) is cut in strips");
      for (size_t i = 0; i < frames->size(); ++i) {
        const json& entry = (*frames)[i];
        std::string at = where + "[" + std::to_string(i) + "]";
        // An empty frame, which only a game file can hold.
        if (entry.is_null() && asIs) out.frames.emplace_back();
        else if (asIs) out.frames.push_back(LoadPictureAsIs(r, FileName(entry, at), at));
        else AddFrames(out, r, FileName(entry, at), 1);
      }
    } else {
      throw PackError(where + ": expected a picture file or a list of them");
    }
  }
  // In as-is mode nothing else has set the size, so it comes from the first frame that exists. The
  // "width" and "height" keys read next can still replace it.
  if (asIs) {
    for (const CBitmap32& frame : out.frames)
      if (frame.Exists()) {
        out.width = frame.Width();
        out.height = frame.Height();
        break;
      }
  }
  f.Int("width", out.width);
  f.Int("height", out.height);
  // The current origin acts as the default, so that origin is kept when "origin" is absent.
  int32_t origin[2] = {out.xOrigin, out.yOrigin};
  if (f.Ints("origin", origin)) {
    out.xOrigin = origin[0];
    out.yOrigin = origin[1];
  }
  // An explicit "bbox" is taken as it is. Without one, manual mode throws, and every other mode
  // computes the box from the frames.
  int32_t box[4] = {};
  if (f.Ints("bbox", box)) {
    out.bboxLeft = box[0];
    out.bboxTop = box[1];
    out.bboxRight = box[2];
    out.bboxBottom = box[3];
  } else if (out.bboxMode == 2) {
    throw PackError(f.Where() + ": a manual bounding box (bbox_mode \"manual\") needs its \"bbox\" [left, top, right, bottom]");
  } else {
    UpdateBoundingBox(out);
  }
}

void SaveResource(json& j, const records::SpriteData& v, CProjectWriter& w, const std::string& base) {
  json frames = json::array();
  // With several frames the pictures go in their own folder under "sprites", named from base and
  // holding "0", "1", "2" and so on. A single frame is written straight into "sprites" under base.
  std::string folder = v.frames.size() > 1 ? w.NewFile("sprites", base, "") : "sprites";
  for (size_t i = 0; i < v.frames.size(); ++i) {
    if (!v.frames[i].Exists()) frames.push_back(nullptr);
    else frames.push_back(SavePicture(v.frames[i], w, folder, v.frames.size() > 1 ? std::to_string(i) : base));
  }
  j["frames"] = std::move(frames);
  // Frames are always saved as their exact pixels, so loading must take them as they are. The
  // saved JSON therefore never carries "strips".
  j["alpha"] = "as_is";
  // This mirrors LoadResource's as-is sizing, so width and height are written only when they
  // differ from the first existing frame (or from 1 when no frame exists).
  int32_t width = 1, height = 1;
  for (const CBitmap32& frame : v.frames)
    if (frame.Exists()) {
      width = frame.Width();
      height = frame.Height();
      break;
    }
  if (v.width != width) j["width"] = v.width;
  if (v.height != height) j["height"] = v.height;
  j["transparent"] = v.transparent;
  j["smooth_edges"] = v.smoothEdges;
  j["preload"] = v.preload;
  j["precise"] = v.precise;
  j["bbox_mode"] = v.bboxMode >= 0 && v.bboxMode < 3 ? json(kBBoxModes[v.bboxMode]) : json(v.bboxMode);
  // The box is left out when the frames give it anyway, so that it follows
  // when the pictures are changed.
  records::SpriteData computed = v;
  UpdateBoundingBox(computed);
  // The box is also written whenever the mode is manual or outside 0 to 1. A manual box is never
  // recomputed on loading.
  if (v.bboxMode < 0 || v.bboxMode > 1 || computed.bboxLeft != v.bboxLeft || computed.bboxTop != v.bboxTop ||
      computed.bboxRight != v.bboxRight || computed.bboxBottom != v.bboxBottom)
    j["bbox"] = {v.bboxLeft, v.bboxTop, v.bboxRight, v.bboxBottom};
  j["origin"] = {v.xOrigin, v.yOrigin};
}

void ListResource(const records::SpriteData& v, CListing& out) {
  out.Line("size") << v.width << " x " << v.height << "\n";
  out.Line("origin") << v.xOrigin << ", " << v.yOrigin << "\n";
  out.Bool("transparent", v.transparent);
  out.Bool("smooth_edges", v.smoothEdges);
  out.Bool("preload", v.preload);
  out.Bool("precise", v.precise);
  std::string mode = std::to_string(v.bboxMode);
  if (v.bboxMode >= 0 && v.bboxMode < 3) mode += std::string(" (") + kBBoxModes[v.bboxMode] + ")";
  out.Line("bbox_mode") << mode << "\n";
  out.Line("bbox") << "left " << v.bboxLeft << ", top " << v.bboxTop << ", right " << v.bboxRight << ", bottom "
                   << v.bboxBottom << "\n";
  out.Line("frames") << v.frames.size() << "\n";
  // In and Out bracket the per-frame items, which are listed one per frame index.
  out.In();
  for (size_t i = 0; i < v.frames.size(); ++i) {
    std::ostringstream& line = out.Item(i);
    if (v.frames[i].Exists()) line << v.frames[i].Width() << " x " << v.frames[i].Height() << "\n";
    else line << "empty\n";
  }
  out.Out();
}

}  // namespace pack
