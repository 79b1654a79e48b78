// Fonts: rendered fonts, whose characters are cells of a coverage atlas
// drawn through an alpha texture, and sprite fonts, whose characters are the
// frames of a sprite; and the font table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "resources/Resource_Records.h"
#include "resources/Resource_Table.h"

class CStream;

class CFont : public records::FontData {
public:
  int32_t sprite = -1;   // the sprite of a sprite font; -1 for a rendered font
  int32_t texture = -1;  // the atlas's alpha texture; -1 while there is none

  bool IsSpriteFont() const { return sprite >= 0; }
  // Rendered fonts with a name have an atlas to make a texture of.
  bool HasAtlasTexture() const { return !IsSpriteFont() && !fontName.empty(); }

  // How far the pen moves after character c. A character outside the
  // font's range moves it as far as the space when the space is covered,
  // else as far as the first character.
  int32_t Advance(int32_t c) const;
  // The sum of the advances of the characters (bytes) of the text, in 64
  // bits: long texts in wide fonts outgrow 32.
  int64_t StringWidth(std::string_view text) const;
  // The cell height of the first character.
  int32_t LineHeight() const;

  // Frees the texture and makes it again from the atlas when the font has
  // one to make.
  void RebuildTexture();
  void ReleaseTexture();
};

extern CResourceTable<CFont> g_Fonts;

// A rendered font (not yet in any table): first raised to 0 and last
// lowered to 255 at most, rendered at once, with its texture unless
// `withTexture` is false (for text painted in memory, which needs only the
// atlas). A font that cannot be rendered keeps its settings with empty
// glyphs and no atlas.
std::unique_ptr<CFont> MakeRenderedFont(std::string name, int32_t size, bool bold, bool italic, int32_t first,
                                        int32_t last, bool withTexture = true);
// A sprite font from an existing sprite, or none when the sprite does not
// exist. When proportional, each character's cell is the opaque part of its
// frame; otherwise every character is as wide as the sprite. The pen moves
// past the cell plus `separation` pixels.
std::unique_ptr<CFont> MakeSpriteFont(int32_t sprite, int32_t first, bool proportional, int32_t separation);

// A rendered font in a new slot named "__newfont" followed by its index;
// returns the index.
int32_t AddRenderedFont(std::string name, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
// A sprite font in a new slot named as above; -1 when the sprite does not
// exist.
int32_t AddSpriteFont(int32_t sprite, int32_t first, bool proportional, int32_t separation);
// Replaces the font in slot `index` (0 <= index < count; an empty slot is
// filled) with a new one, freeing the old; the slot keeps its name. False
// when the index lies outside the table, or the sprite does not exist (the
// old font then stays).
bool ReplaceWithRenderedFont(int64_t index, std::string name, int32_t size, bool bold, bool italic, int32_t first,
                             int32_t last);
bool ReplaceWithSpriteFont(int64_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
// Frees the font and its texture and empties the slot; false when it held
// no font.
bool DeleteFont(int64_t index);

// The font section of the game data (its fonts arrive rendered).
bool ReadFontSection(CStream& s);
// Start-up: makes the atlas textures of all rendered fonts.
void CreateFontTextures();
