#include "runner/Runner_Format.h"

#include <cstring>

namespace format {

bool HasTrailer(std::span<const uint8_t> file) {
  return file.size() >= kTrailerSize && std::memcmp(file.data() + file.size() - kTrailerSize, kTrailerTag, 8) == 0;
}

std::optional<size_t> LocateContainer(std::span<const uint8_t> file) {
  if (HasTrailer(file)) {
    uint64_t offset;
    std::memcpy(&offset, file.data() + file.size() - 8, 8);
    if (offset > file.size() - kTrailerSize) return std::nullopt;
    return static_cast<size_t>(offset);
  }
  if (file.size() < kClassicOffset) return std::nullopt;
  return kClassicOffset;
}

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string SafeLibraryName(std::string_view stored) {
  size_t cut = stored.find_last_of("/\\");
  std::string_view name = cut == std::string_view::npos ? stored : stored.substr(cut + 1);
  if (!IsSafeFileName(name)) return kDefaultLibraryName;
  return std::string(name);
}

}  // namespace format
