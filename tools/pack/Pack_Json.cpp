// The shared pieces of project folders and listings.
#include "Pack_Json.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

#include "platform/Platform_File.h"

namespace fs = std::filesystem;

namespace pack {

namespace {
// The log set by LogProjectReads, shared by every read in the process. Null means nothing is
// logged.
std::vector<fs::path>* g_ReadLog = nullptr;
}  // namespace

void LogProjectReads(std::vector<fs::path>* log) { g_ReadLog = log; }

void NoteProjectRead(const fs::path& file) {
  std::error_code ec;
  // Made absolute and normalised so that one file reached through different relative paths logs
  // the same way. If absolute fails, the error is dropped and the empty path it returns is logged.
  if (g_ReadLog) g_ReadLog->push_back(fs::absolute(file, ec).lexically_normal());
}

Bytes ReadFile(const fs::path& file) {
  // The file is noted before it is read, so a file that cannot be read is still logged.
  NoteProjectRead(file);
  Bytes data;
  if (!platform::ReadWholeFile(file.string(), data)) throw PackError(file.string() + ": cannot read the file");
  return data;
}

void WriteFile(const fs::path& file, std::span<const uint8_t> data) {
  std::error_code ec;
  // A failure to create the folders is ignored here; it then shows up as the failed write below.
  fs::create_directories(file.parent_path(), ec);
  if (platform::WriteFileAtomic(file.string(), data) != platform::CAtomicFileWriter::CommitResult::Written)
    throw PackError(file.string() + ": cannot write the file");
}

// ---------------------------------------------------------------- Fields

Fields::Fields(const json& j, std::string where) : j_(j), where_(std::move(where)) {
  // j_ is a reference, so the JSON object must outlive this Fields.
  if (!j_.is_object()) throw PackError(where_ + ": expected an object");
}

const json* Fields::Find(const char* key) {
  // The key is marked as read even when absent. Done looks only at keys that are present, so this
  // changes nothing there.
  seen_.insert(key);
  auto it = j_.find(key);
  return it == j_.end() ? nullptr : &*it;
}

void Fields::Bool(const char* key, bool& out) {
  if (const json* v = Find(key)) out = ToBool(*v, Where(key));
}

void Fields::Int(const char* key, int32_t& out) {
  if (const json* v = Find(key)) out = ToInt(*v, Where(key));
}

void Fields::Real(const char* key, double& out) {
  if (const json* v = Find(key)) out = ToReal(*v, Where(key));
}

void Fields::Text(const char* key, std::string& out) {
  if (const json* v = Find(key)) out = ToText(*v, Where(key));
}

std::string Fields::File(const char* key) {
  if (const json* v = Find(key)) {
    // An empty name is rejected, so an empty result always means the key is absent.
    if (!v->is_string() || v->get<std::string>().empty()) throw PackError(Where(key) + ": expected a file name");
    return v->get<std::string>();
  }
  return {};
}

// A text must equal one of names exactly, and its position becomes the value. A number is taken
// through ToInt without being checked against the list. With names a, b and c, the message lists
// "a", "b" or "c".
void Fields::Choice(const char* key, int32_t& out, std::span<const char* const> names) {
  const json* v = Find(key);
  if (!v) return;
  if (v->is_string()) {
    for (size_t i = 0; i < names.size(); ++i)
      if (*v == names[i]) {
        out = static_cast<int32_t>(i);
        return;
      }
    std::string list;
    for (size_t i = 0; i < names.size(); ++i)
      list += (i == 0 ? "\"" : i + 1 == names.size() ? " or \"" : ", \"") + std::string(names[i]) + "\"";
    throw PackError(Where(key) + ": expected a number or " + list);
  }
  out = ToInt(*v, Where(key));
}

bool Fields::Ints(const char* key, std::span<int32_t> out) {
  const json* v = Find(key);
  if (!v) return false;
  // The length must match out exactly. On a bad element the error names the key, not the element.
  // When the key is absent, out is left unchanged and false is returned.
  if (!v->is_array() || v->size() != out.size())
    throw PackError(Where(key) + ": expected a list of " + std::to_string(out.size()) + " whole numbers");
  for (size_t i = 0; i < out.size(); ++i) out[i] = ToInt((*v)[i], Where(key));
  return true;
}

const json* Fields::List(const char* key) {
  const json* v = Find(key);
  if (v && !v->is_array()) throw PackError(Where(key) + ": expected a list");
  return v;
}

void Fields::Done() const {
  // This throws at the first present key that never went through Find; Has does not count. It must
  // run after every field has been read.
  for (auto it = j_.begin(); it != j_.end(); ++it)
    if (!seen_.count(it.key())) throw PackError(where_ + ": unknown key \"" + it.key() + "\"");
}

bool Fields::ToBool(const json& v, const std::string& where) {
  if (!v.is_boolean()) throw PackError(where + ": expected true or false");
  return v.get<bool>();
}

int32_t Fields::ToInt(const json& v, const std::string& where) {
  if (!v.is_number_integer()) throw PackError(where + ": expected a whole number");
  // nlohmann stores non-negative integers as unsigned, so large ones are checked before
  // get<int64_t>. For example, 3000000000 is rejected here.
  if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX))
    throw PackError(where + ": the number does not fit in 32 bits");
  int64_t x = v.get<int64_t>();
  if (x < INT32_MIN || x > INT32_MAX) throw PackError(where + ": the number does not fit in 32 bits");
  return static_cast<int32_t>(x);
}

double Fields::ToReal(const json& v, const std::string& where) {
  // Any JSON number is accepted, whole ones included. The three texts are what RealJson writes.
  if (v.is_number()) return v.get<double>();
  if (v == "nan") return std::nan("");
  if (v == "inf") return HUGE_VAL;
  if (v == "-inf") return -HUGE_VAL;
  throw PackError(where + ": expected a number");
}

std::string Fields::ToText(const json& v, const std::string& where) {
  if (!v.is_string()) throw PackError(where + ": expected a text");
  return Utf8ToAnsi(v.get<std::string>(), where);
}

json RealJson(double v) {
  // NaN and the infinities have no JSON number, so they become texts that ToReal reads back.
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return v;
}

namespace {

// A value on one line, with a space after each comma and colon.
std::string OneLine(const json& j) {
  if (j.is_object()) {
    std::string out = "{";
    for (auto it = j.begin(); it != j.end(); ++it)
      out += (it == j.begin() ? "" : ", ") + json(it.key()).dump() + ": " + OneLine(it.value());
    return out + "}";
  }
  if (j.is_array()) {
    std::string out = "[";
    for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + OneLine(j[i]);
    return out + "]";
  }
  return j.dump();
}

// Small objects of plain values (an action, an instance, a tile) fit on
// one line.
bool FitsOnOneLine(const json& j, int indent) {
  constexpr size_t kLineLength = 110;
  // Only objects fit. Any nested object, or a list holding an object or a list, forces several
  // lines. Otherwise the one-line form plus the indent must be at most 110 characters: at indent
  // 4, a 100-character form fits, and a 107-character one does not.
  if (!j.is_object()) return false;
  for (const json& v : j)
    if (v.is_object() || (v.is_array() && std::any_of(v.begin(), v.end(), [](const json& e) { return e.is_structured(); })))
      return false;
  return static_cast<size_t>(indent) + OneLine(j).size() <= kLineLength;
}

void DumpJson(const json& j, int indent, std::string& out) {
  const std::string inner(static_cast<size_t>(indent + 2), ' ');
  // The cases are checked in order. Small plain objects go on one line. Other non-empty objects
  // put one key per line at indent + 2. Lists of plain values go on one line whatever their
  // length, and other lists put one element per line. Empty containers and scalars go through
  // dump.
  if (FitsOnOneLine(j, indent)) {
    out += OneLine(j);
  } else if (j.is_object() && !j.empty()) {
    out += "{\n";
    size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
      out += inner + json(it.key()).dump() + ": ";
      DumpJson(it.value(), indent + 2, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(indent), ' ') + "}";
  } else if (j.is_array() && !j.empty()) {
    if (std::none_of(j.begin(), j.end(), [](const json& e) { return e.is_structured(); })) {
      out += OneLine(j);
      return;
    }
    out += "[\n";
    for (size_t i = 0; i < j.size(); ++i) {
      out += inner;
      DumpJson(j[i], indent + 2, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(indent), ' ') + "]";
  } else {
    out += j.dump();
  }
}

}  // namespace

std::string DumpJson(const json& j) {
  std::string out;
  DumpJson(j, 0, out);
  // The text ends with a newline.
  return out + "\n";
}

// ---------------------------------------------------------------- references

SlotNames NamesOf(const Game& game) {
  SlotNames names;
  ForEachSection(game, [&](SectionKind k, const auto& slots) {
    // One entry per slot, nullopt for an empty one, so positions match slot indices for
    // CProjectReader::Ref.
    for (const auto& slot : slots) names[k].push_back(slot ? std::optional<std::string>(slot->name) : std::nullopt);
  });
  return names;
}

std::string CProjectReader::TextFile(const std::string& file) const {
  Bytes data = File(file);
  return std::string(data.begin(), data.end());
}

int32_t CProjectReader::Ref(const json& v, SectionKind kind, const std::string& where) const {
  if (v.is_string()) {
    // The name is converted to ANSI because slot names are stored that way. The lowest slot with
    // that name wins.
    std::string name = Utf8ToAnsi(v.get<std::string>(), where);
    const auto& names = names_[kind];
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] && *names[i] == name) return static_cast<int32_t>(i);
    throw PackError(where + ": there is no " + kSectionInfo[kind].one + " named \"" + v.get<std::string>() + "\"");
  }
  if (!v.is_number_integer()) {
    std::string one = kSectionInfo[kind].one;
    // The article is "an" for kinds starting with 'o' (object) and "a" otherwise.
    throw PackError(where + ": expected the name or the number of " + (one[0] == 'o' ? "an " : "a ") + one);
  }
  // A number is returned as given, without a lookup in the table.
  return Fields::ToInt(v, where);
}

void CProjectReader::Ref(Fields& f, const char* key, SectionKind kind, int32_t& out) const {
  if (const json* v = f.Find(key)) out = Ref(*v, kind, f.Where(key));
}

int32_t CProjectReader::AppliesTo(const json& v, const std::string& where) const {
  // These are checked before names, so an object named "self" or "other" cannot be given by name
  // here.
  if (v == "self") return -1;
  if (v == "other") return -2;
  return Ref(v, kObjects, where);
}

bool CProjectReader::Code(Fields& f, const char* key, std::string& out) const {
  std::string fileKey = std::string(key) + "_file";
  if (f.Has(key) && f.Has(fileKey.c_str()))
    throw PackError(f.Where() + ": give either \"" + key + "\" or \"" + fileKey + "\", not both");
  if (const json* v = f.Find(key)) {
    out = Fields::ToText(*v, f.Where(key));
    // Inline code is noted as game.json at this field's place. Code from a file is noted with that
    // file and no place. Both use argument -1.
    NoteCode(-1, "game.json", f.Where(key), true);
    return true;
  }
  std::string file = f.File(fileKey.c_str());
  if (file.empty()) return false;
  out = TextFile(file);
  NoteCode(-1, file, "", true);
  return true;
}

void CProjectReader::NoteCode(int32_t argument, const std::string& file, const std::string& place, bool inText) const {
  if (!codeMap) return;
  // This copies the current site, so the caller must set site before loading the code it belongs
  // to.
  RCodeSite at = site;
  at.argument = argument;
  codeMap->Add(at, file, place, inText);
}

CProjectWriter::CProjectWriter(const Game& game, fs::path dir)
    : game_(game), dir_(std::move(dir)), reader_(fs::path(), NamesOf(game)) {}

json CProjectWriter::Ref(int32_t index, SectionKind kind) const {
  std::string name;
  bool found = false;
  ForEachSection(game_, [&](SectionKind k, const auto& slots) {
    if (k != kind || index < 0 || static_cast<size_t>(index) >= slots.size() || !slots[static_cast<size_t>(index)])
      return;
    name = slots[static_cast<size_t>(index)]->name;
    found = true;
  });
  // A name is written only if reading it back finds the same index. With two slots named "a" at 1
  // and 3, index 3 is written as the number 3. Empty slots, empty names and any PackError from the
  // lookup also fall back to the number.
  if (found && !name.empty()) {
    json j = AnsiToUtf8(name);
    try {
      if (reader_.Ref(j, kind, "") == index) return j;
    } catch (const PackError&) {
    }
  }
  return index;
}

json CProjectWriter::AppliesTo(int32_t index) const {
  if (index == -1) return "self";
  if (index == -2) return "other";
  json j = Ref(index, kObjects);
  // An object named "self" or "other" is given by its number.
  if (j.is_string() && reader_.AppliesTo(j, "") != index) return index;
  return j;
}

std::string CProjectWriter::NewFile(const std::string& folder, const std::string& base, const std::string& ext) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::string prefix = folder.empty() ? "" : folder + "/";
  std::string file = prefix + base + ext;
  // Names are compared in lower case. If "sprites/a.png" is taken, "sprites/A.png" becomes
  // "sprites/A_2.png", and then "_3" and so on.
  for (int n = 2; used_.count(lower(file)); ++n) file = prefix + base + "_" + std::to_string(n) + ext;
  used_.insert(lower(file));
  return file;
}

void CProjectWriter::Write(const std::string& file, std::span<const uint8_t> data) const {
  WriteFile(dir_ / file, data);
}

void CProjectWriter::Write(const std::string& file, const std::string& text) const {
  Write(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void CProjectWriter::Code(json& j, const char* key, const std::string& code, const std::string& folder,
                          const std::string& base) {
  constexpr size_t kInlineLength = 72;
  // Up to 72 bytes with no control character stay inline; a newline or a tab sends the code to a
  // .kvs file.
  bool inlined = code.size() <= kInlineLength;
  for (char c : code)
    if (static_cast<unsigned char>(c) < 0x20) inlined = false;
  if (inlined) {
    j[key] = AnsiToUtf8(code);
    return;
  }
  std::string file = NewFile(folder, base, ".kvs");
  Write(file, code);
  j[std::string(key) + "_file"] = file;
}

std::string FileBase(const std::string& name, size_t index) {
  // A name is kept when it has 1 to 64 characters, does not start with '.', and holds only
  // letters, digits, '_', '-' and '.'. For example, "spr_hero" stays, while "my sprite" at index 3
  // becomes "3".
  bool plain = !name.empty() && name.size() <= 64 && name[0] != '.';
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') plain = false;
  return plain ? name : std::to_string(index);
}

// ---------------------------------------------------------------- listings

std::string Quote(const std::string& ansi) {
  std::string out = "\"";
  // The text is converted to UTF-8 first. Bytes of 0x80 and above pass unchanged, and other
  // control bytes become \xNN.
  for (char c : AnsiToUtf8(ansi)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string SizeText(size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

std::ostringstream& CListing::Line(const std::string& key) {
  out_ << std::string(static_cast<size_t>(indent_), ' ') << key;
  // An empty key writes only the indent, with no ": ".
  if (!key.empty()) out_ << ": ";
  return out_;
}

std::ostringstream& CListing::Item(size_t index) {
  out_ << std::string(static_cast<size_t>(indent_), ' ') << "[" << index << "] ";
  return out_;
}

// Through RealJson, NaN lists as "nan", in quotes.
void CListing::Real(const char* key, double v) { Line(key) << RealJson(v).dump() << "\n"; }

std::string CListing::RefText(int32_t index, SectionKind kind) const {
  // The number, followed by the quoted name when that slot holds a resource, as in 2 ("wall").
  std::string text = std::to_string(index);
  ForEachSection(game_, [&](SectionKind k, const auto& slots) {
    if (k == kind && index >= 0 && static_cast<size_t>(index) < slots.size() && slots[static_cast<size_t>(index)])
      text += " (" + Quote(slots[static_cast<size_t>(index)]->name) + ")";
  });
  return text;
}

void CListing::Ref(const char* key, int32_t index, SectionKind kind) { Line(key) << RefText(index, kind) << "\n"; }

}  // namespace pack
