/*
 * Holds the font table and builds fonts of two kinds: rendered fonts, drawn by RenderFont into an
 * atlas that becomes an alpha texture, and sprite fonts, whose glyph cells come from a sprite's
 * frames. The glyph table has one entry per code 0..255; fonts built here clamp first and last to
 * it, but fonts read from the game data may name wider ranges, so Advance and LineHeight check
 * before indexing. The replace, delete and section-read paths release a font's texture before it
 * leaves the table, and CreateFontTextures makes the textures of the fonts that were read.
 */
#include "resources/Font_Main.h"

#include <algorithm>

#include "resources/Font_Render.h"
#include "resources/Graphics_Image.h"
#include "resources/Resource_Section.h"
#include "resources/Resource_Textures.h"
#include "resources/Sprite_Main.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

CResourceTable<CFont> g_Fonts;

namespace {

constexpr const char* kNewFontPrefix = "__newfont";

// A code that can index the 256-entry glyph table.
bool IsCode(int32_t c) { return c >= 0 && c <= 255; }

bool HasOpaquePixel(const CBitmap32& image) {
  const uint32_t* pixels = image.Pixels();
  // The pixel count is multiplied in size_t so that large images do not overflow int; alpha is the
  // top byte.
  const size_t count = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
  return std::any_of(pixels, pixels + count, [](uint32_t p) { return (p >> 24) != 0; });
}

}  // namespace

// Stored fonts may name a range beyond the 256 codes of the glyph table;
// only codes inside both are looked up.
int32_t CFont::Advance(int32_t c) const {
  // For example, with first -5 and last 300, lo is 0 and hi 255, so c 65 is looked up directly. A
  // c of 400 falls back to the space (32 lies in 0..255), and the last fallback gives 0 because
  // first -5 is not a code.
  const int32_t lo = std::max(first, 0), hi = std::min(last, 255);
  if (c >= lo && c <= hi) return glyphs[static_cast<size_t>(c)].advance;
  if (lo <= 32 && 32 <= hi) return glyphs[32].advance;
  return IsCode(first) ? glyphs[static_cast<size_t>(first)].advance : 0;
}

int64_t CFont::StringWidth(std::string_view text) const {
  int64_t width = 0;
  // Casting to uint8_t turns bytes above 127 into codes 128..255 instead of negative values.
  for (char ch : text) width += Advance(static_cast<uint8_t>(ch));
  return width;
}

int32_t CFont::LineHeight() const { return IsCode(first) ? glyphs[static_cast<size_t>(first)].height : 0; }

void CFont::RebuildTexture() {
  ReleaseTexture();
  // Sprite fonts and unnamed rendered fonts have no atlas; an atlas shorter than width × height is
  // refused, so the texture is never made from memory past its end.
  if (!HasAtlasTexture() || atlasWidth <= 0 || atlasHeight <= 0) return;
  if (atlas.size() < static_cast<size_t>(atlasWidth) * static_cast<size_t>(atlasHeight)) return;
  texture = CreateAlphaTexture(atlasWidth, atlasHeight, atlas.data());
}

void CFont::ReleaseTexture() {
  ::FreeTexture(texture);
  texture = -1;
}

std::unique_ptr<CFont> MakeRenderedFont(std::string name, int32_t size, bool bold, bool italic, int32_t first,
                                        int32_t last, bool withTexture) {
  auto font = std::make_unique<CFont>();
  font->fontName = std::move(name);
  font->size = size;
  font->bold = bold;
  font->italic = italic;
  // Clamped so that the range RenderFont fills stays inside the glyph table; the render result is
  // ignored, leaving a font that cannot be rendered with empty glyphs.
  font->first = std::max(first, 0);
  font->last = std::min(last, 255);
  (void)RenderFont(*font);
  if (withTexture) font->RebuildTexture();
  return font;
}

std::unique_ptr<CFont> MakeSpriteFont(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
  const CSprite* source = g_Sprites.Get(sprite);
  if (!source) return nullptr;
  auto font = std::make_unique<CFont>();
  font->sprite = sprite;
  font->first = std::clamp(first, 0, 255);
  const int64_t frames = static_cast<int64_t>(source->frames.size());
  // Computed in 64 bits. For example, first 250 with 10 frames gives last = min(255, 259) = 255,
  // so only 6 frames are used; a sprite with no frames gives last = first − 1, and the loop does
  // not run.
  font->last = static_cast<int32_t>(std::min<int64_t>(255, font->first + frames - 1));
  for (int32_t c = font->first; c <= font->last; ++c) {
    const CBitmap32& frame = source->frames[static_cast<size_t>(c - font->first)];
    int32_t left = 0, right = source->width;
    // A frame without any opaque pixel (a space, typically) keeps the
    // sprite's full width rather than a box turned inside out.
    if (proportional && frame.Exists() && HasOpaquePixel(frame)) {
      BoundingBox box = OpaqueBoundingBox(frame);
      left = box.left;
      right = box.right;
    }
    // For example, with a sprite width of 16 and box left 3 and right 11, the cell is 8 wide, the
    // advance is 8 + separation, and the offset is −3; without proportional spacing the cell is 16
    // wide and the offset is 0.
    font->glyphs[static_cast<size_t>(c)] = {left, 0, right - left, source->height, right - left + separation, -left};
  }
  return font;
}

int32_t AddRenderedFont(std::string name, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
  return g_Fonts.AppendNamed(MakeRenderedFont(std::move(name), size, bold, italic, first, last), kNewFontPrefix);
}

int32_t AddSpriteFont(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
  std::unique_ptr<CFont> font = MakeSpriteFont(sprite, first, proportional, separation);
  if (!font) return -1;
  return g_Fonts.AppendNamed(std::move(font), kNewFontPrefix);
}

namespace {

bool Replace(int64_t index, std::unique_ptr<CFont> font) {
  // A null font (a missing sprite) is refused with the old font left in place; a filled slot keeps
  // its name, and an empty slot gets an empty one.
  if (!font) return false;
  if (CFont* old = g_Fonts.Get(index)) old->ReleaseTexture();
  std::string name = g_Fonts.Exists(index) ? g_Fonts.Name(index) : std::string();
  g_Fonts.Set(index, std::move(font), std::move(name));
  return true;
}

bool InTable(int64_t index) { return index >= 0 && index < g_Fonts.Count(); }

}  // namespace

bool ReplaceWithRenderedFont(int64_t index, std::string name, int32_t size, bool bold, bool italic, int32_t first,
                             int32_t last) {
  // The index is checked before the font is built, so no font is made for a slot outside the
  // table.
  if (!InTable(index)) return false;
  return Replace(index, MakeRenderedFont(std::move(name), size, bold, italic, first, last));
}

bool ReplaceWithSpriteFont(int64_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
  if (!InTable(index)) return false;
  return Replace(index, MakeSpriteFont(sprite, first, proportional, separation));
}

bool DeleteFont(int64_t index) {
  CFont* font = g_Fonts.Get(index);
  if (!font) return false;
  // Released before Delete, which is not shown to free the texture itself.
  font->ReleaseTexture();
  return g_Fonts.Delete(index);
}

namespace {
bool ReadFontRecord(CStream& s, int32_t index, const std::string& name) {
  auto font = std::make_unique<CFont>();
  if (!records::ReadFont(s, *font)) return false;
  // This fills slots that the resize callback of ReadFontSection has already created.
  g_Fonts.Set(index, std::move(font), name);
  return true;
}
}  // namespace

bool ReadFontSection(CStream& s) {
  // Textures are released before Clear, because the old fonts would otherwise keep their texture
  // ids.
  for (int32_t i = 0; i < g_Fonts.Count(); ++i)
    if (CFont* font = g_Fonts.Get(i)) font->ReleaseTexture();
  g_Fonts.Clear();
  return ReadResourceSection(s, format::kFontSectionVersion, ReadFontRecord,
                             [](int32_t count) { g_Fonts.Resize(count); });
}

void CreateFontTextures() {
  for (int32_t i = 0; i < g_Fonts.Count(); ++i)
    if (CFont* font = g_Fonts.Get(i)) font->RebuildTexture();
}
