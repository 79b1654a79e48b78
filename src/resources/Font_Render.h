// Rendering a font into its atlas and glyph table from the family name,
// size, style and character range of a font record. The runner does it for
// fonts made while playing; the game builder for the fonts it stores.
#pragma once

#include "resources/Resource_Records.h"

// Fills the glyph table, the atlas size and the atlas of `font` from its
// name, size (in points, at 96 pixels per inch), bold, italic, first and
// last fields; characters are Windows-1252 codes. Characters outside
// first..last (taken within 0..255) get empty glyphs. False, with the font
// unchanged, when the machine has no usable font at all or the font is too
// large for an atlas of 8192 x 8192 pixels.
bool RenderFont(records::FontData& font);
