#include "graphics/Graphics_RichPage.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "resources/Font_Main.h"

namespace {

// Sizes outside this range (in points) are drawn at its ends, so that a
// damaged size never asks for an enormous atlas.
constexpr int kMinPoints = 4;
constexpr int kMaxPoints = 96;

// A word, a tab or a line break of one run.
struct RToken {
  const CRichRun* run = nullptr;
  const CFont* font = nullptr;
  std::string text;
  int32_t width = 0;       // with the spaces after the word
  int32_t inkWidth = 0;    // without them
  enum Kind { Word, Tab, Break } kind = Word;
};

std::vector<RToken> Tokens(const CRichParagraph& p, const RichFontSource& fonts) {
  std::vector<RToken> tokens;
  for (const CRichRun& run : p.runs) {
    const CFont& font = fonts(run.family, run.halfPoints, run.bold, run.italic);
    size_t pos = 0;
    const std::string& t = run.text;
    while (pos < t.size()) {
      RToken token;
      token.run = &run;
      token.font = &font;
      if (t[pos] == '\t' || t[pos] == '\n') {
        token.kind = t[pos] == '\t' ? RToken::Tab : RToken::Break;
        ++pos;
      } else {
        size_t end = pos;
        while (end < t.size() && t[end] != ' ' && t[end] != '\t' && t[end] != '\n') ++end;
        size_t ink = end;
        while (end < t.size() && t[end] == ' ') ++end;
        for (size_t i = pos; i < end; ++i)
          if (static_cast<uint8_t>(t[i]) >= 32) token.text += t[i];
        token.inkWidth = font.StringWidth(t.substr(pos, ink - pos));
        token.width = font.StringWidth(token.text);
        pos = end;
      }
      tokens.push_back(std::move(token));
    }
  }
  return tokens;
}

// Builds the lines of one paragraph into `page`, starting at `page.height`.
class CLineBuilder {
public:
  CLineBuilder(RRichPage& page, int32_t width, RichAlign align, uint32_t textColor, int32_t emptyHeight)
      : page_(page), width_(width), align_(align), textColor_(textColor), emptyHeight_(emptyHeight) {}

  void Add(const RToken& token) {
    switch (token.kind) {
      case RToken::Break:
        Finish();
        return;
      case RToken::Tab: {
        const int32_t next = (x_ / kRichTabWidth + 1) * kRichTabWidth;
        if (next > width_ && !line_.empty()) Finish();
        x_ = next > width_ ? 0 : next;
        afterSpace_ = true;
        // Justifying stretches only the spaces after the last tab.
        gaps_.clear();
        afterTab_ = true;
        return;
      }
      case RToken::Word:
        break;
    }
    // A token right after another without a space between continues the
    // same word (a word whose format changes inside it).
    if (line_.empty() || afterSpace_) {
      wordStart_ = line_.size();
      wordX_ = x_;
      inkBeforeWord_ = inkEnd_;
      if (!line_.empty() && !afterTab_) gaps_.push_back(line_.size());
      afterTab_ = false;
    }
    if (x_ + token.inkWidth > width_ && wordX_ > 0) CarryWord();
    // A word wider than the whole page is broken between its characters:
    // as much as fits on each line, the rest on the next.
    RToken rest = token;
    while (x_ + rest.inkWidth > width_ && wordX_ == 0 && wordStart_ == 0) {
      const CFont& font = *rest.font;
      size_t n = 0;
      int32_t taken = 0;
      while (n < rest.text.size()) {
        const int32_t advance = font.Advance(static_cast<uint8_t>(rest.text[n]));
        // The first character of a line always stays, however wide.
        if (x_ + taken + advance > width_ && (n > 0 || x_ > 0)) break;
        taken += advance;
        ++n;
      }
      if (n >= rest.text.size()) break;
      if (n > 0) {
        RToken head = rest;
        head.text = rest.text.substr(0, n);
        head.width = head.inkWidth = taken;
        Place(head);
      }
      Finish();
      rest.text.erase(0, n);
      rest.width = static_cast<int32_t>(font.StringWidth(rest.text));
      const size_t ink = rest.text.find_last_not_of(' ');
      rest.inkWidth = ink == std::string::npos ? 0 : static_cast<int32_t>(font.StringWidth(rest.text.substr(0, ink + 1)));
    }
    Place(rest);
  }

  // Sets the token at the pen on the line being built.
  void Place(const RToken& token) {
    RRichPiece piece;
    piece.font = token.font;
    piece.text = token.text;
    piece.x = x_;
    piece.width = token.width;
    piece.height = token.font->LineHeight();
    piece.color = token.run->autoColor ? textColor_ : token.run->color;
    piece.underline = token.run->underline;
    inkEnd_ = x_ + token.inkWidth;
    x_ += token.width;
    afterSpace_ = token.width > token.inkWidth;
    line_.push_back(std::move(piece));
  }

  // Ends the line: aligns it, sets its pieces on its bottom edge and moves
  // the page down by its height. A justified line that was full (`wrapped`)
  // spreads the room left at its end over the spaces between its words.
  void Finish(bool wrapped = false) {
    int32_t height = 0;
    for (const RRichPiece& piece : line_) height = std::max(height, piece.height);
    if (line_.empty()) height = emptyHeight_;
    int32_t shift = 0;
    if (align_ == RichAlign::Center) shift = (width_ - inkEnd_) / 2;
    if (align_ == RichAlign::Right) shift = width_ - inkEnd_;
    shift = std::max(shift, 0);
    const bool justify = align_ == RichAlign::Justify && wrapped && !gaps_.empty() && width_ > inkEnd_;
    const int64_t extra = justify ? width_ - inkEnd_ : 0;
    size_t passed = 0;
    for (size_t i = 0; i < line_.size(); ++i) {
      RRichPiece& piece = line_[i];
      while (justify && passed < gaps_.size() && gaps_[passed] <= i) ++passed;
      if (justify) shift = static_cast<int32_t>(extra * static_cast<int64_t>(passed) / static_cast<int64_t>(gaps_.size()));
      piece.x += shift;
      piece.y = page_.height + height - piece.height;
      page_.pieces.push_back(std::move(piece));
    }
    page_.height += height;
    line_.clear();
    gaps_.clear();
    x_ = inkEnd_ = wordX_ = inkBeforeWord_ = 0;
    wordStart_ = 0;
    afterSpace_ = true;
    afterTab_ = false;
  }

private:
  // Moves the pieces of the word being set to a new line.
  void CarryWord() {
    std::vector<RRichPiece> word(std::make_move_iterator(line_.begin() + static_cast<std::ptrdiff_t>(wordStart_)),
                                 std::make_move_iterator(line_.end()));
    line_.resize(wordStart_);
    while (!gaps_.empty() && gaps_.back() >= wordStart_) gaps_.pop_back();
    const int32_t from = wordX_;
    inkEnd_ = inkBeforeWord_;
    Finish(true);
    for (RRichPiece& piece : word) {
      piece.x -= from;
      x_ = inkEnd_ = piece.x + piece.width;
      line_.push_back(std::move(piece));
    }
  }

  RRichPage& page_;
  int32_t width_;
  RichAlign align_;
  uint32_t textColor_;
  int32_t emptyHeight_;
  std::vector<RRichPiece> line_;
  int32_t x_ = 0, inkEnd_ = 0;
  // Where the word being set begins: its first piece, its x, and the end
  // of the ink before it.
  size_t wordStart_ = 0;
  int32_t wordX_ = 0, inkBeforeWord_ = 0;
  bool afterSpace_ = true;
  bool afterTab_ = false;
  // The pieces that begin a word after a space on this line.
  std::vector<size_t> gaps_;
};

}  // namespace

CRichPageFonts::CRichPageFonts(bool textures) : textures_(textures) {}
CRichPageFonts::~CRichPageFonts() = default;

const CFont& CRichPageFonts::Get(const std::string& family, int halfPoints, bool bold, bool italic) {
  const int points = std::clamp((halfPoints + 1) / 2, kMinPoints, kMaxPoints);
  auto key = std::make_tuple(family, points, bold, italic);
  std::unique_ptr<CFont>& font = fonts_[key];
  if (!font) font = MakeRenderedFont(family, points, bold, italic, 32, 255, textures_);
  return *font;
}

RRichPage LayoutRichPage(const CRichDocument& doc, int32_t width, const RichFontSource& fonts, uint32_t textColor) {
  RRichPage page;
  width = std::max(width, 1);
  for (const CRichParagraph& p : doc) {
    const std::string& family = p.runs.empty() ? std::string("Arial") : p.runs.back().family;
    const int32_t emptyHeight = fonts(family, p.markHalfPoints, false, false).LineHeight();
    CLineBuilder lines(page, width, p.align, textColor, emptyHeight);
    for (const RToken& token : Tokens(p, fonts)) lines.Add(token);
    lines.Finish();
  }
  return page;
}

void DrawRichPage(const RRichPage& page, double x, double y) {
  const int32_t color = DrawGetColor();
  for (const RRichPiece& piece : page.pieces) {
    DrawSetColor(static_cast<int32_t>(piece.color));
    DrawTextInFont(*piece.font, piece.text, x + piece.x, y + piece.y);
    if (piece.underline) {
      // A line one pixel thick under the characters, a little above the
      // bottom of the cell where the descenders end.
      const double under = y + piece.y + piece.height - std::max(1, piece.height / 8);
      const int32_t colors[4] = {static_cast<int32_t>(piece.color), static_cast<int32_t>(piece.color),
                                 static_cast<int32_t>(piece.color), static_cast<int32_t>(piece.color)};
      const int32_t ink = piece.font->StringWidth(piece.text.substr(0, piece.text.find_last_not_of(' ') + 1));
      if (ink > 0) DrawRectangle(x + piece.x, under, x + piece.x + ink, under + 1, colors, false);
    }
  }
  DrawSetColor(color);
}
