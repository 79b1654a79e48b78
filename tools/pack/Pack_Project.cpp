// Project folders: game.json and the files it names, read into the model
// and written back from it.
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

#include "Pack_Json.h"
#include "platform/Platform_File.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace pack {

namespace {

// The only format LoadProject accepts and the one SaveProject writes.
constexpr int kProjectFormat = 1;

std::string ReadText(const fs::path& file) {
  Bytes data = ReadFile(file);
  return std::string(data.begin(), data.end());
}

std::string FileField(Fields& f, const char* key) { return f.File(key); }

// '-', '{' and '}' are dropped wherever they are; the rest must be exactly 32 hexadecimal digits
// of either case. Each pair becomes one byte in order, so text starting "{0A1B" gives the bytes
// 0x0a, 0x1b first.
std::array<uint8_t, 16> ParseGuid(const std::string& text, const std::string& where) {
  std::string hex;
  for (char c : text)
    if (c != '-' && c != '{' && c != '}') hex += c;
  std::array<uint8_t, 16> g{};
  if (hex.size() != 32) throw PackError(where + ": a GUID has 32 hexadecimal digits");
  for (size_t i = 0; i < 16; ++i) {
    unsigned v = 0;
    for (size_t k = 0; k < 2; ++k) {
      char c = hex[2 * i + k];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else throw PackError(where + ": a GUID has 32 hexadecimal digits");
    }
    g[i] = static_cast<uint8_t>(v);
  }
  return g;
}

// Lower-case digits only, with no dashes or braces, a form ParseGuid reads back unchanged.
std::string FormatGuid(const std::array<uint8_t, 16>& g) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (uint8_t b : g) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// Fills a record from game.json through its Visit* list: the fields of a
// group sit in a nested object, pictures and text blocks are files of the
// project, and the constants are a list at the top.
class CJsonLoader {
public:
  // stack_ holds the Fields of the current group, or nullptr when the group is absent from
  // game.json. Every read below does nothing on nullptr, so a missing group leaves the record's
  // values as they were. owned_ keeps nested Fields alive while the stack points at them.
  CJsonLoader(Fields& root, Fields* fields, const fs::path& dir) : root_(root), dir_(dir) { stack_.push_back(fields); }

  void BeginGroup(const char* key) {
    Fields* top = stack_.back();
    // When the enclosing group is missing, the nested one is treated as missing too.
    const json* j = top ? top->Find(key) : nullptr;
    if (j) {
      owned_.push_back(std::make_unique<Fields>(*j, top->Where(key)));
      stack_.push_back(owned_.back().get());
    } else {
      stack_.push_back(nullptr);
    }
  }
  void EndGroup() {
    if (stack_.back()) stack_.back()->Done();
    stack_.pop_back();
  }
  void Bool(const char* key, bool& v) {
    if (Fields* f = stack_.back()) f->Bool(key, v);
  }
  void Int(const char* key, int32_t& v) {
    if (Fields* f = stack_.back()) f->Int(key, v);
  }
  void Text(const char* key, std::string& v) {
    if (Fields* f = stack_.back()) f->Text(key, v);
  }
  // A text block comes from the file named by "<key>_file".
  void Block(const char* key, std::string& v) {
    Fields* f = stack_.back();
    if (!f) return;
    std::string file = FileField(*f, (std::string(key) + "_file").c_str());
    // The file name is relative to the project folder; its bytes become the text unchanged.
    if (!file.empty()) v = ReadText(dir_ / file);
  }
  // The picture file is converted to BMP bytes by LoadPictureAsBMP; the last parameter is not
  // used.
  void Bitmap(const char* key, std::optional<Bytes>& v, bool) {
    Fields* f = stack_.back();
    if (!f) return;
    std::string file = FileField(*f, key);
    if (!file.empty()) v = LoadPictureAsBMP(dir_ / file);
  }
  // Read from the top of game.json whatever group is open. Names and values are appended in step,
  // so index i of each belongs to the same constant.
  void Constants(const char* key, std::vector<std::string>& names, std::vector<std::string>& values) {
    const json* list = root_.Find(key);
    if (!list) return;
    std::string where = std::string("game.json: ") + key;
    if (!list->is_array()) throw PackError(where + ": expected a list");
    for (size_t i = 0; i < list->size(); ++i) {
      Fields c((*list)[i], where + "[" + std::to_string(i) + "]");
      std::string name, value;
      c.Text("name", name);
      c.Text("value", value);
      c.Done();
      names.push_back(std::move(name));
      values.push_back(std::move(value));
    }
  }

private:
  Fields& root_;
  fs::path dir_;
  std::vector<Fields*> stack_;
  std::vector<std::unique_ptr<Fields>> owned_;
};

// Loads one record of game.json: the object under `key` (when present) and
// whatever of the record sits at the top.
template <class Record, class Visit>
void LoadRecord(Fields& root, const char* key, const fs::path& dir, Record& record, Visit visit) {
  // Without `key` the loader gets nullptr, so only the parts at the top, such as the constants,
  // are loaded.
  const json* j = root.Find(key);
  std::unique_ptr<Fields> fields = j ? std::make_unique<Fields>(*j, root.Where(key)) : nullptr;
  CJsonLoader loader(root, fields.get(), dir);
  visit(record, loader);
  if (fields) fields->Done();
}

void LoadContainer(Fields& root, const fs::path& dir, Game& game) {
  if (const json* c = root.Find("container")) {
    Fields f(*c, "game.json: container");
    f.Bool("remove_included_files", game.removeIncludedFiles);
    f.Bool("overwrite_included_files", game.overwriteIncludedFiles);
    if (const json* t = f.Find("extract_to")) {
      // "temp" is stored as 1 and "current" as 0; any other value is refused.
      if (*t == "temp") game.extractTarget = 1;
      else if (*t == "current") game.extractTarget = 0;
      else throw PackError(f.Where("extract_to") + ": expected \"temp\" or \"current\"");
    }
    f.Text("library_name", game.libraryName);
    std::string file = FileField(f, "library_file");
    if (!file.empty()) game.libraryData = ReadFile(dir / file);
    f.Done();
  }
  if (const json* list = root.Find("included_files")) {
    if (!list->is_array()) throw PackError("game.json: included_files: expected a list");
    for (size_t i = 0; i < list->size(); ++i) {
      const json& e = (*list)[i];
      std::string where = "game.json: included_files[" + std::to_string(i) + "]";
      IncludedFile inc;
      std::string file;
      // A plain string is the file's path, and its last component becomes the name. An object must
      // name a file, and the name, when empty or absent, again comes from the file.
      if (e.is_string()) {
        file = e.get<std::string>();
        inc.name = Utf8ToAnsi(fs::path(file).filename().string(), where);
      } else {
        Fields f(e, where);
        f.Text("name", inc.name);
        file = FileField(f, "file");
        f.Done();
        if (file.empty()) throw PackError(where + ": names no file");
        if (inc.name.empty()) inc.name = Utf8ToAnsi(fs::path(file).filename().string(), where);
      }
      // The name must pass IsSafeFileName and must differ from format::kIncludedFilesEnd.
      if (!format::IsSafeFileName(inc.name) || inc.name == format::kIncludedFilesEnd)
        throw PackError(where + ": \"" + AnsiToUtf8(inc.name) +
                        "\" cannot be an included file's name (it must be a plain file name other than READY)");
      inc.data = ReadFile(dir / file);
      game.includedFiles.push_back(std::move(inc));
    }
  }
}

// The resource lists of game.json, by section.
using SectionLists = std::array<const json*, kSectionCount>;

// Gives the place of an entry for messages: "game.json: " plus the section key and "[i]".
std::string EntryWhere(int k, size_t i) {
  return std::string("game.json: ") + kSectionInfo[k].key + "[" + std::to_string(i) + "]";
}

// The names of every resource, read before any resource is loaded so that
// references by name may point to resources further down.
SlotNames CollectNames(const SectionLists& lists) {
  SlotNames names;
  for (int k = 0; k < kSectionCount; ++k) {
    if (!lists[k]) continue;
    for (size_t i = 0; i < lists[k]->size(); ++i) {
      const json& entry = (*lists[k])[i];
      std::string at = EntryWhere(k, i);
      // A null entry gets an empty name so that names keep the same indices as the slots.
      if (entry.is_null()) {
        names[k].emplace_back();
        continue;
      }
      if (!entry.is_object()) throw PackError(at + ": expected an object (or null for an empty slot)");
      auto name = entry.find("name");
      if (name == entry.end()) throw PackError(at + ": a " + std::string(kSectionInfo[k].one) + " needs a name");
      names[k].push_back(Fields::ToText(*name, at + ".name"));
    }
  }
  return names;
}

template <class T>
void LoadSection(const json* list, int k, Slots<T>& slots, CProjectReader& r) {
  if (!list) return;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& entry = (*list)[i];
    // null stands for a slot whose resource was deleted.
    if (entry.is_null()) {
      // An empty slot keeps the indices of later resources, which references count by.
      slots.emplace_back();
      continue;
    }
    Fields f(entry, EntryWhere(k, i));
    constexpr RCodeSite::Kind kKinds[kSectionCount] = {RCodeSite::None,   RCodeSite::None,     RCodeSite::None,
                                                       RCodeSite::None,   RCodeSite::Script,   RCodeSite::None,
                                                       RCodeSite::TimeLine, RCodeSite::Object, RCodeSite::Room};
    // The code site names the section's kind of code and the resource's index; sections with None
    // hold no code of their own.
    r.site = RCodeSite{kKinds[k], static_cast<int32_t>(i)};
    Named<T> resource;
    f.Text("name", resource.name);
    LoadResource(f, r, resource.data);
    f.Done();
    slots.push_back(std::move(resource));
  }
}

// The highest id that the entries of the rooms give their instances or
// tiles, and INT32_MIN when none gives one.
int32_t HighestGivenId(const json* rooms, const char* list) {
  // Malformed entries and ids outside the int32_t range are skipped, since the room loading
  // reports them. Ids 5 and 12 give 12; no ids give INT32_MIN, which leaves any counter it is
  // compared with unchanged.
  int32_t highest = INT32_MIN;
  if (!rooms) return highest;
  for (const json& room : *rooms) {
    if (!room.is_object() || !room.contains(list) || !room[list].is_array()) continue;
    for (const json& e : room[list]) {
      if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer()) continue;
      int64_t id = e["id"].get<int64_t>();
      if (id >= INT32_MIN && id <= INT32_MAX) highest = std::max(highest, static_cast<int32_t>(id));
    }
  }
  return highest;
}

void LoadSections(Fields& root, const fs::path& dir, Game& game, CCodeMap* map) {
  SectionLists lists{};
  for (int k = 0; k < kSectionCount; ++k) lists[k] = root.List(kSectionInfo[k].key);
  // All names are collected before any section loads, as CollectNames requires.
  CProjectReader r(dir, CollectNames(lists));
  r.codeMap = map;

  // Instances and tiles without an id take the ids after the highest in
  // use, and the counters the runner continues from then cover them. A
  // counter given in game.json is otherwise kept as it is.
  bool instanceCounterGiven = root.Has("last_instance_id");
  bool tileCounterGiven = root.Has("last_tile_id");
  root.Int("last_instance_id", game.lastInstanceId);
  root.Int("last_tile_id", game.lastTileId);
  int32_t highestInstance = HighestGivenId(lists[kRooms], "instances");
  int32_t highestTile = HighestGivenId(lists[kRooms], "tiles");
  // Example: last_instance_id is 100 and the rooms give ids up to 140, so new ids continue from
  // 140. If one was assigned, the counter becomes the reader's next id. If none was, a given 100
  // stays as it is, and a counter not given becomes max(default, 140).
  r.nextInstanceId = std::max(game.lastInstanceId, highestInstance);
  r.nextTileId = std::max(game.lastTileId, highestTile);
  r.backgrounds = &game.backgrounds;

  ForEachSection(game, [&](SectionKind k, auto& slots) { LoadSection(lists[k], k, slots, r); });

  if (r.assignedInstanceId) game.lastInstanceId = r.nextInstanceId;
  else if (!instanceCounterGiven) game.lastInstanceId = std::max(game.lastInstanceId, highestInstance);
  if (r.assignedTileId) game.lastTileId = r.nextTileId;
  else if (!tileCounterGiven) game.lastTileId = std::max(game.lastTileId, highestTile);

  if (const json* list = root.List("room_order")) {
    for (size_t i = 0; i < list->size(); ++i)
      game.roomOrder.push_back(r.Ref((*list)[i], kRooms, "game.json: room_order[" + std::to_string(i) + "]"));
  }
}

}  // namespace

// Steps run in order: format check, container, settings, sections, game information, library code,
// and the room order last. A missing or unreadable game.json throws before anything else, and
// invalid JSON throws with the parser's message.
Game LoadProject(const fs::path& dir, CCodeMap* map) {
  fs::path manifest = dir / "game.json";
  // game.json itself is noted as read, so editing it also counts as a change for Watch.
  NoteProjectRead(manifest);
  json j;
  {
    std::ifstream in(manifest);
    if (!in) throw PackError(manifest.string() + ": cannot read the file");
    try {
      j = json::parse(in);
    } catch (const json::parse_error& e) {
      throw PackError(manifest.string() + ": not valid JSON: " + e.what());
    }
  }
  Game game;
  Fields root(j, "game.json");
  int32_t formatVersion = kProjectFormat;
  root.Int("format", formatVersion);
  if (formatVersion != kProjectFormat)
    throw PackError("game.json: format " + std::to_string(formatVersion) + " is not known to this builder (it reads format " +
                    std::to_string(kProjectFormat) + ")");
  root.Int("game_id", game.gameId);
  if (const json* g = root.Find("guid")) {
    if (!g->is_string()) throw PackError("game.json.guid: expected a text of 32 hexadecimal digits");
    game.guid = ParseGuid(g->get<std::string>(), "game.json.guid");
  }
  // The seed is set only when present, so its absence leaves cipherSeed empty.
  if (root.Find("cipher_seed")) {
    int32_t seed = 0;
    root.Int("cipher_seed", seed);
    game.cipherSeed = seed;
  }
  root.Bool("debug", game.debugMode);
  LoadContainer(root, dir, game);
  LoadRecord(root, "settings", dir, game.settings, [](auto& r, auto& v) { VisitSettings(r, v); });
  LoadSections(root, dir, game, map);
  LoadRecord(root, "game_information", dir, game.information,
             [](auto& r, auto& v) { VisitGameInformation(r, v); });
  if (const json* list = root.Find("library_init_code")) {
    if (!list->is_array()) throw PackError("game.json: library_init_code: expected a list of file names");
    for (const json& e : *list) {
      if (!e.is_string()) throw PackError("game.json: library_init_code: expected a list of file names");
      game.libraryInitCode.push_back(ReadText(dir / e.get<std::string>()));
      // Errors in library code point at its file as a whole; the index is its position in
      // libraryInitCode.
      if (map)
        map->Add(RCodeSite{RCodeSite::Library, static_cast<int32_t>(game.libraryInitCode.size() - 1)},
                 e.get<std::string>(), "", true);
    }
  }
  root.Done();
  // A constant's value is an expression; its errors point at its entry.
  for (size_t i = 0; map && i < game.settings.constantNames.size(); ++i)
    map->Add(RCodeSite{RCodeSite::Constant, static_cast<int32_t>(i)}, "game.json",
             "game.json: constants[" + std::to_string(i) + "]", false);
  // A game must start in some room, so an empty room_order is refused.
  if (game.roomOrder.empty())
    throw PackError("game.json: room_order: a game needs at least one room to start in");
  return game;
}

namespace {

void WriteFile(const fs::path& file, const Bytes& data) { pack::WriteFile(file, std::span<const uint8_t>(data)); }
void WriteFile(const fs::path& file, const std::string& text) {
  pack::WriteFile(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Writes a record into game.json through its Visit* list; see CJsonLoader.
class CJsonSaver {
public:
  // A saver writes at most one text block, into the single blockFile_ given here. Pictures go to
  // pictureDir_ under their key, e.g. "loading/<key>.bmp".
  CJsonSaver(json& root, json& target, const fs::path& dir, std::string blockFile, std::string pictureDir)
      : root_(root), dir_(dir), blockFile_(std::move(blockFile)), pictureDir_(std::move(pictureDir)) {
    stack_.push_back(&target);
  }
  void BeginGroup(const char* key) {
    json& top = *stack_.back();
    top[key] = json::object();
    stack_.push_back(&top[key]);
  }
  void EndGroup() { stack_.pop_back(); }
  void Bool(const char* key, bool v) { (*stack_.back())[key] = v; }
  void Int(const char* key, int32_t v) { (*stack_.back())[key] = v; }
  void Text(const char* key, const std::string& v) { (*stack_.back())[key] = AnsiToUtf8(v); }
  void Block(const char* key, const std::string& v) {
    // An empty block writes no file and no key, so loading leaves the text empty.
    if (v.empty()) return;
    WriteFile(dir_ / blockFile_, v);
    (*stack_.back())[std::string(key) + "_file"] = blockFile_;
  }
  void Bitmap(const char* key, const std::optional<Bytes>& bmp, bool) {
    if (!bmp) return;
    std::string file = pictureDir_ + "/" + key + ".bmp";
    WriteFile(dir_ / file, *bmp);
    (*stack_.back())[key] = file;
  }
  void Constants(const char* key, const std::vector<std::string>& names, const std::vector<std::string>& values) {
    json list = json::array();
    for (size_t i = 0; i < names.size(); ++i)
      list.push_back(json{{"name", AnsiToUtf8(names[i])}, {"value", AnsiToUtf8(i < values.size() ? values[i] : "")}});
    root_[key] = list;
  }

private:
  json& root_;
  fs::path dir_;
  std::string blockFile_;
  std::string pictureDir_;
  std::vector<json*> stack_;
};

}  // namespace

void SaveProject(const Game& game, const fs::path& dir) {
  std::error_code ec;
  // Only an absent or empty folder is written into, so no file of an earlier project is
  // overwritten or mixed in.
  if (fs::exists(dir, ec) && !fs::is_empty(dir, ec))
    throw PackError(dir.string() + ": the folder exists and is not empty");
  fs::create_directories(dir, ec);
  if (ec) throw PackError(dir.string() + ": cannot make the folder (" + ec.message() + ")");

  json j = json::object();
  j["format"] = kProjectFormat;
  j["game_id"] = game.gameId;
  // The GUID and cipher seed are always written; when the game has none, the defaults derived from
  // the game id are written.
  j["guid"] = FormatGuid(game.guid.value_or(DefaultGuid(game.gameId)));
  j["cipher_seed"] = game.cipherSeed.value_or(DefaultCipherSeed(game.gameId));
  j["debug"] = game.debugMode;

  json c = json::object();
  c["remove_included_files"] = game.removeIncludedFiles;
  c["overwrite_included_files"] = game.overwriteIncludedFiles;
  c["extract_to"] = game.extractTarget == 0 ? "current" : "temp";
  c["library_name"] = AnsiToUtf8(game.libraryName);
  if (!game.libraryData.empty()) {
    // The library is stored under "library/" with a name from SafeLibraryName, and game.json names
    // that file.
    std::string file = "library/" + AnsiToUtf8(format::SafeLibraryName(game.libraryName));
    WriteFile(dir / file, game.libraryData);
    c["library_file"] = file;
  }
  j["container"] = c;

  json files = json::array();
  for (const IncludedFile& f : game.includedFiles) {
    // Names are checked before writing because a name that is not a plain file name could put the
    // file outside "included/".
    if (!format::IsSafeFileName(f.name))
      throw PackError("the included file \"" + AnsiToUtf8(f.name) + "\" has a name that would leave the project folder");
    std::string file = "included/" + AnsiToUtf8(f.name);
    WriteFile(dir / file, f.data);
    files.push_back(file);
  }
  j["included_files"] = files;

  json settings = json::object();
  CJsonSaver settingsSaver(j, settings, dir, "", "loading");
  VisitSettings(game.settings, settingsSaver);
  j["settings"] = settings;

  CProjectWriter writer(game, dir);
  ForEachSection(game, [&](SectionKind k, const auto& slots) {
    json list = json::array();
    for (size_t i = 0; i < slots.size(); ++i) {
      // An empty slot is written as null so that later resources keep their indices.
      if (!slots[i]) {
        list.push_back(nullptr);
        continue;
      }
      json entry = json::object();
      entry["name"] = AnsiToUtf8(slots[i]->name);
      try {
        SaveResource(entry, slots[i]->data, writer, FileBase(slots[i]->name, i));
      } catch (const PackError& e) {
        throw PackError(std::string(kSectionInfo[k].one) + " " + std::to_string(i) + " (" + Quote(slots[i]->name) +
                        "): " + e.what());
      }
      list.push_back(std::move(entry));
    }
    j[kSectionInfo[k].key] = std::move(list);
  });
  j["last_instance_id"] = game.lastInstanceId;
  j["last_tile_id"] = game.lastTileId;

  json info = json::object();
  CJsonSaver infoSaver(j, info, dir, "game_information.rtf", "");
  VisitGameInformation(game.information, infoSaver);
  j["game_information"] = info;

  json init = json::array();
  for (size_t k = 0; k < game.libraryInitCode.size(); ++k) {
    // Numbered by position, "library_init/0.kvs" first, so LoadProject reads them back in the same
    // order.
    std::string file = "library_init/" + std::to_string(k) + ".kvs";
    WriteFile(dir / file, game.libraryInitCode[k]);
    init.push_back(file);
  }
  j["library_init_code"] = init;
  json order = json::array();
  for (int32_t room : game.roomOrder) order.push_back(writer.Ref(room, kRooms));
  j["room_order"] = order;

  // game.json is written last, after every file it names.
  WriteFile(dir / "game.json", DumpJson(j));
}

}  // namespace pack
