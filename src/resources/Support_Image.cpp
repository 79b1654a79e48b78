/*
 * Shows the game non-fatal runtime errors for images that are too large, a sprite whose frames
 * would exceed kMaxSpritePixels, a missing surface, and a picture file whose header claims a size
 * beyond the limits. The checks return true when they refused and showed the error, so a caller
 * can stop at once.
 */
#include "resources/Support_Image.h"

#include <algorithm>
#include <optional>

#include "code/Code_Error.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Platform_File.h"
#include "resources/Graphics_Image.h"
#include "resources/Graphics_Picture.h"
#include "resources/Sprite_Main.h"

namespace {

// Writes a size as, for instance, "640 x 480".
std::string Size(int64_t width, int64_t height) { return std::to_string(width) + " x " + std::to_string(height); }

// Built once from kMaxImageSide and kMaxImagePixels and appended to every size message.
const std::string kLimits = " (the limit is " + std::to_string(kMaxImageSide) + " pixels a side and " +
                            std::to_string(kMaxImagePixels) + " pixels in all).";

}  // namespace

bool RefuseImageSize(int64_t width, int64_t height) {
  // Sizes below 1 count as 1 for the check, so 0 x 5 is checked as 1 x 5 and passes, while the
  // message would still show the sizes as given.
  if (ImageSizeAllowed(std::max<int64_t>(width, 1), std::max<int64_t>(height, 1))) return false;
  ShowRuntimeError("Image of " + Size(width, height) + " pixels is too large" + kLimits, false);
  return true;
}

void ReportSpriteFull(const CSprite& sprite, int64_t added) {
  ShowRuntimeError("Sprite of " + std::to_string(sprite.FrameCount()) + " frames of " +
                       Size(sprite.width, sprite.height) + " pixels cannot take " + std::to_string(added) +
                       " more (the limit is " + std::to_string(kMaxSpritePixels) + " pixels in all frames).",
                   false);
}

bool RefuseMissingSurface(int32_t surface) {
  if (SurfaceExists(surface)) return false;
  ShowRuntimeError("Trying to use non-existing surface.", false);
  return true;
}

void ExplainRefusedPicture(const std::string& file) {
  // The header is read from the resolved path; the message names the file as the game gave it.
  std::optional<PictureSize> size = ClaimedPictureFileSize(platform::ResolveGamePath(file));
  // No claimed size, as for a missing or unreadable header, or a size within the limits, means no
  // message.
  if (!size || ImageSizeAllowed(size->width, size->height)) return;
  ShowRuntimeError("Picture file " + file + " claims " + Size(size->width, size->height) + " pixels, too large" +
                       kLimits,
                   false);
}
