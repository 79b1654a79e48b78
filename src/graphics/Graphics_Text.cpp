#include "graphics/Graphics_Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "resources/Font_Main.h"
#include "resources/Sprite_Main.h"
#include "runner/Support_Number.h"

namespace {

// Made on first use and kept for the run; see TextFont.
std::unique_ptr<CFont> g_DefaultFont;

bool IsWordEnd(char ch) { return ch == ' ' || ch == '-'; }

// The end of the word that starts at `pos`: just past the next space or
// hyphen, or the end of the line.
size_t WordEnd(std::string_view line, size_t pos) {
  while (pos < line.size())
    if (IsWordEnd(line[pos++])) break;
  return pos;
}

// The codes the font has characters for: its range within the glyph table.
struct RRange {
  int32_t low, high;
  bool Covers(int32_t c) const { return c >= low && c <= high; }
};
RRange RangeOf(const CFont& font) { return {std::max(font.first, 0), std::min(font.last, 255)}; }

int32_t Code(char ch) { return static_cast<uint8_t>(ch); }

double Fraction(int64_t offset, int64_t width) {
  return width != 0 ? static_cast<double>(offset) / static_cast<double>(width) : 0.0;
}

double Rounded(double v) { return static_cast<double>(RoundToInt(v)); }

// Plain text: halves of the block height and line widths are truncated
// toward zero, so text at whole positions stays on whole pixels.
void LayOutPlain(const CFont& font, const RTextFrame& f, int64_t sep, RTextLayout& out) {
  const RRange range = RangeOf(font);
  const int64_t block = static_cast<int64_t>(out.lines.size()) * sep;
  double y = f.y;
  if (f.valign == kAlignMiddle) y -= static_cast<double>(block / 2);
  else if (f.valign == kAlignBottom) y -= static_cast<double>(block);
  for (const std::string& line : out.lines) {
    const int64_t width = font.StringWidth(line);
    double start = f.x;
    if (f.halign == kAlignCenter) start -= static_cast<double>(width / 2);
    else if (f.halign == kAlignRight) start -= static_cast<double>(width);
    int64_t pen = 0;  // from the line's start
    for (char ch : line) {
      const int32_t c = Code(ch);
      const int64_t advance = font.Advance(c);
      if (range.Covers(c)) {
        const double x = start + static_cast<double>(pen + font.glyphs[static_cast<size_t>(c)].offset);
        out.glyphs.push_back({c, x, y, Fraction(pen, width), Fraction(pen + advance, width)});
      }
      pen += advance;
    }
    y += static_cast<double>(sep);
  }
}

// Transformed text: the lines step along the turned y axis and the pen
// along the turned x axis; alignment offsets are rounded.
void LayOutTransformed(const CFont& font, const RTextFrame& f, int64_t sep, RTextLayout& out) {
  const RRange range = RangeOf(font);
  const double a = f.angle * std::numbers::pi / 180.0;
  const double s = std::sin(a), c = std::cos(a);
  const double stepX = s * f.yscale * static_cast<double>(sep), stepY = c * f.yscale * static_cast<double>(sep);
  const double lines = static_cast<double>(out.lines.size());
  double lineX = f.x, lineY = f.y;
  if (f.valign == kAlignMiddle) {
    lineX -= Rounded(lines * stepX / 2);
    lineY -= Rounded(lines * stepY / 2);
  } else if (f.valign == kAlignBottom) {
    lineX -= Rounded(lines * stepX);
    lineY -= Rounded(lines * stepY);
  }
  for (const std::string& line : out.lines) {
    const int64_t width = font.StringWidth(line);
    double offset = 0;
    if (f.halign == kAlignCenter) offset = -Rounded(f.xscale * static_cast<double>(width) / 2);
    else if (f.halign == kAlignRight) offset = -Rounded(f.xscale * static_cast<double>(width));
    double penX = lineX + c * offset, penY = lineY - s * offset;
    int64_t pen = 0;
    for (char ch : line) {
      const int32_t code = Code(ch);
      const int64_t advance = font.Advance(code);
      if (range.Covers(code)) {
        const double shift = f.xscale * font.glyphs[static_cast<size_t>(code)].offset;
        out.glyphs.push_back({code, penX + shift * c, penY - shift * s, Fraction(pen, width),
                              Fraction(pen + advance, width)});
      }
      penX += static_cast<double>(advance) * c * f.xscale;
      penY -= static_cast<double>(advance) * s * f.xscale;
      pen += advance;
    }
    lineX += stepX;
    lineY += stepY;
  }
}

// Hands the laid-out characters to the device: atlas cells of a rendered
// font by part drawing, frames of a sprite font by transformed sprite
// drawing; with colours, both by general drawing.
void Issue(const CFont& font, const RTextLayout& layout, const RTextFrame& f, const RTextColors* colors) {
  const double angle = f.transformed ? f.angle * std::numbers::pi / 180.0 : 0.0;
  const double xs = f.transformed ? f.xscale : 1.0, ys = f.transformed ? f.yscale : 1.0;
  const int32_t color = DrawGetColor();
  const double alpha = g_DrawState.alpha;
  if (font.IsSpriteFont()) {
    const CSprite* sprite = g_Sprites.Get(font.sprite);
    if (!sprite) return;
    for (const RTextGlyph& g : layout.glyphs) {
      const int32_t texture = sprite->Texture(g.code - font.first);
      if (colors) {
        // Drawn whole from its top-left corner: the origin plays no part.
        DrawTextureGeneral(texture, MergeColor(colors->c1, colors->c2, g.from), MergeColor(colors->c1, colors->c2, g.to),
                           MergeColor(colors->c4, colors->c3, g.to), MergeColor(colors->c4, colors->c3, g.from), colors->alpha,
                           angle, xs, ys, g.x, g.y, 0, 0, sprite->width, sprite->height);
      } else {
        DrawTextureTransformed(texture, color, alpha, angle, xs, ys, g.x, g.y, sprite->xOrigin, sprite->yOrigin);
      }
    }
    return;
  }
  if (!TextureExists(font.texture)) return;
  for (const RTextGlyph& g : layout.glyphs) {
    const records::Glyph& cell = font.glyphs[static_cast<size_t>(g.code)];
    if (cell.width <= 0 || cell.height <= 0) continue;
    // The cell's corners go half a pixel up and left of (x, y), so at whole
    // positions each texel centre falls on a pixel centre and filtering
    // reads exactly one texel: the glyph comes out as it is in the atlas.
    if (colors) {
      DrawTextureGeneral(font.texture, MergeColor(colors->c1, colors->c2, g.from), MergeColor(colors->c1, colors->c2, g.to),
                         MergeColor(colors->c4, colors->c3, g.to), MergeColor(colors->c4, colors->c3, g.from), colors->alpha,
                         angle, xs, ys, g.x, g.y, cell.x, cell.y, cell.width, cell.height);
    } else {
      DrawTexturePart(font.texture, color, alpha, angle, xs, ys, g.x, g.y, cell.x, cell.y, cell.width, cell.height);
    }
  }
}

void DrawLaidOut(std::string_view text, RTextFrame frame, const RTextColors* colors) {
  frame.halign = g_DrawState.halign;
  frame.valign = g_DrawState.valign;
  const CFont& font = TextFont();
  Issue(font, LayoutText(font, text, frame), frame, colors);
}

}  // namespace

// -- preparation ------------------------------------------------------------


std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
      line += '#';
      ++i;
    } else if (ch == '#' || ch == '\r' || ch == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += ch;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> WrapTextLine(const CFont& font, std::string_view line, int64_t width) {
  if (width < 0 || line.empty()) return {std::string(line)};
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = WordEnd(line, pos);
    int64_t taken = font.StringWidth(line.substr(pos, end - pos));
    while (end < line.size() && taken < width) {
      const size_t next = WordEnd(line, end);
      const int64_t word = font.StringWidth(line.substr(end, next - end));
      if (taken + word > width) break;
      taken += word;
      end = next;
    }
    out.emplace_back(line.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

std::vector<std::string> TextLines(const CFont& font, std::string_view text, int64_t width) {
  std::vector<std::string> lines = SplitTextLines(text);
  if (width < 0) return lines;
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::vector<std::string> wrapped = WrapTextLine(font, line, width);
    out.insert(out.end(), std::make_move_iterator(wrapped.begin()), std::make_move_iterator(wrapped.end()));
  }
  return out;
}

// -- fonts and alignment ----------------------------------------------------

void DrawSetFont(int32_t font) { g_DrawState.font = font; }
void DrawSetHAlign(int32_t align) { g_DrawState.halign = align; }
void DrawSetVAlign(int32_t align) { g_DrawState.valign = align; }

const CFont& TextFont() {
  if (const CFont* font = g_Fonts.Get(g_DrawState.font)) return *font;
  if (!g_DefaultFont) g_DefaultFont = MakeRenderedFont("Arial", 12, false, false, 32, 127);
  // Made before there was a device, or the device was made again and its
  // texture table emptied: the atlas gets a texture now. The old id is not
  // freed, since it may belong to another texture by now.
  if (Device() && !TextureExists(g_DefaultFont->texture)) {
    g_DefaultFont->texture = -1;
    g_DefaultFont->RebuildTexture();
  }
  return *g_DefaultFont;
}

void ReleaseDefaultFont() {
  if (g_DefaultFont) g_DefaultFont->ReleaseTexture();
  g_DefaultFont.reset();
}

int64_t LineSeparation(const CFont& font, int64_t sep) {
  if (sep < 0) return font.LineHeight();
  return std::min<int64_t>(sep, std::numeric_limits<int32_t>::max());
}

// -- measuring ----------------------------------------------------------------

int64_t StringWidth(std::string_view text, int64_t width) {
  const CFont& font = TextFont();
  int64_t widest = 1;
  for (const std::string& line : TextLines(font, text, width)) widest = std::max(widest, font.StringWidth(line));
  return widest;
}

int64_t StringHeight(std::string_view text, int64_t sep, int64_t width) {
  const CFont& font = TextFont();
  const size_t lines = TextLines(font, text, width).size();
  if (lines == 0) return 1;
  return font.LineHeight() + LineSeparation(font, sep) * static_cast<int64_t>(lines - 1);
}

// -- layout and drawing ------------------------------------------------------

RTextLayout LayoutText(const CFont& font, std::string_view text, const RTextFrame& frame) {
  RTextLayout out;
  out.lines = TextLines(font, text, frame.width);
  out.glyphs.reserve(text.size());
  const int64_t sep = LineSeparation(font, frame.sep);
  if (frame.transformed) LayOutTransformed(font, frame, sep, out);
  else LayOutPlain(font, frame, sep, out);
  return out;
}

void DrawText(std::string_view text, RTextFrame frame) { DrawLaidOut(text, frame, nullptr); }

void DrawTextInFont(const CFont& font, std::string_view text, double x, double y) {
  const RTextFrame frame{.x = x, .y = y};
  Issue(font, LayoutText(font, text, frame), frame, nullptr);
}

void DrawTextColor(std::string_view text, RTextFrame frame, const RTextColors& colors) {
  DrawLaidOut(text, frame, &colors);
}
