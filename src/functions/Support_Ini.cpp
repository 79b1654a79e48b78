/*
 * Keeps an INI file in memory as a list of sections of lines. Each line holds its original text
 * and, for key lines, the parsed key and value. Parse builds the sections from text, and Text
 * joins every stored line back with CR LF, so untouched lines survive unchanged. Read, Write and
 * the two Delete methods locate sections and keys through FindSection and case-folded SameName,
 * taking the first match. IniNumber and IniRealText convert reals to and from their INI text.
 */
#include "functions/Support_Ini.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace

CIniFile::Line CIniFile::ParseLine(std::string_view text, bool inSection) {
  Line line;
  line.text = std::string(text);
  const std::string_view t = Trim(text);
  // A line that is outside a headed section, blank, or a comment is stored with isKey false; it is
  // only written back.
  if (!inSection || t.empty() || t.front() == ';') return line;
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return line;
  const std::string_view key = Trim(t.substr(0, eq));
  if (key.empty()) return line;
  std::string_view value = Trim(t.substr(eq + 1));
  // Quotes are stripped only when both ends hold the same quote character. A lone "'" or "'a" is
  // kept as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  line.isKey = true;
  line.key = std::string(key);
  line.value = std::string(value);
  return line;
}

void CIniFile::Parse(std::string_view text) {
  sections_.clear();
  // The unheaded section collects the lines before the first heading. It also means sections_ is
  // never empty during parsing, so back() below is always valid.
  sections_.emplace_back();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(at, end - at);
    at = end;
    // A CR followed by LF is skipped as one line end. "a\r\n\r\nb" gives the lines "a", "" and
    // "b", not an extra empty line.
    if (at < text.size()) {
      // CR LF is one line end, and so is a lone CR or LF.
      if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      ++at;
    }
    const std::string_view t = Trim(raw);
    if (!t.empty() && t.front() == '[') {
      Section s;
      s.headed = true;
      const size_t close = t.find(']');
      // The name starts after "[" (hence close - 1), and without a "]" it runs to the line's end.
      // "[ Main ]x" gives close = 7, then " Main ", then "Main".
      s.name = std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      // The heading is kept as lines[0] with isKey false, so Text writes it back verbatim and key
      // searches skip it.
      s.lines.push_back(Line{std::string(raw), false, {}, {}});
      sections_.push_back(std::move(s));
      continue;
    }
    Section& current = sections_.back();
    current.lines.push_back(ParseLine(raw, current.headed));
  }
}

std::string CIniFile::Text() const {
  std::string out;
  for (const Section& s : sections_)
    for (const Line& line : s.lines) {
      out += line.text;
      out += "\r\n";
    }
  return out;
}

CIniFile::Section* CIniFile::FindSection(std::string_view name) {
  for (Section& s : sections_)
    if (s.headed && SameName(s.name, name)) return &s;
  return nullptr;
}

const CIniFile::Section* CIniFile::FindSection(std::string_view name) const {
  // The const overload reuses the non-const search. That search only reads, so the cast does not
  // change the object.
  return const_cast<CIniFile*>(this)->FindSection(name);
}

std::optional<std::string> CIniFile::Read(std::string_view section, std::string_view key) const {
  if (const Section* s = FindSection(section))
    for (const Line& line : s->lines)
      if (line.isKey && SameName(line.key, key)) return line.value;
  return std::nullopt;
}

bool CIniFile::KeyExists(std::string_view section, std::string_view key) const {
  return Read(section, key).has_value();
}

bool CIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

void CIniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  const std::string sectionName = std::string(Trim(OneLine(section)));
  const std::string keyName = std::string(Trim(OneLine(key)));
  const std::string text = OneLine(value);
  Section* s = FindSection(sectionName);
  if (!s) {
    // This gives a never-parsed file the same leading unheaded section that Parse creates.
    if (sections_.empty()) sections_.emplace_back();
    Section added;
    added.headed = true;
    added.name = sectionName;
    added.lines.push_back(Line{"[" + sectionName + "]", false, {}, {}});
    sections_.push_back(std::move(added));
    // The pointer is taken only after push_back, which may move the sections.
    s = &sections_.back();
  }
  Line written = ParseLine(keyName + "=" + text, true);
  for (Line& line : s->lines)
    if (line.isKey && SameName(line.key, keyName)) {
      // The key keeps the spelling it has in the file.
      written = ParseLine(line.key + "=" + text, true);
      line = std::move(written);
      return;
    }
  // After the section's last key, so that the blank lines and comments
  // that end a section stay between it and the next heading.
  size_t at = 1;
  for (size_t i = 0; i < s->lines.size(); ++i)
    if (s->lines[i].isKey) at = i + 1;
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(written));
}

void CIniFile::DeleteKey(std::string_view section, std::string_view key) {
  if (Section* s = FindSection(section))
    for (size_t i = 0; i < s->lines.size(); ++i)
      if (s->lines[i].isKey && SameName(s->lines[i].key, key)) {
        s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
}

void CIniFile::DeleteSection(std::string_view section) {
  for (size_t i = 0; i < sections_.size(); ++i)
    if (sections_[i].headed && SameName(sections_[i].name, section)) {
      // Erasing the Section removes its heading with all its lines. Only the first section of that
      // name goes.
      sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

double IniNumber(std::string_view text) {
  double mantissa = 0, scale = 1, exponent = 0;
  double mantissaSign = 1, exponentSign = 1;
  bool decimal = false, exponentMark = false;
  for (char c : text) {
    if (c == '.' || c == ',') {
      // A second decimal mark, or one after the exponent mark, ends the number: "1.2.3" gives 1.2
      // and "1e2.5" gives 100.
      if (decimal || exponentMark) break;
      decimal = true;
    } else if (c == 'E' || c == 'e') {
      if (exponentMark) break;
      exponentMark = true;
    } else if (c == '-') {
      // Each "-" flips the sign wherever it appears, so "--5" gives 5. A "+" falls to the last
      // branch and ends the text.
      if (exponentMark)
        exponentSign = -exponentSign;
      else
        mantissaSign = -mantissaSign;
    } else if (c >= '0' && c <= '9') {
      const int d = c - '0';
      if (exponentMark) {
        exponent = exponent * 10 + d;
      } else if (decimal) {
        scale /= 10;
        mantissa += d * scale;
      } else {
        mantissa = mantissa * 10 + d;
      }
    } else {
      break;
    }
  }
  // A zero mantissa stays zero whatever the exponent (0 times an infinite
  // power would be NaN).
  if (mantissa == 0) return mantissaSign * 0.0;
  // "2.5e-3" builds mantissa 2.5, exponent 3 and exponent sign -1, giving 2.5 × 10^-3 = 0.0025.
  return mantissaSign * mantissa * std::pow(10.0, exponentSign * exponent);
}

std::string IniRealText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // The 15 significant digits and the decimal exponent of the first.
  char buffer[64];
  // "%.14e" rounds to 15 significant digits in the form d.dddddddddddddde±XX. buffer[0] is the
  // first digit, buffer + 2 holds the 14 decimals, and buffer + 17 is the signed exponent that
  // atoi reads. 1234.5 prints "1.23450000000000e+03": digits "123450000000000", exponent 3.
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 14);
  const int exponent = std::atoi(buffer + 17);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = value < 0 ? "-" : "";
  // An exponent of 15 or more means 16 or more integer digits, and one below -5 means a value
  // under 0.00001. 1.5e-7 gives digits "15", exponent -7, then "1.5E-7".
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    // 0.0123 has exponent -2, so one zero goes between "0." and "123", giving "0.0123".
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      // 1000 gives digits "1" and whole = 4, padded to "1000". 1234.5 gives "12345", longer than
      // 4, so it is cut to "1234" + "." + "5".
      out += digits + std::string(whole - digits.size(), '0');
    } else {
      out += digits.substr(0, whole) + "." + digits.substr(whole);
    }
  }
  return out;
}
