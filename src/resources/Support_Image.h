// What the sprite, background and font functions of the language share:
// refusing, with a message the game is shown, images too large to make,
// and the slots of a table that a replace may fill.
#pragma once

#include <cstdint>
#include <string>

class CSprite;

// True, after showing a non-fatal error, when an image of w x h pixels
// (sizes below 1 counting as 1) lies beyond the image limits.
bool RefuseImageSize(int64_t width, int64_t height);
// The non-fatal error for frames that a sprite refused to take because its
// frames would hold too many pixels together.
void ReportSpriteFull(const CSprite& sprite, int64_t added);
// True, after showing the surfaces' non-fatal error, when the surface does
// not exist.
bool RefuseMissingSurface(int32_t surface);
// After a picture file failed to load: when its header claims a size
// beyond the image limits, says so in a non-fatal error. Missing files and
// pictures that merely cannot be decoded fail silently.
void ExplainRefusedPicture(const std::string& file);

// Whether `index` names a slot of the table, empty or not.
template <class Table>
bool IsSlot(const Table& table, int64_t index) {
  return index >= 0 && index < table.Count();
}
