// Errors shown against the project's files.
#include "Pack_Errors.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace pack {

namespace {

// Two sites are equal only when all six fields match.
bool SameSite(const RCodeSite& a, const RCodeSite& b) {
  return a.kind == b.kind && a.resource == b.resource && a.type == b.type && a.number == b.number &&
         a.action == b.action && a.argument == b.argument;
}

// A small reader of JSON text that walks to a value without building the
// whole tree: enough to find where a value starts.
class CJsonWalk {
public:
  explicit CJsonWalk(std::string_view text) : t_(text) {}

  size_t Where() const { return p_; }
  void Blanks() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r')) ++p_;
  }

  // Moves to the value under `key` of the object that starts here.
  bool Key(std::string_view key) {
    // Stops at the value of the first member whose unescaped name equals `key`; false at '}' or on
    // any malformed text.
    Blanks();
    if (!Take('{')) return false;
    for (;;) {
      Blanks();
      if (Take('}')) return false;
      std::string name;
      if (!String(&name)) return false;
      Blanks();
      if (!Take(':')) return false;
      Blanks();
      if (name == key) return true;
      if (!Skip()) return false;
      Blanks();
      // After the last member there is no comma, and the next pass then finds '}'.
      Take(',');
    }
  }

  // Moves to element `index` of the list that starts here.
  bool Index(size_t index) {
    Blanks();
    if (!Take('[')) return false;
    for (size_t i = 0;; ++i) {
      Blanks();
      // An index past the end stops at ']' and returns false.
      if (Peek() == ']') return false;
      if (i == index) return true;
      if (!Skip()) return false;
      Blanks();
      Take(',');
    }
  }

private:
  char Peek() const { return p_ < t_.size() ? t_[p_] : '\0'; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++p_;
    return true;
  }

  // A string; its text (escapes of single characters undone) when asked.
  bool String(std::string* out) {
    if (!Take('"')) return false;
    while (p_ < t_.size()) {
      char c = t_[p_++];
      if (c == '"') return true;
      if (c == '\\' && p_ < t_.size()) c = t_[p_++];
      if (out) *out += c;
    }
    return false;
  }

  bool Skip() {
    Blanks();
    const char c = Peek();
    if (c == '"') return String(nullptr);
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++p_;
      for (;;) {
        Blanks();
        if (Take(close)) return true;
        if (!Skip()) return false;
        Blanks();
        // In an object, the name just skipped is followed by ':' and its value; in a list,
        // Take(':') fails and nothing more is skipped.
        if (c == '{' && Take(':') && !Skip()) return false;
        Blanks();
        Take(',');
        // Stopping at the end of the text keeps an unclosed container from looping forever.
        if (p_ >= t_.size()) return false;
      }
    }
    // Numbers, true, false and null run up to a delimiter; an empty run means there was no value.
    const size_t start = p_;
    while (p_ < t_.size() && std::string_view(",}] \t\r\n").find(t_[p_]) == std::string_view::npos) ++p_;
    return p_ > start;
  }

  std::string_view t_;
  size_t p_ = 0;
};

// Line and column (both from 1) of the byte at `offset`; columns count
// characters of UTF-8 text when `utf8`, else bytes.
std::pair<size_t, size_t> LineColumn(std::string_view text, size_t offset, bool utf8) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if (!utf8 || (c & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {line, column};
}

// The offset in the JSON text of character `index` (from 0) of the string
// that starts at `offset`: escapes and UTF-8 sequences count as one
// character, as the stored code holds them.
size_t StringCharacter(std::string_view text, size_t offset, size_t index) {
  size_t p = offset + 1;
  for (size_t k = 0; k < index && p < text.size() && text[p] != '"'; ++k) {
    if (text[p] == '\\') {
      p += p + 1 < text.size() && text[p + 1] == 'u' ? 6 : 2;
    } else {
      ++p;
      while (p < text.size() && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) ++p;
    }
  }
  return std::min(p, text.size());
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

RCodeSite::Kind KindOf(std::string_view word) {
  static constexpr std::pair<std::string_view, RCodeSite::Kind> kKinds[] = {
      {"script", RCodeSite::Script},     {"object", RCodeSite::Object},   {"time_line", RCodeSite::TimeLine},
      {"room", RCodeSite::Room},         {"instance", RCodeSite::Instance}, {"library", RCodeSite::Library},
      {"constant", RCodeSite::Constant},
  };
  for (const auto& [name, kind] : kKinds)
    if (word == name) return kind;
  return RCodeSite::None;
}

bool Number(std::string_view text, int32_t& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

void CCodeMap::Add(const RCodeSite& site, std::string file, std::string place, bool inText) {
  origins_.push_back({site, std::move(file), std::move(place), inText});
}

// Looks for an exact match first. An argument's site then falls back to its action's site
// (argument -1), where the recursion ends.
const CodeOrigin* CCodeMap::Find(const RCodeSite& site) const {
  for (const CodeOrigin& o : origins_)
    if (SameSite(o.site, site)) return &o;
  if (site.argument < 0) return nullptr;
  RCodeSite action = site;
  action.argument = -1;
  return Find(action);
}

// For "game.json: a.b[2]", the walk takes key "a", then key "b", then element 2, and returns the
// offset of that value's first non-blank character. Places outside game.json, or paths that do not
// exist, give nullopt.
std::optional<size_t> JsonValueOffset(std::string_view text, std::string_view place) {
  const std::string_view kManifest = "game.json";
  if (place.substr(0, kManifest.size()) != kManifest) return std::nullopt;
  place.remove_prefix(kManifest.size());
  if (place.substr(0, 2) == ": ") place.remove_prefix(2);
  else if (place.substr(0, 1) == ".") place.remove_prefix(1);
  CJsonWalk walk(text);
  while (!place.empty()) {
    if (place[0] == '.') place.remove_prefix(1);
    if (place[0] == '[') {
      const size_t close = place.find(']');
      int32_t index = 0;
      if (close == std::string_view::npos || !Number(place.substr(1, close - 1), index) || index < 0 ||
          !walk.Index(static_cast<size_t>(index)))
        return std::nullopt;
      place.remove_prefix(close + 1);
    } else {
      const size_t end = place.find_first_of(".[");
      if (!walk.Key(place.substr(0, end))) return std::nullopt;
      place.remove_prefix(end == std::string_view::npos ? place.size() : end);
    }
  }
  walk.Blanks();
  return walk.Where();
}

std::optional<std::string> ProjectErrorLine(std::string_view record, const CCodeMap& map, const fs::path& dir) {
  // kind, resource, type, number, action, argument, position, fatal, message
  std::vector<std::string_view> fields;
  // Splits at the first eight tabs, and the ninth field is the rest, so the message may itself
  // contain tabs; fewer tabs give nullopt.
  for (size_t start = 0; fields.size() < 8;) {
    const size_t tab = record.find('\t', start);
    if (tab == std::string_view::npos) return std::nullopt;
    fields.push_back(record.substr(start, tab - start));
    start = tab + 1;
    if (fields.size() == 8) fields.push_back(record.substr(start));
  }
  RCodeSite site;
  site.kind = KindOf(fields[0]);
  int32_t position = 0;
  // Fields 1 to 6 must be whole decimal numbers; the fatal flag is not read.
  int32_t* numbers[] = {&site.resource, &site.type, &site.number, &site.action, &site.argument, &position};
  for (size_t i = 0; i < 6; ++i)
    if (!Number(fields[i + 1], *numbers[i])) return std::nullopt;
  std::string_view message = fields[8];
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.remove_suffix(1);

  // A record of unknown kind never matches, and its message is shown against game.json with no
  // line.
  const CodeOrigin* origin = site.kind == RCodeSite::None ? nullptr : map.Find(site);
  // An argument's error whose own text is not known points at its action.
  if (origin && origin->site.argument != site.argument) position = 0;
  std::ostringstream line;
  if (!origin) {
    line << (dir / "game.json").lexically_normal().string() << ": " << message;
    return line.str();
  }
  const std::string file = (dir / origin->file).lexically_normal().string();
  const std::string text = ReadAll(dir / origin->file);
  size_t offset = 0;
  // The offset is the start of the JSON value. For text in a string, the 1-based position counts
  // characters after the quote, so position 3 lands on the third character.
  if (!origin->place.empty()) {
    std::optional<size_t> value = JsonValueOffset(text, origin->place);
    if (!value) {
      line << file << ": " << message;
      return line.str();
    }
    offset = *value;
    if (origin->inText && position > 0 && offset < text.size() && text[offset] == '"')
      offset = StringCharacter(text, offset, static_cast<size_t>(position - 1));
  } else if (origin->inText && position > 0) {
    offset = std::min(static_cast<size_t>(position - 1), text.size());
  }
  // Columns count UTF-8 characters in JSON files and bytes in code files.
  const auto [l, c] = LineColumn(text, offset, !origin->place.empty());
  line << file << ":" << l << ":" << c << ": " << message;
  return line.str();
}

}  // namespace pack
