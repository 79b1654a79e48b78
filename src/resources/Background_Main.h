// Backgrounds: single images with one texture, and the background table.
#pragma once

#include <cstdint>
#include <string>

#include "resources/Resource_Records.h"
#include "resources/Resource_Table.h"

class CStream;

// The image and flags are the stored record's; a background adds its
// texture, recreated at once whenever the image changes.
class CBackground : public records::BackgroundData {
public:
  int32_t texture = -1;

  CBackground() = default;
  // A background's texture is its own; copies are made with CopyFrom.
  CBackground(const CBackground&) = delete;
  CBackground& operator=(const CBackground&) = delete;
  ~CBackground();

  // A picture file (a GIF gives its first picture); false leaves the
  // background unchanged.
  bool LoadFromFile(const std::string& file, bool transparent, bool smooth, bool preload);
  // The image made from the bitmap, keeping its alpha when `is32`; false
  // (and no change) for an empty bitmap.
  bool LoadFromBitmap(const CBitmap32& bitmap, bool is32, bool transparent, bool smooth, bool preload);
  // max(1, w) x max(1, h) pixels of one Windows colour, opaque; false (and
  // no change) for a size beyond the image limits.
  bool SolidColor(int32_t width, int32_t height, int32_t color, bool preload);
  // One of the six gradients (kinds 0 to 5) from colour 1 to colour 2; false
  // as above.
  bool Gradient(int32_t width, int32_t height, int32_t color1, int32_t color2, int32_t kind, bool preload);
  // Lowers the alpha to the brightness of the other background's image.
  void AlphaFromBackground(const CBackground& other);
  void CopyFrom(const CBackground& other);
  // A copy of the image without its alpha; empty when there is no image.
  CBitmap32 ImageAsBitmap() const;

  void CreateTexture();
  void FreeTexture();

private:
  // A new image with its size and texture.
  void SetImage(CBitmap32 image);
  // An image made from colours: opaque, not smoothed.
  bool SetMadeImage(CBitmap32 image, bool preload);
};

extern CResourceTable<CBackground> g_Backgrounds;

// The operations of the background table, as for sprites.
// Appends a default background named "__newbackground" and its index.
int32_t BackgroundNew();
// Appends a background whose image is made from the bitmap (its alpha kept
// when `is32`); -1 (and no new slot) for an empty bitmap.
int32_t BackgroundAddFromBitmap(const CBitmap32& bitmap, bool is32, bool transparent, bool smooth, bool preload);
// Appends a background of one colour or a gradient (see SolidColor and
// Gradient); -1 (and no new slot) for a size beyond the image limits.
int32_t BackgroundAddColor(int32_t width, int32_t height, int32_t color, bool preload);
int32_t BackgroundAddGradient(int32_t width, int32_t height, int32_t color1, int32_t color2, int32_t kind,
                              bool preload);
// Appends a background loaded from a file; -1 (and no new slot) on failure.
int32_t BackgroundAddFromFile(const std::string& file, bool transparent, bool smooth, bool preload);
// Loads a file into the background at `index`, which must be a slot of the
// table; an empty slot gets a background (with no name) when the load works.
bool BackgroundReplace(int64_t index, const std::string& file, bool transparent, bool smooth, bool preload);
bool BackgroundDelete(int64_t index);
int32_t BackgroundDuplicate(int64_t index);
bool BackgroundAssign(int64_t target, int64_t source);

// The background section of the game data, images taken as stored; no
// textures are made here.
bool ReadBackgroundSection(CStream& s);
// Makes the textures of every background, once the graphics device exists.
void CreateBackgroundTextures();
