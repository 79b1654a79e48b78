// Reading game files back into the builder's model, for --dump and --unpack.
#include <cstring>

#include "Pack_Game.h"
#include "runner/Support_Record.h"
#include "runner/Support_Stream.h"

namespace pack {

namespace {

// Inflates one compressed span read at the stream's current position. It is used for the library
// data, for each included file and for the game block.
Bytes ReadBlock(CStream& s) { return Inflate(ReadCompressedSpan(s)); }

// Compares a value read from the file with the one this builder reads and throws if they differ;
// with got 3 and want 5 the message ends "(3, expected 5)".
void Expect(int32_t got, int32_t want, const char* what) {
  if (got != want)
    throw PackError(std::string("the game file has a wrong ") + what + " (" + std::to_string(got) + ", expected " +
                    std::to_string(want) + ")");
}

// These overloads let ReadSection choose the records reader from the slot's data type; each
// returns false when the record cannot be read.
bool ReadRecord(CStream& s, records::SoundData& v) { return records::ReadSound(s, v); }
bool ReadRecord(CStream& s, records::SpriteData& v) { return records::ReadSprite(s, v); }
bool ReadRecord(CStream& s, records::BackgroundData& v) { return records::ReadBackground(s, v); }
bool ReadRecord(CStream& s, records::PathData& v) { return records::ReadPath(s, v); }
bool ReadRecord(CStream& s, std::string& script) { return records::ReadScript(s, script); }
bool ReadRecord(CStream& s, records::FontData& v) { return records::ReadFont(s, v); }
bool ReadRecord(CStream& s, records::TimeLineData& v) { return records::ReadTimeLine(s, v); }
bool ReadRecord(CStream& s, records::ObjectData& v) { return records::ReadObject(s, v); }
bool ReadRecord(CStream& s, records::RoomData& v) { return records::ReadRoom(s, v); }

template <class T>
void ReadSection(CStream& s, SectionKind k, Slots<T>& slots) {
  const SectionInfo& info = kSectionInfo[k];
  Expect(ReadInt(s), info.version, (std::string(info.title) + " section version").c_str());
  int32_t count = ReadInt(s);
  // Every slot takes at least its presence flag, which bounds a count
  // that a damaged file overstates.
  if (count < 0 || static_cast<uint64_t>(count) * 4 > s.Remaining())
    throw PackError(std::string("the game file is damaged: its ") + info.title + " section holds " +
                    std::to_string(count) + " slots");
  // The reserve follows the bound check, so a damaged count cannot ask for a huge allocation.
  slots.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // An absent slot still adds a default entry, so each slot keeps the index it has in the file
    // and later references still match.
    if (!ReadBool(s)) {
      slots.emplace_back();
      continue;
    }
    Named<T> resource;
    resource.name = ReadString(s);
    if (!ReadRecord(s, resource.data))
      throw PackError(std::string("the game file's ") + info.title + " section: " + info.one + " " + std::to_string(i) +
                      " (\"" + AnsiToUtf8(resource.name) + "\") holds a record this builder cannot read");
    slots.push_back(std::move(resource));
  }
}

// Turns a header status into an error; any status other than these two lets reading go on.
void ExpectHeader(format::HeaderStatus status, const char* what) {
  if (status == format::HeaderStatus::NotValid)
    throw PackError(std::string("the game file has a wrong ") + what + " magic number");
  if (status == format::HeaderStatus::WrongVersion)
    throw PackError(std::string("the game file has a ") + what + " version this builder does not read");
}

void ReadGameBlock(CStream& s, Game& game) {
  format::GameBlockHeader header;
  ExpectHeader(format::ReadGameBlockHeader(s, header), "game block");
  game.cipherSeed = header.seed;
  game.debugMode = header.debugMode;
  game.gameId = header.gameId;
  game.guid = header.guid;

  // The reader works on the same stream as the plain ReadInt calls around it, so settings,
  // sections and game information are read strictly in this order.
  CRecordReader reader(s);
  Expect(ReadInt(s), format::kSettingsVersion, "settings version");
  VisitSettings(game.settings, reader);
  // The last instance and tile ids sit right after the room section, so they must be read before
  // the next section is visited.
  ForEachSection(game, [&](SectionKind k, auto& slots) {
    ReadSection(s, k, slots);
    if (k == kRooms) {
      game.lastInstanceId = ReadInt(s);
      game.lastTileId = ReadInt(s);
    }
  });

  Expect(ReadInt(s), format::kGameInformationVersion, "game information version");
  VisitGameInformation(game.information, reader);

  Expect(ReadInt(s), format::kLibraryInitVersion, "library initialisation code version");
  int32_t texts = ReadInt(s);
  for (int32_t k = 0; k < texts; ++k) game.libraryInitCode.push_back(ReadString(s));

  Expect(ReadInt(s), format::kRoomOrderVersion, "room order version");
  int32_t rooms = ReadInt(s);
  for (int32_t k = 0; k < rooms; ++k) game.roomOrder.push_back(ReadInt(s));
}

}  // namespace

Game ReadGame(const Bytes& file) {
  // Gives the offset of the game data inside the file; without it nothing else can be read.
  std::optional<size_t> offset = format::LocateContainer(file);
  if (!offset) throw PackError("this is not a game file: it has no game data");
  Game game;
  // Running past the end of either stream, the outer file or an inflated block, becomes a "data
  // ends too early" error, and an inflate failure keeps its own message.
  try {
    CStream s(file);
    s.Seek(*offset);
    format::ContainerHeader container;
    ExpectHeader(format::ReadContainerHeader(s, container), "container");
    game.removeIncludedFiles = container.removeIncludedFiles;
    game.overwriteIncludedFiles = container.overwriteIncludedFiles;
    game.extractTarget = container.extractTarget;
    game.libraryName = ReadString(s);
    game.libraryData = ReadBlock(s);
    // The list of included files ends at a name equal to kIncludedFilesEnd; no block follows that
    // name.
    for (;;) {
      std::string name = ReadString(s);
      if (name == format::kIncludedFilesEnd) break;
      game.includedFiles.push_back(IncludedFile{std::move(name), ReadBlock(s)});
    }
    // The game block gets its own stream over the inflated bytes, so its reads never touch the
    // outer file.
    CStream block(ReadBlock(s));
    ReadGameBlock(block, game);
  } catch (const EStreamError&) {
    throw PackError("the game file is damaged: its data ends too early");
  } catch (const ECompressedError& e) {
    throw PackError(std::string("the game file is damaged: ") + e.what());
  }
  return game;
}

}  // namespace pack
