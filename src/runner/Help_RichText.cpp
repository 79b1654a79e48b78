#include "runner/Help_RichText.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// Where the characters of a group go.
enum class Dest { Text, FontTable, ColorTable, Skip };

// The state that a group inherits from its parent and that its closing
// brace restores.
struct CGroupState {
  Dest dest = Dest::Text;
  int font = -1;  // -1: the document's default font
  int halfPoints = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int colorIndex = 0;  // 0: automatic colour
  RichAlign align = RichAlign::Left;
  int skipAfterUnicode = 1;  // \ucN: fallback characters after each \u
};

// Deeper nesting than this is counted but not kept, so that a text of
// nothing but opening braces costs no memory.
constexpr size_t kMaxDepth = 256;
// Font sizes outside this range (in half points) are clamped.
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 2000;
// Font and colour tables beyond this many entries are cut off.
constexpr int kMaxTableIndex = 4096;

// The Windows-1252 byte of a Unicode character, or '?' when it has none.
char UnicodeToAnsi(int32_t code) {
  if ((code >= 0x20 && code < 0x80) || (code >= 0xA0 && code <= 0xFF) || code == '\t')
    return static_cast<char>(code);
  static constexpr struct {
    int32_t code;
    unsigned char byte;
  } kHigh[] = {{0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
               {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
               {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
               {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
               {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
  for (const auto& h : kHigh)
    if (h.code == code) return static_cast<char>(h.byte);
  return '?';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class CReader {
public:
  explicit CReader(std::string_view text) : text_(text) {}

  CRichDocument Read() {
    // The outer group of the document is the first brace.
    pos_ = 1;
    stack_.push_back(CGroupState{});
    while (pos_ < text_.size() && !stack_.empty()) {
      const char c = text_[pos_++];
      if (c == '{') {
        OpenGroup();
      } else if (c == '}') {
        CloseGroup();
      } else if (c == '\\') {
        ControlWord();
      } else if (c == '\r' || c == '\n' || c == '\0') {
        // Line ends of the file are not text.
      } else {
        Char(c);
      }
    }
    EndParagraph(true);
    return std::move(doc_);
  }

private:
  CGroupState& State() { return stack_.back(); }

  void OpenGroup() {
    if (stack_.size() >= kMaxDepth) {
      ++overflow_;
      return;
    }
    stack_.push_back(State());
  }

  void CloseGroup() {
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    const Dest dest = State().dest;
    if (dest == Dest::FontTable) FinishFontName();
    // The last paragraph takes its properties from the outer group.
    if (stack_.size() == 1) outer_ = State();
    stack_.pop_back();
    // The font table's entries may be groups of their own: a name ends
    // with its group.
    if (!stack_.empty() && dest == Dest::FontTable && State().dest != Dest::FontTable) fontName_.clear();
  }

  // Reads what follows a backslash.
  void ControlWord() {
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    std::string word;
    while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) {
      // Real control words are short; a longer one is unknown anyway.
      if (word.size() < 32) word += text_[pos_];
      ++pos_;
    }
    std::optional<int32_t> param;
    bool negative = false;
    if (pos_ < text_.size() && text_[pos_] == '-' && pos_ + 1 < text_.size() &&
        std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
      negative = true;
      ++pos_;
    }
    if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      int64_t value = 0;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
        // Huge numbers saturate instead of wrapping.
        value = std::min<int64_t>(value * 10 + (text_[pos_] - '0'), INT32_MAX);
        ++pos_;
      }
      param = static_cast<int32_t>(negative ? -value : value);
    }
    // One space ends a control word and is part of it.
    if (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    Apply(word, param);
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Char(c);
        break;
      case '\'': {
        const int hi = pos_ < text_.size() ? HexDigit(text_[pos_]) : -1;
        const int lo = pos_ + 1 < text_.size() ? HexDigit(text_[pos_ + 1]) : -1;
        if (hi < 0 || lo < 0) break;  // damaged escape: dropped
        pos_ += 2;
        Char(static_cast<char>(hi * 16 + lo));
        break;
      }
      case '~':
        Char('\xA0');
        break;
      case '_':
        Char('-');
        break;
      case '*':
        // An optional destination: skipped unless known, and none is.
        State().dest = Dest::Skip;
        break;
      case '\r':
      case '\n':
        Apply("par", std::nullopt);
        break;
      default:
        break;  // \- (optional hyphen) and unknown symbols show nothing
    }
  }

  void Apply(const std::string& w, std::optional<int32_t> param) {
    CGroupState& s = State();
    const int32_t n = param.value_or(1);
    if (w == "rtf" || w == "ansi") return;
    if (w == "fonttbl") {
      s.dest = Dest::FontTable;
    } else if (w == "colortbl") {
      s.dest = Dest::ColorTable;
      colorEntry_ = CColorEntry{};
    } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "header" || w == "footer" ||
               w == "headerl" || w == "headerr" || w == "headerf" || w == "footerl" || w == "footerr" ||
               w == "footerf" || w == "footnote" || w == "object" || w == "listtable" ||
               w == "listoverridetable" || w == "revtbl" || w == "filetbl" || w == "fldinst" ||
               w == "xe" || w == "tc" || w == "bkmkstart" || w == "bkmkend") {
      s.dest = Dest::Skip;
    } else if (s.dest == Dest::FontTable) {
      if (w == "f" && param) {
        FinishFontName();
        fontIndex_ = std::clamp(*param, 0, kMaxTableIndex);
      }
    } else if (s.dest == Dest::ColorTable) {
      const int value = std::clamp(n, 0, 255);
      if (w == "red") colorEntry_.red = value;
      if (w == "green") colorEntry_.green = value;
      if (w == "blue") colorEntry_.blue = value;
      if (w == "red" || w == "green" || w == "blue") colorEntry_.set = true;
    } else if (s.dest == Dest::Skip) {
      // Nothing in a skipped group counts.
    } else if (w == "deff") {
      defaultFont_ = std::clamp(n, 0, kMaxTableIndex);
    } else if (w == "par") {
      EndParagraph(false);
    } else if (w == "line") {
      Char('\n');
    } else if (w == "tab") {
      Char('\t');
    } else if (w == "b") {
      s.bold = n != 0;
    } else if (w == "i") {
      s.italic = n != 0;
    } else if (w == "ul") {
      s.underline = n != 0;
    } else if (w == "ulnone") {
      s.underline = false;
    } else if (w == "fs") {
      s.halfPoints = std::clamp(param.value_or(24), kMinHalfPoints, kMaxHalfPoints);
    } else if (w == "f") {
      s.font = std::clamp(param.value_or(0), 0, kMaxTableIndex);
    } else if (w == "cf") {
      s.colorIndex = std::clamp(param.value_or(0), 0, kMaxTableIndex);
    } else if (w == "plain") {
      s.font = -1;
      s.halfPoints = 24;
      s.bold = s.italic = s.underline = false;
      s.colorIndex = 0;
    } else if (w == "pard") {
      s.align = RichAlign::Left;
    } else if (w == "ql") {
      s.align = RichAlign::Left;
    } else if (w == "qc") {
      s.align = RichAlign::Center;
    } else if (w == "qr") {
      s.align = RichAlign::Right;
    } else if (w == "qj") {
      s.align = RichAlign::Justify;
    } else if (w == "uc") {
      s.skipAfterUnicode = std::clamp(param.value_or(1), 0, 16);
    } else if (w == "u" && param) {
      // Negative values stand for the upper half of the 16-bit range.
      Char(UnicodeToAnsi(*param < 0 ? *param + 65536 : *param));
      SkipFallback(s.skipAfterUnicode);
    } else if (w == "emdash") {
      Char('\x97');
    } else if (w == "endash") {
      Char('\x96');
    } else if (w == "bullet") {
      Char('\x95');
    } else if (w == "lquote") {
      Char('\x91');
    } else if (w == "rquote") {
      Char('\x92');
    } else if (w == "ldblquote") {
      Char('\x93');
    } else if (w == "rdblquote") {
      Char('\x94');
    }
    // Any other control word is not ours and changes nothing.
  }

  // Skips the characters that stand in for a \u character in readers that
  // do not know it; an escape or a control word counts as one, a group
  // boundary ends the skipping.
  void SkipFallback(int count) {
    for (; count > 0 && pos_ < text_.size(); --count) {
      const char c = text_[pos_];
      if (c == '{' || c == '}') return;
      ++pos_;
      if (c != '\\' || pos_ >= text_.size()) continue;
      if (text_[pos_] == '\'') {
        pos_ = std::min(pos_ + 3, text_.size());
      } else if (std::isalpha(static_cast<unsigned char>(text_[pos_]))) {
        while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
      } else {
        ++pos_;
      }
    }
  }

  void Char(char c) {
    CGroupState& s = State();
    switch (s.dest) {
      case Dest::Skip:
        return;
      case Dest::FontTable:
        if (c == ';')
          FinishFontName();
        else if (fontName_.size() < 64)
          fontName_ += c;
        return;
      case Dest::ColorTable:
        if (c == ';') {
          colors_.push_back(colorEntry_);
          colorEntry_ = CColorEntry{};
        }
        return;
      case Dest::Text:
        break;
    }
    CRichRun run;
    run.family = FontFamily(s.font);
    run.halfPoints = s.halfPoints;
    run.bold = s.bold;
    run.italic = s.italic;
    run.underline = s.underline;
    if (s.colorIndex > 0 && static_cast<size_t>(s.colorIndex) < colors_.size() && colors_[s.colorIndex].set) {
      const CColorEntry& e = colors_[s.colorIndex];
      run.color = static_cast<uint32_t>(e.red | (e.green << 8) | (e.blue << 16));
      run.autoColor = false;
    }
    std::vector<CRichRun>& runs = paragraph_.runs;
    if (!runs.empty() && SameFormat(runs.back(), run))
      runs.back().text += c;
    else {
      run.text = c;
      runs.push_back(std::move(run));
    }
  }

  static bool SameFormat(const CRichRun& a, const CRichRun& b) {
    return a.family == b.family && a.halfPoints == b.halfPoints && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.color == b.color && a.autoColor == b.autoColor;
  }

  // Ends the paragraph at its mark; at the end of the document only a
  // paragraph with text counts, since the last mark is implied.
  void EndParagraph(bool atEnd) {
    if (atEnd && paragraph_.runs.empty()) return;
    const CGroupState& mark = stack_.empty() ? outer_ : State();
    paragraph_.align = mark.align;
    paragraph_.markHalfPoints = mark.halfPoints;
    doc_.push_back(std::move(paragraph_));
    paragraph_ = CRichParagraph{};
  }

  void FinishFontName() {
    std::string name = fontName_;
    fontName_.clear();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const size_t start = name.find_first_not_of(' ');
    if (start == std::string::npos || fontIndex_ < 0) return;
    name = name.substr(start);
    if (static_cast<size_t>(fontIndex_) >= fonts_.size()) fonts_.resize(static_cast<size_t>(fontIndex_) + 1);
    fonts_[static_cast<size_t>(fontIndex_)] = name;
    fontIndex_ = -1;
  }

  std::string FontFamily(int font) const {
    for (int index : {font, defaultFont_}) {
      if (index >= 0 && static_cast<size_t>(index) < fonts_.size() && !fonts_[static_cast<size_t>(index)].empty())
        return fonts_[static_cast<size_t>(index)];
    }
    return "Arial";
  }

  struct CColorEntry {
    bool set = false;
    int red = 0;
    int green = 0;
    int blue = 0;
  };

  std::string_view text_;
  size_t pos_ = 0;
  std::vector<CGroupState> stack_;
  CGroupState outer_;
  size_t overflow_ = 0;
  std::vector<std::string> fonts_;
  int defaultFont_ = 0;
  int fontIndex_ = -1;
  std::string fontName_;
  std::vector<CColorEntry> colors_;
  CColorEntry colorEntry_;
  CRichParagraph paragraph_;
  CRichDocument doc_;
};

CRichDocument ParsePlain(std::string_view text) {
  CRichDocument doc;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    CRichParagraph p;
    if (end > start) {
      CRichRun run;
      run.text = std::string(text.substr(start, end - start));
      p.runs.push_back(std::move(run));
    }
    doc.push_back(std::move(p));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return doc;
}

}  // namespace

CRichDocument ParseRichText(std::string_view text) {
  if (text.substr(0, 5) != "{\\rtf") return ParsePlain(text);
  return CReader(text).Read();
}

std::string RichTextToPlain(const CRichDocument& doc) {
  std::string out;
  for (size_t i = 0; i < doc.size(); ++i) {
    if (i > 0) out += '\n';
    for (const CRichRun& run : doc[i].runs) out += run.text;
  }
  return out;
}
