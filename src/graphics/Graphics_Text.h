// Text drawing: the font, alignment and line separation of the drawing
// state, the preparation of a text into lines (line breaks and word
// wrapping), measuring, and drawing with rendered fonts (cells of the font's
// atlas texture) and sprite fonts (frames of the font's sprite).
//
// The layout, that is the lines and the place of every character, is worked
// out without the device (`LayoutText`) so that it can be checked on its
// own; drawing then only issues one quad per character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CFont;

// -- preparation ------------------------------------------------------------

// The drawing functions show a real as string() writes it (RealToText).

// The lines of a text before wrapping: "#" breaks the line and "\#" stands
// for "#"; every carriage return and every line feed ends a line (so CR LF
// leaves an empty line between); a break at the very end adds no line and an
// empty text has none.
std::vector<std::string> SplitTextLines(std::string_view text);

// One line broken into lines no wider than `width` where its words allow.
// A word runs up to and including the next space or hyphen; a word wider
// than `width` stands alone, and a width of 0 puts every word on a line of
// its own. A negative width leaves the line whole.
std::vector<std::string> WrapTextLine(const CFont& font, std::string_view line, int64_t width);

// Both steps: the lines a text is drawn in.
std::vector<std::string> TextLines(const CFont& font, std::string_view text, int64_t width);

// -- fonts and alignment ----------------------------------------------------

enum : int32_t { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
enum : int32_t { kAlignTop = 0, kAlignMiddle = 1, kAlignBottom = 2 };

// The font, horizontal and vertical alignment of the drawing state, kept as
// given: an unknown font selects the default font when text is drawn, and
// alignments other than centre and right (middle and bottom) act as left
// (top).
void DrawSetFont(int32_t font);
void DrawSetHAlign(int32_t align);
void DrawSetVAlign(int32_t align);

// The font text is drawn with: the current font when it exists, else the
// default font ("Arial", 12 points, characters 32 to 127), which is made the
// first time it is needed and kept for the run.
const CFont& TextFont();
// Frees the default font and its texture; the next use makes it again.
// Called before the device goes away.
void ReleaseDefaultFont();

// The separation of lines: `sep` when it is 0 or more, else the font's line
// height.
int64_t LineSeparation(const CFont& font, int64_t sep);

// -- measuring ----------------------------------------------------------------

// The widest line of the text wrapped at `width` (no wrapping when
// negative), at least 1.
int64_t StringWidth(std::string_view text, int64_t width = -1);
// The line height plus `sep` (the line height when negative) for every
// further line; 1 for a text without lines.
int64_t StringHeight(std::string_view text, int64_t sep = -1, int64_t width = -1);

// -- layout and drawing ------------------------------------------------------

// Where and how a text goes.
struct RTextFrame {
  double x = 0, y = 0;
  int64_t sep = -1;     // line separation; negative: the font's line height
  int64_t width = -1;   // wrapping width; negative: no wrapping
  bool transformed = false;
  double xscale = 1, yscale = 1;
  double angle = 0;     // degrees, counter-clockwise
  int32_t halign = kAlignLeft;
  int32_t valign = kAlignTop;
};

// One character to draw. (x, y) is where the top-left of its atlas cell
// goes, or, for a sprite font, the point the frame's origin goes to.
// `from` and `to` are the character's left and right edges as fractions of
// its line's width, which place it in the gradient of coloured text.
struct RTextGlyph {
  int32_t code = 0;
  double x = 0, y = 0;
  double from = 0, to = 0;
  bool operator==(const RTextGlyph&) const = default;
};

struct RTextLayout {
  std::vector<std::string> lines;
  std::vector<RTextGlyph> glyphs;  // characters inside the font's range only
};

// Lays the text out for `font`: plain text is aligned with halves truncated
// toward zero, transformed text with rounded offsets along its turned axes.
RTextLayout LayoutText(const CFont& font, std::string_view text, const RTextFrame& frame);

// The four corner colours of coloured text (language colours) and its
// alpha, which replaces the drawing alpha. Along each line the top edge
// goes from c1 to c2 and the bottom edge from c4 to c3.
struct RTextColors {
  int32_t c1 = 0xFFFFFF, c2 = 0xFFFFFF, c3 = 0xFFFFFF, c4 = 0xFFFFFF;
  double alpha = 1;
};

// Draws in the current font, in the drawing colour and alpha, aligned as
// the drawing state says (the frame's own alignment is not used).
void DrawText(std::string_view text, RTextFrame frame);
// Draws one line at (x, y) in `font`, which need not be in the font table,
// in the drawing colour and alpha, with no alignment.
void DrawTextInFont(const CFont& font, std::string_view text, double x, double y);
// The same with a colour per corner of each character.
void DrawTextColor(std::string_view text, RTextFrame frame, const RTextColors& colors);
