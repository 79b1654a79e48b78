/*
 * Keeps the sprite table and the sprites in it. A change of a sprite's frames (a load, an added
 * frame, a merge) ends in FramesChanged, which rebuilds the textures, the bounding box and the
 * masks from the frames in that order; a load first takes its settings, so the new flags drive all
 * three. The table functions make, fill, replace, copy and delete slots around CSprite's methods.
 * ReadSpriteSection takes records as stored and hands each frame's pixel inflating and mask
 * building to jobs, while CreateSpriteTextures makes the textures later in a pass of its own.
 */
#include "resources/Sprite_Main.h"

#include <memory>

#include "platform/Platform_File.h"
#include "resources/Resource_Section.h"
#include "resources/Resource_Staged.h"
#include "resources/Resource_Textures.h"
#include "resources/Sprite_Data.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

CResourceTable<CSprite> g_Sprites;

namespace {
constexpr const char* kNewSpritePrefix = "__newsprite";
}  // namespace

CSprite::~CSprite() { FreeTextures(); }

// C++ `%` keeps the sign of n, so a negative remainder is shifted up once; with 3 frames, n = -1
// gives -1 % 3 = -1, then 2, and n = 7 gives 1.
int32_t CSprite::WrapFrame(int64_t n) const {
  const int64_t count = FrameCount();
  if (count == 0) return -1;
  int64_t r = n % count;
  if (r < 0) r += count;
  return static_cast<int32_t>(r);
}

// textures can be shorter than frames, as after ReadSpriteSection before CreateSpriteTextures, so
// a wrapped frame outside them gives -1.
int32_t CSprite::Texture(int64_t n) const {
  int32_t frame = WrapFrame(n);
  if (frame < 0 || static_cast<size_t>(frame) >= textures.size()) return -1;
  return textures[static_cast<size_t>(frame)];
}

void CSprite::SetBoundingBoxMode(int32_t mode) {
  // Switching to mode 2 keeps the present box, because UpdateBoundingBox returns at once in manual
  // mode.
  if (mode < 0 || mode > 2 || mode == bboxMode) return;
  bboxMode = mode;
  UpdateBoundingBox(*this);
}

void CSprite::SetOrigin(int32_t x, int32_t y) {
  xOrigin = x;
  yOrigin = y;
}

void CSprite::SetBoundingBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // In modes 0 and 1 the box would be recomputed at the next frames change, so a set box would not
  // last.
  if (bboxMode != 2) return;
  bboxLeft = left;
  bboxTop = top;
  bboxRight = right;
  bboxBottom = bottom;
}

void CSprite::SetPrecise(bool flag) {
  if (flag == precise) return;
  precise = flag;
  // BuildMasks drops every mask and builds them again only when the sprite is both precise and
  // transparent.
  BuildMasks();
}

CBitmap32 CSprite::FrameAsBitmap(int64_t n) const {
  if (n < 0 || n >= FrameCount()) return {};
  return ImageFrom24(frames[static_cast<size_t>(n)], false, false);
}

BoundingBox CSprite::FrameBoundingBox(int64_t n) const {
  if (n < 0 || n >= FrameCount()) return {};
  return OpaqueBoundingBox(frames[static_cast<size_t>(n)]);
}

void CSprite::TakeLoadSettings(bool newPrecise, bool newTransparent, bool smooth, bool newPreload, int32_t newXOrigin,
                               int32_t newYOrigin) {
  // Mode 0 makes FramesChanged compute the box anew from the loaded frames and the new transparent
  // flag.
  bboxMode = 0;
  precise = newPrecise;
  transparent = newTransparent;
  smoothEdges = smooth;
  preload = newPreload;
  xOrigin = newXOrigin;
  yOrigin = newYOrigin;
}

bool CSprite::LoadFromFile(const std::string& file, int32_t strips, bool newPrecise, bool newTransparent, bool smooth,
                           bool newPreload, int32_t newXOrigin, int32_t newYOrigin) {
  // The settings are taken only after the frames loaded, so a failed load keeps the old flags and
  // origin as well as the old frames.
  if (!LoadSpriteFrames(*this, platform::ResolveGamePath(file), strips, newTransparent, smooth)) return false;
  TakeLoadSettings(newPrecise, newTransparent, smooth, newPreload, newXOrigin, newYOrigin);
  FramesChanged();
  return true;
}

bool CSprite::LoadFromBitmap(const CBitmap32& bitmap, bool is32, bool newPrecise, bool newTransparent, bool smooth,
                             bool newPreload, int32_t newXOrigin, int32_t newYOrigin) {
  if (!bitmap.Exists()) return false;
  frames.clear();
  frames.push_back(is32 ? ImageFrom32(bitmap, newTransparent, smooth) : ImageFrom24(bitmap, newTransparent, smooth));
  width = bitmap.Width();
  height = bitmap.Height();
  TakeLoadSettings(newPrecise, newTransparent, smooth, newPreload, newXOrigin, newYOrigin);
  FramesChanged();
  return true;
}

bool CSprite::AddFrameFromBitmap(const CBitmap32& bitmap, bool is32) {
  if (!bitmap.Exists()) return false;
  // The frame is made with the sprite's present transparent and smooth flags, not new ones.
  CBitmap32 frame = is32 ? ImageFrom32(bitmap, transparent, smoothEdges) : ImageFrom24(bitmap, transparent, smoothEdges);
  if (frames.empty()) {
    width = bitmap.Width();
    height = bitmap.Height();
  }
  // With 10 frames of 100 x 50, one more needs (10 + 1) * 100 * 50 = 55000 pixels within
  // kMaxSpritePixels.
  if (!HasRoomFor(1, width, height)) return false;
  CBitmap32 resized = Resized(frame, width, height);
  if (!resized.Exists()) return false;  // a size beyond the image limits
  frames.push_back(std::move(resized));
  FramesChanged();
  return true;
}

bool CSprite::Merge(const CSprite& other) {
  // A sprite without frames takes the other's size.
  const int32_t w = frames.empty() ? other.width : width;
  const int32_t h = frames.empty() ? other.height : height;
  // For a sprite merged with itself, the count checked is its own, so the check covers the doubled
  // frames.
  if (!HasRoomFor(other.FrameCount(), w, h)) return false;
  // All copies are made before any is added, so that a sprite merged with
  // itself doubles its frames, and a size beyond the image limits changes
  // nothing.
  std::vector<CBitmap32> added;
  added.reserve(other.frames.size());
  for (const CBitmap32& frame : other.frames) {
    added.push_back(Resized(frame, w, h));
    // Returning here drops the copies already made, and frames, width and height stay untouched.
    if (!added.back().Exists()) return false;
  }
  width = w;
  height = h;
  frames.insert(frames.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  FramesChanged();
  return true;
}

bool CSprite::HasRoomFor(int64_t count, int64_t w, int64_t h) const {
  // A size outside 1 to kMaxImageSide is accepted only when nothing is added, as when an empty
  // sprite is merged. The product is taken in 64 bits so large counts and sides cannot wrap.
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return count == 0;
  return (FrameCount() + count) * w * h <= kMaxSpritePixels;
}

void CSprite::AlphaFromSprite(const CSprite& other) {
  if (other.frames.empty()) return;
  const size_t count = other.frames.size();
  // With 5 frames here and 2 in the other, frames 0 to 4 take alpha from the other's frames 0, 1,
  // 0, 1, 0. Only the textures are rebuilt, since the pixels changed.
  for (size_t i = 0; i < frames.size(); ++i) AlphaFrom(frames[i], other.frames[i % count]);
  CreateTextures();
}

void CSprite::CopyFrom(const CSprite& other) {
  // Copying onto itself returns before its textures are freed.
  if (&other == this) return;
  FreeTextures();
  // Only the SpriteData part is assigned; masks and textures stay this sprite's own and are
  // rebuilt from the copied frames below.
  static_cast<records::SpriteData&>(*this) = other;
  CreateTextures();
  BuildMasks();
}

void CSprite::CreateTextures() {
  // Starting from nothing keeps exactly one entry per frame in frame order, which Texture relies
  // on.
  FreeTextures();
  textures.reserve(frames.size());
  for (const CBitmap32& frame : frames) {
    // An empty frame gets -1 and no texture call; preloading is asked only for a texture that was
    // made.
    int32_t texture = frame.Exists() ? CreateImageTexture(frame) : -1;
    if (texture >= 0 && preload) PreloadTexture(texture);
    textures.push_back(texture);
  }
}

void CSprite::FreeTextures() {
  for (int32_t texture : textures) FreeTexture(texture);
  textures.clear();
}

void CSprite::BuildMasks() {
  // When PrepareMasks refuses, masks stay empty and masksBuilt false.
  if (!PrepareMasks()) return;
  for (size_t i = 0; i < frames.size(); ++i) BuildMask(i);
}

bool CSprite::PrepareMasks() {
  masks.clear();
  masksBuilt = false;
  if (!precise || !transparent || frames.empty()) return false;
  masks.resize(frames.size());
  masksBuilt = true;
  return true;
}

void CSprite::FramesChanged() {
  CreateTextures();
  UpdateBoundingBox(*this);
  BuildMasks();
}

int32_t SpriteNew() { return g_Sprites.AppendNamed(std::make_unique<CSprite>(), kNewSpritePrefix); }

int32_t SpriteAddFromBitmap(const CBitmap32& bitmap, bool is32, bool precise, bool transparent, bool smooth,
                            bool preload, int32_t xOrigin, int32_t yOrigin) {
  // Checked before a slot is taken; LoadFromBitmap can then only succeed, so its result is not
  // looked at.
  if (!bitmap.Exists()) return -1;
  int32_t index = SpriteNew();
  g_Sprites.Get(index)->LoadFromBitmap(bitmap, is32, precise, transparent, smooth, preload, xOrigin, yOrigin);
  return index;
}

int32_t SpriteAddFromFile(const std::string& file, int32_t strips, bool precise, bool transparent, bool smooth,
                          bool preload, int32_t xOrigin, int32_t yOrigin) {
  // The slot is appended before the load and removed again on failure, so a failed add leaves the
  // table's count as it was.
  int32_t index = SpriteNew();
  if (g_Sprites.Get(index)->LoadFromFile(file, strips, precise, transparent, smooth, preload, xOrigin, yOrigin))
    return index;
  g_Sprites.RemoveLast();
  return -1;
}

bool SpriteReplace(int64_t index, const std::string& file, int32_t strips, bool precise, bool transparent,
                   bool smooth, bool preload, int32_t xOrigin, int32_t yOrigin) {
  if (index < 0 || index >= g_Sprites.Count()) return false;
  // A sprite already in the slot is loaded in place; LoadFromFile leaves it as it was when the
  // file fails.
  if (CSprite* sprite = g_Sprites.Get(index))
    return sprite->LoadFromFile(file, strips, precise, transparent, smooth, preload, xOrigin, yOrigin);
  // An empty slot is filled only when the file loads, so that a failed
  // replace leaves it as empty as it was.
  auto sprite = std::make_unique<CSprite>();
  if (!sprite->LoadFromFile(file, strips, precise, transparent, smooth, preload, xOrigin, yOrigin)) return false;
  g_Sprites.Set(index, std::move(sprite), std::string());
  return true;
}

bool SpriteDelete(int64_t index) { return g_Sprites.Delete(index); }

int32_t SpriteDuplicate(int64_t index) {
  // An empty or absent slot gives no source and -1.
  const CSprite* source = g_Sprites.Get(index);
  if (!source) return -1;
  auto copy = std::make_unique<CSprite>();
  copy->CopyFrom(*source);
  return g_Sprites.AppendNamed(std::move(copy), kNewSpritePrefix);
}

bool SpriteAssign(int64_t target, int64_t source) {
  const CSprite* from = g_Sprites.Get(source);
  if (!from || target < 0 || target >= g_Sprites.Count()) return false;
  // An empty target slot gets a default sprite first; with target equal to source, CopyFrom
  // returns at once.
  CSprite* to = g_Sprites.GetOrCreate(target, [] { return std::make_unique<CSprite>(); });
  to->CopyFrom(*from);
  return true;
}

namespace {
// The record is read straight into the sprite, so the frames' pixels are
// never copied on the way. Each frame is then finished by a job of its own:
// its pixels inflated, and its mask built from them.
bool ReadSpriteRecord(CStream& s, int32_t index, const std::string& name, CStagedRecords<CSprite>& staged) {
  auto sprite = std::make_unique<CSprite>();
  records::PendingImages pending;
  if (!ReadWithPendingImages(pending, [&] { return records::ReadSpritePending(s, *sprite, pending); })) return false;
  CSprite* target = sprite.get();
  // The masks are sized before any job runs, so each job's BuildMask writes only its own slot and
  // never resizes the vector.
  const bool withMasks = target->PrepareMasks();
  std::vector<CWorkBatch::Job> jobs;
  size_t next = 0;
  for (size_t i = 0; i < target->frames.size(); ++i) {
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(target->frames[i].Pixels());
    // Pending blocks are matched to frames in frame order by their pixel pointer; a frame with no
    // block of its own is empty.
    if (next < pending.size() && pending[next].pixels == pixels) {
      // Each job holds a raw pointer to the sprite, which the staged records own once it is added
      // below.
      jobs.push_back([target, i, withMasks, block = pending[next++]] {
        records::InflatePixels(block);
        if (withMasks) target->BuildMask(i);
      });
    } else if (withMasks) {
      target->BuildMask(i);  // an empty frame: nothing to wait for
    }
  }
  staged.Add(index, name, std::move(sprite), std::move(jobs));
  return true;
}
}  // namespace

bool ReadSpriteSection(CStream& s) {
  // The table is emptied first, so only the section's records fill it.
  g_Sprites.Clear();
  return ReadStagedSection(s, format::kSpriteSectionVersion, g_Sprites, ReadSpriteRecord);
}

void CreateSpriteTextures() {
  // Empty slots are skipped.
  for (int32_t i = 0; i < g_Sprites.Count(); ++i)
    if (CSprite* sprite = g_Sprites.Get(i)) sprite->CreateTextures();
}
