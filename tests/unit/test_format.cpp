/*
 * Tests the game-file format helpers. IsSafeFileName accepts one plain name and refuses empty
 * names, "." and "..", either path separator and any NUL byte. SafeLibraryName keeps the last path
 * component of a stored library name and falls back to D3DX8.dll when that component is not a safe
 * name. LocateContainer first looks for a 16-byte trailer, made of an 8-byte tag and then a
 * little-endian 64-bit offset. Without a matching tag it uses kClassicOffset when the file reaches
 * that offset.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "runner/Runner_Format.h"

namespace {

// `size` bytes of filler ending in a trailer that names `offset`.
std::vector<uint8_t> WithTrailer(size_t size, uint64_t offset, const char* tag = "KORVANE6") {
  // Needs a size of at least 16; the 0xCC filler is then overwritten by the tag in bytes size-16
  // to size-9 and by the offset in the last eight bytes.
  std::vector<uint8_t> file(size, 0xCC);
  std::memcpy(file.data() + size - 16, tag, 8);
  // Byte i holds bits 8i to 8i+7 of the offset, least significant first, so 0x10001 is stored as
  // 01 00 01 00 00 00 00 00.
  for (int i = 0; i < 8; ++i) file[size - 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(offset >> (8 * i));
  return file;
}

}  // namespace

TEST(GameFileFormat, SafeFileNames) {
  struct Case {
    std::string name;
    bool safe;
  };
  const Case cases[] = {
      {"a.txt", true},
      {"ready", true},
      {"READY.txt", true},
      {"..x", true},
      {"x..", true},
      {".hidden", true},
      {"name with spaces.dat", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../a", false},
      {"a/b", false},
      {"a\\b", false},
      {"..\\a", false},
      {"/etc/x", false},
      {"\\\\server\\share", false},
      {"a/", false},
      {std::string("a\0b", 3), false},
      {std::string("\0", 1), false},
      {std::string("safe.txt\0/../../x", 17), false},
  };
  // The NUL cases make the check cover the whole string length: "safe.txt\0/../../x" would pass if
  // only the text before the NUL were looked at.
  for (const Case& c : cases) EXPECT_EQ(format::IsSafeFileName(c.name), c.safe) << "'" << c.name << "'";
}

TEST(GameFileFormat, SafeLibraryName) {
  struct Case {
    std::string stored;
    std::string name;
  };
  const Case cases[] = {
      {"D3DX8.dll", "D3DX8.dll"},
      {"d3dx8d.dll", "d3dx8d.dll"},
      {"C:\\Windows\\System32\\d3dx8.dll", "d3dx8.dll"},
      {"../../lib/evil.so", "evil.so"},
      {"dir/sub\\mixed.dll", "mixed.dll"},
      {"", "D3DX8.dll"},
      {"..", "D3DX8.dll"},
      {"a\\..", "D3DX8.dll"},
      {"dir/", "D3DX8.dll"},
      {std::string("x\0y.dll", 7), "D3DX8.dll"},
  };
  // The stored name is cut after its last '/' or '\'; "x\0y.dll" has no separator but holds a NUL,
  // so it gets the default name.
  for (const Case& c : cases) EXPECT_EQ(format::SafeLibraryName(c.stored), c.name) << "'" << c.stored << "'";
}

TEST(GameFileFormat, LocateContainerThroughTheTrailer) {
  EXPECT_EQ(format::LocateContainer(WithTrailer(100, 40)), std::optional<size_t>(40));
  EXPECT_EQ(format::LocateContainer(WithTrailer(100, 0)), std::optional<size_t>(0));
  // The container may be empty, right before the trailer; it cannot start
  // inside the trailer or beyond the file.
  EXPECT_EQ(format::LocateContainer(WithTrailer(100, 84)), std::optional<size_t>(84));
  // With 100 bytes the trailer takes bytes 84 to 99, so 84 is the last start allowed and 85 falls
  // inside the trailer.
  EXPECT_EQ(format::LocateContainer(WithTrailer(100, 85)), std::nullopt);
  EXPECT_EQ(format::LocateContainer(WithTrailer(100, 1000)), std::nullopt);
  EXPECT_EQ(format::LocateContainer(WithTrailer(100, UINT64_MAX)), std::nullopt);
  EXPECT_EQ(format::LocateContainer(WithTrailer(16, 0)), std::optional<size_t>(0));
  // Offsets are little-endian 64-bit.
  EXPECT_EQ(format::LocateContainer(WithTrailer(0x10100, 0x10001)), std::optional<size_t>(0x10001));

  EXPECT_TRUE(format::HasTrailer(WithTrailer(16, 0)));
  EXPECT_FALSE(format::HasTrailer(WithTrailer(100, 40, "KORVANE5")));
  EXPECT_FALSE(format::HasTrailer(WithTrailer(100, 40, "korvane6")));
}

TEST(GameFileFormat, LocateContainerAtTheClassicOffset) {
  const size_t classic = 566214;
  EXPECT_EQ(format::kClassicOffset, classic);
  EXPECT_EQ(format::LocateContainer(std::vector<uint8_t>()), std::nullopt);
  EXPECT_EQ(format::LocateContainer(std::vector<uint8_t>{'K', 'O', 'R', 'V', 'A', 'N', 'E', '6'}), std::nullopt);
  EXPECT_EQ(format::LocateContainer(std::vector<uint8_t>(classic - 1, 0)), std::nullopt);
  // Without a trailer, a file exactly kClassicOffset long still yields that offset, which names an
  // empty container at its end; one byte shorter yields nothing.
  EXPECT_EQ(format::LocateContainer(std::vector<uint8_t>(classic, 0)), std::optional<size_t>(classic));
  EXPECT_EQ(format::LocateContainer(std::vector<uint8_t>(classic + 1000, 0)), std::optional<size_t>(classic));
  // A wrong tag is no trailer: the classic rule applies.
  EXPECT_EQ(format::LocateContainer(WithTrailer(100, 40, "KORVANE5")), std::nullopt);
  EXPECT_EQ(format::LocateContainer(WithTrailer(classic + 16, 40, "KORVANE5")), std::optional<size_t>(classic));
}
