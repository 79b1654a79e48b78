// The game builder's model of a game: everything a game file holds, in the
// form the builder reads from a project folder and writes into a game file,
// and reads back from a game file for --dump and --unpack.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/Resource_Records.h"
#include "runner/Help_Record.h"
#include "runner/Runner_Format.h"
#include "runner/Runner_Settings.h"

namespace pack {

// Every failure of the builder: a message for the user naming the file or
// the field at fault.
class PackError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

using Bytes = std::vector<uint8_t>;

struct IncludedFile {
  std::string name;  // plain file name in the extraction directory
  Bytes data;
};

// The settings block, with its pictures kept as the stored BMP files.
using Settings = BasicGameSettings<std::optional<Bytes>>;
using GameInformation = CGameInformation;

// A resource: its name and its record in the stored form.
template <class T>
struct Named {
  std::string name;
  T data;
};
// A resource table: its slots in index order, each empty (a deleted
// resource) or holding one.
template <class T>
using Slots = std::vector<std::optional<Named<T>>>;

// The numbers that identify the format. A game always carries the right
// ones; tests change them to make damaged games.
struct FormatNumbers {
  int32_t containerMagic = format::kContainerMagic;
  int32_t containerVersion = format::kContainerVersion;
  int32_t gameMagic = format::kGameMagic;
  int32_t dataMagic = format::kDataMagic;
  int32_t dataVersion = format::kDataVersion;
  int32_t settingsVersion = format::kSettingsVersion;
  int32_t gameInformationVersion = format::kGameInformationVersion;
  int32_t libraryInitVersion = format::kLibraryInitVersion;
  int32_t roomOrderVersion = format::kRoomOrderVersion;
};

// The resource sections in loading order.
enum SectionKind { kSounds, kSprites, kBackgrounds, kPaths, kScripts, kFonts, kTimeLines, kObjects, kRooms, kSectionCount };
struct SectionInfo {
  const char* key;    // in game.json
  const char* title;  // in listings and messages
  const char* one;    // one resource of the kind, in messages
  int32_t version;
};
extern const SectionInfo kSectionInfo[kSectionCount];

struct Game {
  // The container.
  bool removeIncludedFiles = false;
  bool overwriteIncludedFiles = true;
  int32_t extractTarget = 1;  // 0: the current directory, otherwise the temporary one
  std::string libraryName = format::kDefaultLibraryName;
  Bytes libraryData;
  std::vector<IncludedFile> includedFiles;

  // The game block header.
  std::optional<int32_t> cipherSeed;  // derived from the game id when not set
  bool debugMode = false;
  int32_t gameId = 0;
  std::optional<std::array<uint8_t, 16>> guid;  // derived from the game id when not set

  Settings settings;
  // The resources, in loading order.
  Slots<records::SoundData> sounds;
  Slots<records::SpriteData> sprites;
  Slots<records::BackgroundData> backgrounds;
  Slots<records::PathData> paths;
  Slots<std::string> scripts;  // the program text
  Slots<records::FontData> fonts;
  Slots<records::TimeLineData> timeLines;
  Slots<records::ObjectData> objects;
  Slots<records::RoomData> rooms;
  int32_t lastInstanceId = 100000;
  int32_t lastTileId = 10000000;
  GameInformation information;
  std::vector<std::string> libraryInitCode;
  std::vector<int32_t> roomOrder;

  FormatNumbers numbers;
};

// Calls f(kind, slots) for every resource table of the game in loading
// order.
template <class G, class F>
void ForEachSection(G& game, F&& f) {
  f(kSounds, game.sounds);
  f(kSprites, game.sprites);
  f(kBackgrounds, game.backgrounds);
  f(kPaths, game.paths);
  f(kScripts, game.scripts);
  f(kFonts, game.fonts);
  f(kTimeLines, game.timeLines);
  f(kObjects, game.objects);
  f(kRooms, game.rooms);
}

// The seed and the GUID a game gets when its project names none.
int32_t DefaultCipherSeed(int32_t gameId);
std::array<uint8_t, 16> DefaultGuid(int32_t gameId);

// The whole of a file; a PackError naming it when it cannot be read.
Bytes ReadFile(const std::filesystem::path& file);

class CCodeMap;
// Every file that loading a project reads from now on goes into `log`
// (absolute paths), until it is set to null.
void LogProjectReads(std::vector<std::filesystem::path>* log);
// Project folders: game.json with the files it names. `map`, when given,
// receives where each piece of the game's code is kept in the project.
Game LoadProject(const std::filesystem::path& dir, CCodeMap* map = nullptr);
// Writes a project folder that builds the same game; `dir` must not exist
// or be empty.
void SaveProject(const Game& game, const std::filesystem::path& dir);

// The container (with the game block) as it sits in a file.
Bytes WriteContainer(const Game& game);
// A game file: the container at offset 0 followed by the trailer.
Bytes WriteGameFile(const Game& game);
// A stand-alone program: a copy of the runner with the game appended.
Bytes WriteExecutable(const Game& game, const Bytes& runner);

// One zlib block as the builder writes it.
Bytes Compress(std::span<const uint8_t> data);
// The game block before compression (enciphered).
Bytes WriteGameBlock(const Game& game);

// Reads a game file or stand-alone program back into the model.
Game ReadGame(const Bytes& file);
// A readable listing of everything the game file holds.
std::string Dump(const Game& game, const Bytes& file);

// Loads a picture file (BMP or PNG) as the BMP file a game stores.
Bytes LoadPictureAsBMP(const std::filesystem::path& file);

// Text conversion between game.json (UTF-8) and the games' 8-bit ANSI text
// (Windows-1252). Characters the code page lacks are an error.
std::string Utf8ToAnsi(const std::string& utf8, const std::string& where);
std::string AnsiToUtf8(const std::string& ansi);

}  // namespace pack
