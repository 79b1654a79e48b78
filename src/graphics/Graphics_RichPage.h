// A page of rich text (the game information) laid out for a width and
// drawn on the device: words wrap at the page width, each run is drawn in
// a rendered font of its family, size and style, in its colour, and each
// paragraph is aligned as it asks.
//
// The layout is worked out without the device from the fonts' metrics, so
// it can be checked on its own; drawing then only places the pieces.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "runner/Help_RichText.h"

class CFont;

// The font of a run: family, size in half points, bold, italic.
using RichFontSource = std::function<const CFont&(const std::string& family, int halfPoints, bool bold, bool italic)>;

// The rendered fonts of one page, made the first time they are needed
// (characters 32 to 255, at the run's size rounded to whole points) and
// freed with the page. Fonts for a page painted in memory rather than drawn
// on the device need no textures.
class CRichPageFonts {
public:
  explicit CRichPageFonts(bool textures = true);
  ~CRichPageFonts();
  CRichPageFonts(const CRichPageFonts&) = delete;
  CRichPageFonts& operator=(const CRichPageFonts&) = delete;

  const CFont& Get(const std::string& family, int halfPoints, bool bold, bool italic);
  RichFontSource Source() {
    return [this](const std::string& f, int h, bool b, bool i) -> const CFont& { return Get(f, h, b, i); };
  }

private:
  bool textures_;
  std::map<std::tuple<std::string, int, bool, bool>, std::unique_ptr<CFont>> fonts_;
};

// One stretch of text in one font at its place on the page.
struct RRichPiece {
  const CFont* font = nullptr;
  std::string text;  // characters 32 to 255 only
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
  uint32_t color = 0;  // Windows colour 0x00BBGGRR
  bool underline = false;
  bool operator==(const RRichPiece&) const = default;
};

struct RRichPage {
  std::vector<RRichPiece> pieces;
  int32_t height = 0;  // of all lines together
};

// Tab stops are this many pixels apart (half an inch).
constexpr int32_t kRichTabWidth = 48;

// Lays the document out `width` pixels wide. A word runs up to and
// including the spaces after it; a word wider than the page is broken
// between its characters, as much as fits on each line (at least one
// character a line). Runs with the automatic colour take `textColor`. Pieces of
// different sizes on one line share its bottom edge. The full lines of a
// justified paragraph reach both edges: the room left at the end is spread
// over the spaces after the line's last tab; its last line is set flush
// left.
RRichPage LayoutRichPage(const CRichDocument& doc, int32_t width, const RichFontSource& fonts, uint32_t textColor);

// Draws the page with its top-left corner at (x, y), in the drawing alpha;
// the drawing colour is left as it was.
void DrawRichPage(const RRichPage& page, double x, double y);
