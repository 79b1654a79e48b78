// Reading and writing project folders: the pieces every kind of resource
// shares. game.json is read through Fields, references between resources
// go through CProjectReader and CProjectWriter, and --dump lists records
// through CListing.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "Pack_Errors.h"
#include "Pack_Game.h"

namespace pack {

using json = nlohmann::ordered_json;

void WriteFile(const std::filesystem::path& file, std::span<const uint8_t> data);
// Adds a file the builder reads to the log of LogProjectReads.
void NoteProjectRead(const std::filesystem::path& file);

// One JSON object of game.json, read field by field. Every key it holds
// must be read, so that a misspelt key is an error instead of a setting
// that silently keeps its default.
class Fields {
public:
  Fields(const json& j, std::string where);

  // The value under `key` (marking the key as read), or null.
  const json* Find(const char* key);
  // Whether the object holds `key`, without reading it.
  bool Has(const char* key) const { return j_.contains(key); }
  std::string Where(const char* key) const { return where_ + "." + key; }
  const std::string& Where() const { return where_; }

  void Bool(const char* key, bool& out);
  void Int(const char* key, int32_t& out);
  void Real(const char* key, double& out);
  // A text of the game: UTF-8 in game.json, Windows-1252 in the game.
  void Text(const char* key, std::string& out);
  // A file name of the project, or the empty text when the key is absent.
  std::string File(const char* key);
  // A number, or one of `names` standing for its position in the list.
  void Choice(const char* key, int32_t& out, std::span<const char* const> names);
  // A list of exactly `n` whole numbers.
  bool Ints(const char* key, std::span<int32_t> out);
  // A list, or null when the key is absent.
  const json* List(const char* key);

  void Done() const;

  static bool ToBool(const json& v, const std::string& where);
  static int32_t ToInt(const json& v, const std::string& where);
  // A number; the texts "nan", "inf" and "-inf" stand for the values JSON
  // has no numbers for.
  static double ToReal(const json& v, const std::string& where);
  static std::string ToText(const json& v, const std::string& where);

private:
  const json& j_;
  std::string where_;
  std::set<std::string> seen_;
};

// A real as game.json holds it (see Fields::ToReal).
json RealJson(double v);
// game.json as the builder writes it: indented by two, with lists of plain
// values (numbers, sizes, glyphs) on one line.
std::string DumpJson(const json& j);

// The name of each resource slot of a project or a game, by section; an
// empty slot has none.
using SlotNames = std::array<std::vector<std::optional<std::string>>, kSectionCount>;
SlotNames NamesOf(const Game& game);

// What loading a resource needs besides its own entry: the project folder
// for the files it names, the names of all resources for references given
// by name, and the ids that placed instances and tiles receive when their
// entries give none.
class CProjectReader {
public:
  CProjectReader(std::filesystem::path dir, SlotNames names) : dir_(std::move(dir)), names_(std::move(names)) {}

  std::filesystem::path Path(const std::string& file) const { return dir_ / file; }
  Bytes File(const std::string& file) const { return ReadFile(dir_ / file); }
  std::string TextFile(const std::string& file) const;

  // A resource of `kind`, given by its index or by its name (the lowest
  // slot holding that name); a name no resource has is an error at `where`.
  int32_t Ref(const json& v, SectionKind kind, const std::string& where) const;
  void Ref(Fields& f, const char* key, SectionKind kind, int32_t& out) const;
  // The object an action applies to: "self", "other", or an object.
  int32_t AppliesTo(const json& v, const std::string& where) const;
  // A piece of code: the text under `key` or the file under `key`_file.
  // False when neither is there. Its origin goes into the code map.
  bool Code(Fields& f, const char* key, std::string& out) const;
  // Notes where the code of `site` (with `argument`) is kept, when a code
  // map is being made.
  void NoteCode(int32_t argument, const std::string& file, const std::string& place, bool inText) const;

  // Where the code loaded now goes in the game, and the map of the
  // project's code that the loading fills (none when null).
  RCodeSite site;
  CCodeMap* codeMap = nullptr;

  // The backgrounds loaded so far, whose sizes tiles take by default.
  const Slots<records::BackgroundData>* backgrounds = nullptr;
  // The counters of the ids given to instances and tiles without one.
  int32_t nextInstanceId = 0;
  int32_t nextTileId = 0;
  bool assignedInstanceId = false;
  bool assignedTileId = false;

private:
  std::filesystem::path dir_;
  SlotNames names_;
};

// What writing a resource into a project needs: the game for references
// by name and a folder to put files in, whose names never clash.
class CProjectWriter {
public:
  CProjectWriter(const Game& game, std::filesystem::path dir);

  const Game& GetGame() const { return game_; }
  // A reference that reads back as the same index: the resource's name
  // when that finds it, else the number.
  json Ref(int32_t index, SectionKind kind) const;
  json AppliesTo(int32_t index) const;
  // A reader over the game's names, to check that what is written reads
  // back the same.
  const CProjectReader& Reader() const { return reader_; }

  // A new file name of the project: `folder`/`base` + `ext`, with a
  // number added when that name is taken already.
  std::string NewFile(const std::string& folder, const std::string& base, const std::string& ext);
  void Write(const std::string& file, std::span<const uint8_t> data) const;
  void Write(const std::string& file, const std::string& text) const;
  // Code under `key`: inline when it is short and on one line, else in a
  // new file under `key`_file.
  void Code(json& j, const char* key, const std::string& code, const std::string& folder, const std::string& base);

private:
  const Game& game_;
  std::filesystem::path dir_;
  CProjectReader reader_;
  std::set<std::string> used_;  // in lower case: folders may ignore case
};

// The name of a resource as part of a file name: the name itself when it
// is a plain one, else the slot's index.
std::string FileBase(const std::string& name, size_t index);

// Texts of listings.
std::string Quote(const std::string& ansi);
std::string SizeText(size_t n);

// A listing of a record, one field a line.
class CListing {
public:
  CListing(std::ostringstream& out, const Game& game, int indent) : out_(out), game_(game), indent_(indent) {}
  // A line "key: ", to be finished by the caller.
  std::ostringstream& Line(const std::string& key);
  // A line of a list, "[i] ", to be finished by the caller.
  std::ostringstream& Item(size_t index);
  void Bool(const char* key, bool v) { Line(key) << (v ? "true" : "false") << "\n"; }
  void Int(const char* key, int32_t v) { Line(key) << v << "\n"; }
  void Real(const char* key, double v);
  void Text(const char* key, const std::string& v) { Line(key) << Quote(v) << "\n"; }
  // A reference, with the name of the resource it names.
  void Ref(const char* key, int32_t index, SectionKind kind);
  std::string RefText(int32_t index, SectionKind kind) const;
  void In() { indent_ += 2; }
  void Out() { indent_ -= 2; }

private:
  std::ostringstream& out_;
  const Game& game_;
  int indent_;
};

// The resource kinds: each loads a resource from its entry in game.json
// (its name is taken already), saves one into an entry, and lists one for
// --dump.
void LoadResource(Fields& f, CProjectReader& r, records::SoundData& out);
void LoadResource(Fields& f, CProjectReader& r, records::SpriteData& out);
void LoadResource(Fields& f, CProjectReader& r, records::BackgroundData& out);
void LoadResource(Fields& f, CProjectReader& r, records::PathData& out);
void LoadResource(Fields& f, CProjectReader& r, std::string& script);
void LoadResource(Fields& f, CProjectReader& r, records::FontData& out);
void LoadResource(Fields& f, CProjectReader& r, records::TimeLineData& out);
void LoadResource(Fields& f, CProjectReader& r, records::ObjectData& out);
void LoadResource(Fields& f, CProjectReader& r, records::RoomData& out);

void SaveResource(json& j, const records::SoundData& v, CProjectWriter& w, const std::string& base);
void SaveResource(json& j, const records::SpriteData& v, CProjectWriter& w, const std::string& base);
void SaveResource(json& j, const records::BackgroundData& v, CProjectWriter& w, const std::string& base);
void SaveResource(json& j, const records::PathData& v, CProjectWriter& w, const std::string& base);
void SaveResource(json& j, const std::string& script, CProjectWriter& w, const std::string& base);
void SaveResource(json& j, const records::FontData& v, CProjectWriter& w, const std::string& base);
void SaveResource(json& j, const records::TimeLineData& v, CProjectWriter& w, const std::string& base);
void SaveResource(json& j, const records::ObjectData& v, CProjectWriter& w, const std::string& base);
void SaveResource(json& j, const records::RoomData& v, CProjectWriter& w, const std::string& base);

void ListResource(const records::SoundData& v, CListing& out);
void ListResource(const records::SpriteData& v, CListing& out);
void ListResource(const records::BackgroundData& v, CListing& out);
void ListResource(const records::PathData& v, CListing& out);
void ListResource(const std::string& script, CListing& out);
void ListResource(const records::FontData& v, CListing& out);
void ListResource(const records::TimeLineData& v, CListing& out);
void ListResource(const records::ObjectData& v, CListing& out);
void ListResource(const records::RoomData& v, CListing& out);

// Action lists, shared by objects and time lines.
records::EventData LoadActions(const json& list, const std::string& where, CProjectReader& r);
json SaveActions(const records::EventData& actions, CProjectWriter& w, const std::string& folder,
                 const std::string& base);
void ListActions(const records::EventData& actions, CListing& out);

// Pictures of sprites and backgrounds that are stored exactly as the file
// holds them, and frames written back as such files. The entry's "alpha"
// says which: "as_is", or the default "key" that computes the transparency.
bool AlphaAsIs(Fields& f);
CBitmap32 LoadPictureAsIs(const CProjectReader& r, const std::string& file, const std::string& where);
std::string SavePicture(const CBitmap32& image, CProjectWriter& w, const std::string& folder, const std::string& base);

}  // namespace pack
