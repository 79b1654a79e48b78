// Writing games: the container, the enciphered game block and the trailer.
#include <zlib.h>

#include <cstring>

#include "Pack_Game.h"
#include "runner/Support_Stream.h"

namespace pack {

// Entries are indexed by SectionKind, and WriteGameBlock writes each entry's version ahead of its
// section.
const SectionInfo kSectionInfo[kSectionCount] = {
    {"sounds", "sounds", "sound", format::kSoundSectionVersion},
    {"sprites", "sprites", "sprite", format::kSpriteSectionVersion},
    {"backgrounds", "backgrounds", "background", format::kBackgroundSectionVersion},
    {"paths", "paths", "path", format::kPathSectionVersion},
    {"scripts", "scripts", "script", format::kScriptSectionVersion},
    {"fonts", "fonts", "font", format::kFontSectionVersion},
    {"time_lines", "time lines", "time line", format::kTimeLineSectionVersion},
    {"objects", "objects", "object", format::kObjectSectionVersion},
    {"rooms", "rooms", "room", format::kRoomSectionVersion},
};

namespace {

// A small mixing function, so that the numbers derived from a game id look
// unrelated to it and to each other.
uint32_t Mix(uint32_t x) {
  // Each xor-shift and each multiplication by an odd constant can be undone, so distinct inputs
  // always give distinct outputs.
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// Writes a record field by field through its Visit* list.
class CRecordWriter {
public:
  explicit CRecordWriter(CStream& s) : s_(s) {}
  // Group markers write nothing, so only the values reach the stream.
  void BeginGroup(const char*) {}
  void EndGroup() {}
  void Bool(const char*, bool v) { WriteBool(s_, v); }
  void Int(const char*, int32_t v) { WriteInt(s_, v); }
  void Text(const char*, const std::string& v) { WriteString(s_, v); }
  void Block(const char*, const std::string& v) {
    WriteCompressed(s_, std::span(reinterpret_cast<const uint8_t*>(v.data()), v.size()));
  }
  void Bitmap(const char*, const std::optional<Bytes>& bmp, bool stored) {
    // A bitmap that is not stored writes nothing. Otherwise a presence flag comes first, then the
    // compressed bytes only when the bitmap is present.
    if (!stored) return;
    WriteBool(s_, bmp.has_value());
    if (bmp) WriteCompressed(s_, *bmp);
  }
  void Constants(const char*, const std::vector<std::string>& names, const std::vector<std::string>& values) {
    // A count comes first, then name and value pairs. A name without a matching value gets an
    // empty string.
    WriteInt(s_, static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
      WriteString(s_, names[i]);
      WriteString(s_, i < values.size() ? values[i] : std::string());
    }
  }

private:
  CStream& s_;
};

// These overloads let the generic lambda in WriteGameBlock pick the right record writer from each
// slot's data type.
void WriteRecord(CStream& s, const records::SoundData& v) { records::WriteSound(s, v); }
void WriteRecord(CStream& s, const records::SpriteData& v) { records::WriteSprite(s, v); }
void WriteRecord(CStream& s, const records::BackgroundData& v) { records::WriteBackground(s, v); }
void WriteRecord(CStream& s, const records::PathData& v) { records::WritePath(s, v); }
void WriteRecord(CStream& s, const std::string& script) { records::WriteScript(s, script); }
void WriteRecord(CStream& s, const records::FontData& v) { records::WriteFont(s, v); }
void WriteRecord(CStream& s, const records::TimeLineData& v) { records::WriteTimeLine(s, v); }
void WriteRecord(CStream& s, const records::ObjectData& v) { records::WriteObject(s, v); }
void WriteRecord(CStream& s, const records::RoomData& v) { records::WriteRoom(s, v); }

}  // namespace

Bytes Compress(std::span<const uint8_t> data) { return ::Compress(data); }

// Enciphered from the byte after the header's last reserved integer.
Bytes WriteGameBlock(const Game& game) {
  const FormatNumbers& n = game.numbers;
  // The seed is either given or derived from the game id, so the same id always yields the same
  // filler numbers and cipher.
  int32_t seed = game.cipherSeed.value_or(DefaultCipherSeed(game.gameId));
  uint32_t state = static_cast<uint32_t>(seed);
  // Every call advances state, so the filler values depend on the exact order of the calls below.
  // Reordering them changes the output.
  auto next = [&] { return state = Mix(state + 0x9E3779B9u); };

  CStream s;
  WriteInt(s, n.gameMagic);
  // before and after each lie in 2 to 9. If next() gives 13, for example, then 13 % 8 = 5, so 7
  // filler integers are written.
  int32_t before = static_cast<int32_t>(2 + next() % 8);
  int32_t after = static_cast<int32_t>(2 + next() % 8);
  WriteInt(s, before);
  WriteInt(s, after);
  for (int32_t i = 0; i < before; ++i) WriteInt(s, static_cast<int32_t>(next()));
  WriteInt(s, seed);
  WriteInt(s, static_cast<int32_t>(next()));
  for (int32_t i = 0; i < after; ++i) WriteInt(s, static_cast<int32_t>(next()));
  WriteInt(s, static_cast<int32_t>(next()));
  // Every byte from Position() + 1 to the end is enciphered. The byte at Position() itself stays
  // plain.
  const size_t cipherStart = s.Position() + 1;

  WriteInt(s, static_cast<int32_t>(next()));
  WriteInt(s, static_cast<int32_t>(next()));
  WriteInt(s, n.dataMagic);
  WriteInt(s, n.dataVersion);
  WriteBool(s, game.debugMode);
  WriteInt(s, game.gameId);
  std::array<uint8_t, 16> guid = game.guid.value_or(DefaultGuid(game.gameId));
  s.WriteRaw(guid.data(), guid.size());

  CRecordWriter writer(s);
  WriteInt(s, n.settingsVersion);
  VisitSettings(game.settings, writer);
  // Each section is written as its version, its slot count, and then a presence flag per slot
  // followed by name and record. The rooms section alone is followed by the last instance and tile
  // ids.
  ForEachSection(game, [&](SectionKind k, const auto& slots) {
    WriteInt(s, kSectionInfo[k].version);
    WriteInt(s, static_cast<int32_t>(slots.size()));
    for (const auto& slot : slots) {
      WriteBool(s, slot.has_value());
      if (!slot) continue;
      WriteString(s, slot->name);
      WriteRecord(s, slot->data);
    }
    if (k == kRooms) {
      WriteInt(s, game.lastInstanceId);
      WriteInt(s, game.lastTileId);
    }
  });
  WriteInt(s, n.gameInformationVersion);
  VisitGameInformation(game.information, writer);
  WriteInt(s, n.libraryInitVersion);
  WriteInt(s, static_cast<int32_t>(game.libraryInitCode.size()));
  for (const std::string& text : game.libraryInitCode) WriteString(s, text);
  WriteInt(s, n.roomOrderVersion);
  WriteInt(s, static_cast<int32_t>(game.roomOrder.size()));
  for (int32_t room : game.roomOrder) WriteInt(s, room);

  // Each byte is replaced in place through the forward table built from the same seed.
  CipherTables t = MakeCipherTables(seed);
  uint8_t* p = s.Data();
  for (size_t i = cipherStart; i < s.Size(); ++i) p[i] = t.forward[p[i]];
  return s.TakeBytes();
}

namespace {

void AppendTrailer(Bytes& out, uint64_t containerOffset) {
  // The trailer is the 8-byte tag followed by the container offset as 8 bytes in the machine's
  // byte order.
  out.insert(out.end(), format::kTrailerTag, format::kTrailerTag + 8);
  uint8_t offset[8];
  std::memcpy(offset, &containerOffset, 8);
  out.insert(out.end(), offset, offset + 8);
}

}  // namespace

int32_t DefaultCipherSeed(int32_t gameId) {
  // Non-negative, as the tool that writes games always chose them.
  return static_cast<int32_t>(Mix(static_cast<uint32_t>(gameId) ^ 0x4B565345u) & 0x7FFFFFFFu);
}

std::array<uint8_t, 16> DefaultGuid(int32_t gameId) {
  std::array<uint8_t, 16> g{};
  uint32_t x = static_cast<uint32_t>(gameId);
  // Each of the four rounds mixes the previous result with the round index, and fills 4 bytes in
  // the machine's byte order.
  for (int i = 0; i < 4; ++i) {
    x = Mix(x + 0x47554944u + static_cast<uint32_t>(i));
    std::memcpy(g.data() + 4 * i, &x, 4);
  }
  return g;
}

Bytes WriteContainer(const Game& game) {
  const FormatNumbers& n = game.numbers;
  CStream s;
  WriteInt(s, n.containerMagic);
  WriteInt(s, n.containerVersion);
  WriteBool(s, game.removeIncludedFiles);
  WriteBool(s, game.overwriteIncludedFiles);
  WriteInt(s, game.extractTarget);
  WriteString(s, game.libraryName);
  WriteCompressed(s, game.libraryData);
  // Included files run until an entry bearing the end-marker name. The compressed game block
  // follows that entry.
  for (const IncludedFile& f : game.includedFiles) {
    WriteString(s, f.name);
    WriteCompressed(s, f.data);
  }
  WriteString(s, format::kIncludedFilesEnd);
  WriteCompressed(s, WriteGameBlock(game));
  return s.TakeBytes();
}

Bytes WriteGameFile(const Game& game) {
  Bytes out = WriteContainer(game);
  // A bare game file starts with its container, so the offset is 0.
  AppendTrailer(out, 0);
  return out;
}

Bytes WriteExecutable(const Game& game, const Bytes& runner) {
  // A runner that already has a trailer is rejected, so two games are never stacked.
  if (format::HasTrailer(runner)) throw PackError("the runner program already carries a game");
  Bytes out = runner;
  Bytes container = WriteContainer(game);
  out.insert(out.end(), container.begin(), container.end());
  // The offset is the runner's length, which is where the container begins.
  AppendTrailer(out, runner.size());
  return out;
}

}  // namespace pack
