// Sprites: animated images with an origin, a bounding box and collision
// masks, and the sprite table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/Graphics_Image.h"
#include "resources/Graphics_Mask.h"
#include "resources/Resource_Records.h"
#include "resources/Resource_Table.h"

class CStream;

// The frames, flags and bounding box are the stored record's; a sprite adds
// what only the running game needs: collision masks and one texture per
// frame. Every change of the frames recreates the textures and masks at
// once, and the bounding box unless it is manual.
class CSprite : public records::SpriteData {
public:
  std::vector<CMask> masks;        // one per frame, when precise and transparent
  bool masksBuilt = false;
  std::vector<int32_t> textures;  // one per frame; -1 where there is none

  CSprite() = default;
  // A sprite's textures are its own; copies are made with CopyFrom.
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;
  ~CSprite();

  int32_t FrameCount() const { return static_cast<int32_t>(frames.size()); }
  // A frame number brought into 0 to count - 1 (frame -1 is the last one);
  // -1 when there are no frames. Every operation that draws or takes the
  // texture of a frame goes through it.
  int32_t WrapFrame(int64_t n) const;
  // The texture of frame n (wrapped); -1 without frames or texture.
  int32_t Texture(int64_t n) const;

  // Mode 0 automatic, 1 full image, 2 manual; other values and the current
  // mode are ignored. The bounding box follows at once.
  void SetBoundingBoxMode(int32_t mode);
  // Moves the origin; frames, bounding box and masks stay as they are.
  void SetOrigin(int32_t x, int32_t y);
  // Only a manual bounding box can be set.
  void SetBoundingBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetPrecise(bool flag);

  // A copy of frame n without its alpha (alpha 255 everywhere); empty when n
  // is not a frame.
  CBitmap32 FrameAsBitmap(int64_t n) const;
  // The box of frame n's opaque pixels; all zeros when n is not a frame.
  BoundingBox FrameBoundingBox(int64_t n) const;

  // The frames of a picture file (a GIF gives all its frames, any other
  // picture is cut into `strips`); false leaves the sprite unchanged.
  bool LoadFromFile(const std::string& file, int32_t strips, bool precise, bool transparent, bool smooth,
                    bool preload, int32_t xOrigin, int32_t yOrigin);
  // One frame made from the bitmap, keeping its alpha when `is32`; false
  // (and no change) for an empty bitmap.
  bool LoadFromBitmap(const CBitmap32& bitmap, bool is32, bool precise, bool transparent, bool smooth, bool preload,
                      int32_t xOrigin, int32_t yOrigin);
  // Appends a frame made from the bitmap with the sprite's own flags,
  // resized to the sprite's size (the first frame gives the size); false
  // (and no change) for an empty bitmap, a size beyond the image limits or
  // frames that would hold more than kMaxSpritePixels together.
  bool AddFrameFromBitmap(const CBitmap32& bitmap, bool is32);
  // Appends copies of the other sprite's frames, resized to this one's size;
  // false (and no change) when that size is beyond the image limits or the
  // frames would hold more than kMaxSpritePixels together.
  bool Merge(const CSprite& other);
  // Whether `count` more frames of w x h pixels stay within
  // kMaxSpritePixels together with the present ones.
  bool HasRoomFor(int64_t count, int64_t width, int64_t height) const;
  // Frame i takes its alpha from the brightness of the other's frame
  // i mod (its count). The bounding box and masks stay as they were.
  void AlphaFromSprite(const CSprite& other);
  // Every field and a deep copy of every frame; the bounding box is copied.
  void CopyFrom(const CSprite& other);

  void CreateTextures();
  void FreeTextures();
  void BuildMasks();
  // BuildMasks in two halves, for frames whose masks are built elsewhere:
  // the empty masks (none when the sprite is not precise and transparent,
  // or has no frames; false then), and the mask of one frame.
  bool PrepareMasks();
  void BuildMask(size_t frame) { masks[frame] = CMask(frames[frame]); }

private:
  // The settings of a load from a file or a bitmap, in automatic mode.
  void TakeLoadSettings(bool precise, bool transparent, bool smooth, bool preload, int32_t xOrigin, int32_t yOrigin);
  // After the frames changed: textures, bounding box, masks.
  void FramesChanged();
};

extern CResourceTable<CSprite> g_Sprites;

// The operations of the sprite table. Indices follow the table's rules:
// nothing is ever renumbered.
// Appends a default sprite named "__newsprite" and its index.
int32_t SpriteNew();
// Appends a sprite of one frame made from the bitmap (its alpha kept when
// `is32`); -1 (and no new slot) for an empty bitmap.
int32_t SpriteAddFromBitmap(const CBitmap32& bitmap, bool is32, bool precise, bool transparent, bool smooth,
                            bool preload, int32_t xOrigin, int32_t yOrigin);
// Appends a sprite loaded from a file; -1 (and no new slot) on failure.
int32_t SpriteAddFromFile(const std::string& file, int32_t strips, bool precise, bool transparent, bool smooth,
                          bool preload, int32_t xOrigin, int32_t yOrigin);
// Loads a file into the sprite at `index`, which must be a slot of the
// table; an empty slot gets a sprite (with no name) when the load works.
bool SpriteReplace(int64_t index, const std::string& file, int32_t strips, bool precise, bool transparent,
                   bool smooth, bool preload, int32_t xOrigin, int32_t yOrigin);
bool SpriteDelete(int64_t index);
// A deep copy appended as by SpriteNew; -1 when the sprite does not exist.
int32_t SpriteDuplicate(int64_t index);
// Copies the source sprite over the target slot, which keeps its name.
bool SpriteAssign(int64_t target, int64_t source);

// The sprite section of the game data: records are taken as stored (no
// colour key, no bounding box computed); only the masks are built. No
// textures are made here.
bool ReadSpriteSection(CStream& s);
// Makes the textures of every sprite, once the graphics device exists.
void CreateSpriteTextures();
