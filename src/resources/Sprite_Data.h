// What the runner and the game builder both do with a sprite's stored
// form: loading its frames from a picture file and working out its
// bounding box.
#pragma once

#include <cstdint>
#include <string>

#include "resources/Resource_Records.h"

// Loads the frames of a sprite from a picture file: a GIF gives all its
// frames; any other picture is cut into `strips` frames side by side (at
// least 1; a last partial column is dropped, and more strips than the
// picture has columns fail). On success the frames, width and height of
// `sprite` are replaced; on failure it is unchanged.
bool LoadSpriteFrames(records::SpriteData& sprite, const std::string& file, int32_t strips, bool transparent,
                      bool smooth);
// Recomputes the bounding box from the frames and the mode: manual keeps
// the stored box; automatic, for a transparent sprite, is the union of the
// frames' opaque pixels ((0, 0, 0, 0) without frames); otherwise the whole
// frame.
void UpdateBoundingBox(records::SpriteData& sprite);
