// The fixed numbers of the game file format, shared by the runner that
// reads game files and the builder that writes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CStream;

namespace format {

// Without a trailer the container starts at this offset of the executable.
constexpr size_t kClassicOffset = 566214;

// The trailer after the game data: 8 bytes of tag, then the container's
// offset in the file as a little-endian 64-bit integer.
constexpr char kTrailerTag[8] = {'K', 'O', 'R', 'V', 'A', 'N', 'E', '6'};
constexpr size_t kTrailerSize = 16;

constexpr int32_t kContainerMagic = 16434919;
constexpr int32_t kContainerVersion = 13966609;
// Ends the list of included files.
constexpr const char* kIncludedFilesEnd = "READY";
// The name the graphics library file is given when the stored one is unusable.
constexpr const char* kDefaultLibraryName = "D3DX8.dll";

constexpr int32_t kGameMagic = 1230600;
constexpr int32_t kDataMagic = 1234321;
constexpr int32_t kDataVersion = 600;

// Section versions, in loading order.
constexpr int32_t kSettingsVersion = 600;
constexpr int32_t kSoundSectionVersion = 400;
constexpr int32_t kSpriteSectionVersion = 400;
constexpr int32_t kBackgroundSectionVersion = 400;
constexpr int32_t kPathSectionVersion = 420;
constexpr int32_t kScriptSectionVersion = 400;
constexpr int32_t kFontSectionVersion = 540;
constexpr int32_t kTimeLineSectionVersion = 500;
constexpr int32_t kObjectSectionVersion = 400;
constexpr int32_t kRoomSectionVersion = 420;
constexpr int32_t kGameInformationVersion = 600;
constexpr int32_t kLibraryInitVersion = 500;
constexpr int32_t kRoomOrderVersion = 540;

// What a header check found: the numbers that identify the format are
// either right, or wrong in the magic number, or wrong in the version.
enum class HeaderStatus { Ok, NotValid, WrongVersion };

// The fixed part of the container, before the graphics library.
struct ContainerHeader {
  bool removeIncludedFiles = false;
  bool overwriteIncludedFiles = true;
  int32_t extractTarget = 1;  // 0: the current directory, otherwise the temporary one
};
// Reads it at the stream's position.
HeaderStatus ReadContainerHeader(CStream& s, ContainerHeader& out);

// The header of the game block up to the GUID. Reading it deciphers the
// rest of the block in place.
struct GameBlockHeader {
  int32_t seed = 0;
  bool debugMode = false;
  int32_t gameId = 0;
  std::array<uint8_t, 16> guid{};
};
HeaderStatus ReadGameBlockHeader(CStream& s, GameBlockHeader& out);

// True when the file ends with the trailer tag.
bool HasTrailer(std::span<const uint8_t> file);
// Where the container starts in a file: at the offset its trailer names,
// or, without a trailer, at the classic fixed offset. Nothing when the file
// cannot hold a container at all.
std::optional<size_t> LocateContainer(std::span<const uint8_t> file);

// True for a file name that stays inside the directory it is written to:
// not empty, not "." or "..", and without a separator or NUL byte.
bool IsSafeFileName(std::string_view name);
// The stored name of the graphics library reduced to a plain file name.
std::string SafeLibraryName(std::string_view stored);

}  // namespace format
