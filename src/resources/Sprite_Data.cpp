#include "resources/Sprite_Data.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/Platform_File.h"
#include "resources/Graphics_Image.h"
#include "resources/Graphics_Picture.h"

namespace {

bool HasGifExtension(const std::string& file) {
  if (file.size() < 4) return false;
  std::string ext = file.substr(file.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".gif";
}

// Widens `box` to every pixel of the frame with a non-zero alpha.
void WidenToOpaque(const CBitmap32& frame, BoundingBox& box) {
  for (int32_t y = 0; y < frame.Height(); ++y) {
    const uint32_t* row = frame.Row(y);
    int32_t first = 0;
    while (first < frame.Width() && (row[first] >> 24) == 0) ++first;
    if (first == frame.Width()) continue;
    int32_t last = frame.Width() - 1;
    while ((row[last] >> 24) == 0) --last;
    box.left = std::min(box.left, first);
    box.right = std::max(box.right, last);
    box.top = std::min(box.top, y);
    box.bottom = std::max(box.bottom, y);
  }
}

}  // namespace

bool LoadSpriteFrames(records::SpriteData& sprite, const std::string& file, int32_t strips, bool transparent,
                      bool smooth) {
  if (!platform::FileExists(file)) return false;
  if (HasGifExtension(file)) {
    std::optional<std::vector<CBitmap32>> frames = LoadGifFrames(file, transparent, smooth);
    if (!frames || frames->empty()) return false;
    sprite.width = frames->front().Width();
    sprite.height = frames->front().Height();
    sprite.frames = std::move(*frames);
    return true;
  }
  std::optional<CBitmap32> strip = LoadImageFile(file, transparent, smooth);
  if (!strip) return false;
  // The colour key has been taken once, from the whole strip; the frames are
  // its pieces side by side, and a last partial column is dropped.
  const int32_t count = std::max(strips, 1);
  const int32_t width = strip->Width() / count;
  if (width <= 0) return false;  // more strips than columns: no frame would have a pixel
  std::vector<CBitmap32> frames;
  frames.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) frames.push_back(SubImage(*strip, i * width, 0, width, strip->Height()));
  sprite.width = width;
  sprite.height = strip->Height();
  sprite.frames = std::move(frames);
  return true;
}

void UpdateBoundingBox(records::SpriteData& sprite) {
  if (sprite.bboxMode == 2) return;
  BoundingBox box;
  if (sprite.transparent && sprite.bboxMode == 0) {
    if (!sprite.frames.empty()) {
      // A fully transparent frame adds nothing, so a sprite of only such
      // frames keeps this inverted box.
      box = BoundingBox{sprite.width - 1, sprite.height - 1, 0, 0};
      for (const CBitmap32& frame : sprite.frames) WidenToOpaque(frame, box);
    }
  } else {
    box = BoundingBox{0, 0, sprite.width - 1, sprite.height - 1};
  }
  sprite.bboxLeft = box.left;
  sprite.bboxTop = box.top;
  sprite.bboxRight = box.right;
  sprite.bboxBottom = box.bottom;
}
