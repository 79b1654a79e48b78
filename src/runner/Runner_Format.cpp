/*
 * Reads the fixed headers of the game file format. It finds the container through the trailer or
 * the fixed offset, checks the container and game block headers, deciphering the rest of the block
 * in place, and vets stored file names.
 */
#include "runner/Runner_Format.h"

#include <cstring>

#include "runner/Support_Stream.h"

namespace format {

HeaderStatus ReadContainerHeader(CStream& s, ContainerHeader& out) {
  // The magic is checked first, so a wrong magic reports NotValid without reading the version.
  if (ReadInt(s) != kContainerMagic) return HeaderStatus::NotValid;
  if (ReadInt(s) != kContainerVersion) return HeaderStatus::WrongVersion;
  out.removeIncludedFiles = ReadBool(s);
  out.overwriteIncludedFiles = ReadBool(s);
  out.extractTarget = ReadInt(s);
  return HeaderStatus::Ok;
}

HeaderStatus ReadGameBlockHeader(CStream& s, GameBlockHeader& out) {
  // Integers of no meaning around the seed, in counts the block names.
  auto skipInts = [&](int32_t count) {
    // A zero or negative count skips nothing.
    if (count > 0) s.Skip(static_cast<size_t>(count) * 4);
  };
  if (ReadInt(s) != kGameMagic) return HeaderStatus::NotValid;
  int32_t fillerBefore = ReadInt(s);
  int32_t fillerAfter = ReadInt(s);
  skipInts(fillerBefore);
  out.seed = ReadInt(s);
  ReadInt(s);
  skipInts(fillerAfter);
  ReadInt(s);
  // The byte at the position stays as stored: it is the low byte of the
  // next integer, whose upper three bytes are enciphered with the rest.
  Decipher(s, out.seed, static_cast<int64_t>(s.Position()) + 1, 0);
  ReadInt(s);
  ReadInt(s);
  if (ReadInt(s) != kDataMagic) return HeaderStatus::NotValid;
  if (ReadInt(s) != kDataVersion) return HeaderStatus::WrongVersion;
  out.debugMode = ReadBool(s);
  out.gameId = ReadInt(s);
  s.ReadRaw(out.guid.data(), out.guid.size());
  return HeaderStatus::Ok;
}

bool HasTrailer(std::span<const uint8_t> file) {
  return file.size() >= kTrailerSize && std::memcmp(file.data() + file.size() - kTrailerSize, kTrailerTag, 8) == 0;
}

std::optional<size_t> LocateContainer(std::span<const uint8_t> file) {
  if (HasTrailer(file)) {
    uint64_t offset;
    std::memcpy(&offset, file.data() + file.size() - 8, 8);
    // The offset must leave room for the trailer after it.
    if (offset > file.size() - kTrailerSize) return std::nullopt;
    return static_cast<size_t>(offset);
  }
  if (file.size() < kClassicOffset) return std::nullopt;
  return kClassicOffset;
}

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length of 3 keeps the NUL byte in the set.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string SafeLibraryName(std::string_view stored) {
  // Only the last path component is kept. For example, "a/b/.." leaves "..", which falls back to
  // the default name.
  size_t cut = stored.find_last_of("/\\");
  std::string_view name = cut == std::string_view::npos ? stored : stored.substr(cut + 1);
  if (!IsSafeFileName(name)) return kDefaultLibraryName;
  return std::string(name);
}

}  // namespace format
