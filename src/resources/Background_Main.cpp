/*
 * Keeps the background table and the operations on it; each background holds an image and a
 * texture made from that image. Every new image goes through SetImage, which sets width and height
 * and rebuilds the texture, so the texture follows the image. Table functions build a background,
 * let it load, and append or set it; on a failed load the new slot is removed again or the table
 * is left as it was. Records read from the section get no texture from this code;
 * CreateBackgroundTextures makes them afterwards.
 */
#include "resources/Background_Main.h"

#include <memory>
#include <optional>

#include "platform/Platform_File.h"
#include "resources/Graphics_Image.h"
#include "resources/Graphics_Picture.h"
#include "resources/Resource_Section.h"
#include "resources/Resource_Staged.h"
#include "resources/Resource_Textures.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

// Indices are slots that may be empty, in which case Get returns null.
CResourceTable<CBackground> g_Backgrounds;

namespace {

constexpr const char* kNewBackgroundPrefix = "__newbackground";

// Appends a new background and lets `load` fill it; a load that fails
// takes the slot away again.
template <class Load>
int32_t AddLoaded(Load load) {
  // The slot is appended before the load so the load fills it in place; RemoveLast takes back the
  // right slot only because nothing else is appended in between.
  int32_t index = BackgroundNew();
  if (load(*g_Backgrounds.Get(index))) return index;
  g_Backgrounds.RemoveLast();
  return -1;
}

}  // namespace

CBackground::~CBackground() { FreeTexture(); }

// Width and height are read before the move, since newImage is moved from on the next line.
void CBackground::SetImage(CBitmap32 newImage) {
  width = newImage.Width();
  height = newImage.Height();
  image = std::move(newImage);
  CreateTexture();
}

// The flags are stored only after the image has decoded, so a failed load leaves the background as
// it was.
bool CBackground::LoadFromFile(const std::string& name, bool newTransparent, bool smooth, bool newPreload) {
  const std::string file = platform::ResolveGamePath(name);
  if (!platform::FileExists(file)) return false;
  std::optional<CBitmap32> loaded = LoadImageFile(file, newTransparent, smooth);
  if (!loaded) return false;
  transparent = newTransparent;
  smoothEdges = smooth;
  preload = newPreload;
  SetImage(std::move(*loaded));
  return true;
}

bool CBackground::LoadFromBitmap(const CBitmap32& bitmap, bool is32, bool newTransparent, bool smooth,
                                 bool newPreload) {
  if (!bitmap.Exists()) return false;
  transparent = newTransparent;
  smoothEdges = smooth;
  preload = newPreload;
  // ImageFrom32 keeps the bitmap's alpha; ImageFrom24 does not.
  SetImage(is32 ? ImageFrom32(bitmap, newTransparent, smooth) : ImageFrom24(bitmap, newTransparent, smooth));
  return true;
}

bool CBackground::SolidColor(int32_t w, int32_t h, int32_t color, bool newPreload) {
  return SetMadeImage(SolidImage(w, h, color), newPreload);
}

bool CBackground::Gradient(int32_t w, int32_t h, int32_t color1, int32_t color2, int32_t kind, bool newPreload) {
  return SetMadeImage(GradientImage(w, h, color1, color2, kind), newPreload);
}

// Shared by SolidColor and Gradient: an image that does not exist (a size beyond the limits) is
// refused with no change; made images are opaque, so transparent and smooth are cleared.
bool CBackground::SetMadeImage(CBitmap32 made, bool newPreload) {
  if (!made.Exists()) return false;
  transparent = false;
  smoothEdges = false;
  preload = newPreload;
  SetImage(std::move(made));
  return true;
}

void CBackground::AlphaFromBackground(const CBackground& other) {
  // Nothing happens when either background has no image; otherwise the texture is rebuilt because
  // the alpha changed.
  if (!image || !other.image) return;
  AlphaFrom(*image, *other.image);
  CreateTexture();
}

void CBackground::CopyFrom(const CBackground& other) {
  if (&other == this) return;
  FreeTexture();
  // Only the base record (image and flags) is copied, never the texture id, so two backgrounds
  // never share a texture; CreateTexture then makes this one its own.
  static_cast<records::BackgroundData&>(*this) = other;
  CreateTexture();
}

CBitmap32 CBackground::ImageAsBitmap() const {
  if (!image) return {};
  return ImageFrom24(*image, false, false);
}

// An empty image leaves texture at -1, and preloading is tried only when creation gave a valid id.
void CBackground::CreateTexture() {
  FreeTexture();
  if (!image || !image->Exists()) return;
  texture = CreateImageTexture(*image);
  if (texture >= 0 && preload) PreloadTexture(texture);
}

void CBackground::FreeTexture() {
  ::FreeTexture(texture);
  // Resetting to -1 keeps later calls, such as the destructor's, from passing the freed id again.
  texture = -1;
}

int32_t BackgroundNew() { return g_Backgrounds.AppendNamed(std::make_unique<CBackground>(), kNewBackgroundPrefix); }

int32_t BackgroundAddFromBitmap(const CBitmap32& bitmap, bool is32, bool transparent, bool smooth, bool preload) {
  return AddLoaded([&](CBackground& b) { return b.LoadFromBitmap(bitmap, is32, transparent, smooth, preload); });
}

int32_t BackgroundAddColor(int32_t width, int32_t height, int32_t color, bool preload) {
  return AddLoaded([&](CBackground& b) { return b.SolidColor(width, height, color, preload); });
}

int32_t BackgroundAddGradient(int32_t width, int32_t height, int32_t color1, int32_t color2, int32_t kind,
                              bool preload) {
  return AddLoaded([&](CBackground& b) { return b.Gradient(width, height, color1, color2, kind, preload); });
}

int32_t BackgroundAddFromFile(const std::string& file, bool transparent, bool smooth, bool preload) {
  return AddLoaded([&](CBackground& b) { return b.LoadFromFile(file, transparent, smooth, preload); });
}

bool BackgroundReplace(int64_t index, const std::string& file, bool transparent, bool smooth, bool preload) {
  // The range is checked here because Get returns null both outside the table and for an empty
  // slot. For example, index == Count() gives false, while an empty slot inside the table goes on
  // to the code below.
  if (index < 0 || index >= g_Backgrounds.Count()) return false;
  if (CBackground* background = g_Backgrounds.Get(index))
    return background->LoadFromFile(file, transparent, smooth, preload);
  // An empty slot is filled only when the file loads.
  auto background = std::make_unique<CBackground>();
  if (!background->LoadFromFile(file, transparent, smooth, preload)) return false;
  g_Backgrounds.Set(index, std::move(background), std::string());
  return true;
}

bool BackgroundDelete(int64_t index) { return g_Backgrounds.Delete(index); }

int32_t BackgroundDuplicate(int64_t index) {
  // A missing source or an empty slot gives -1, and nothing is appended.
  const CBackground* source = g_Backgrounds.Get(index);
  if (!source) return -1;
  auto copy = std::make_unique<CBackground>();
  copy->CopyFrom(*source);
  return g_Backgrounds.AppendNamed(std::move(copy), kNewBackgroundPrefix);
}

bool BackgroundAssign(int64_t target, int64_t source) {
  const CBackground* from = g_Backgrounds.Get(source);
  // The target must lie inside the table; GetOrCreate fills an empty target slot with a fresh
  // background. When target equals source, CopyFrom returns at its self check.
  if (!from || target < 0 || target >= g_Backgrounds.Count()) return false;
  CBackground* to = g_Backgrounds.GetOrCreate(target, [] { return std::make_unique<CBackground>(); });
  to->CopyFrom(*from);
  return true;
}

namespace {
// The image's pixels are inflated by a job while the section reads on.
bool ReadBackgroundRecord(CStream& s, int32_t index, const std::string& name,
                          CStagedRecords<CBackground>& staged) {
  auto background = std::make_unique<CBackground>();
  records::PendingImages pending;
  if (!ReadWithPendingImages(pending, [&] { return records::ReadBackgroundPending(s, *background, pending); }))
    return false;
  std::vector<CWorkBatch::Job> jobs;
  // Each block is copied into its job, so the job does not refer to `pending`, which ends with
  // this function.
  for (const records::PendingPixels& block : pending) jobs.push_back([block] { records::InflatePixels(block); });
  staged.Add(index, name, std::move(background), std::move(jobs));
  return true;
}
}  // namespace

bool ReadBackgroundSection(CStream& s) {
  // Cleared first so that slots from an earlier read do not remain.
  g_Backgrounds.Clear();
  return ReadStagedSection(s, format::kBackgroundSectionVersion, g_Backgrounds, ReadBackgroundRecord);
}

void CreateBackgroundTextures() {
  // Empty slots are skipped.
  for (int32_t i = 0; i < g_Backgrounds.Count(); ++i)
    if (CBackground* background = g_Backgrounds.Get(i)) background->CreateTexture();
}
