// Small helpers shared by the unit tests: zlib blocks as the game data
// stores them, and a private scratch directory per test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "resources/Graphics_Bitmap32.h"
#include "resources/Graphics_Picture.h"
#include "runner/Support_Stream.h"

namespace test_util {

// Compares the image exactly with tests/golden/`name`; with
// KORVANE_UPDATE_GOLDEN set, the golden file is replaced by the image first.
inline void ExpectGoldenImage(const CBitmap32& image, const std::string& name) {
  const std::filesystem::path golden = std::filesystem::path(KORVANE_GOLDEN_DIR) / name;
  if (std::getenv("KORVANE_UPDATE_GOLDEN")) {
    const std::vector<uint8_t> png = EncodePNG(image);
    std::ofstream(golden, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  std::optional<Picture> expected = LoadPicture(golden.string());
  ASSERT_TRUE(expected) << golden;
  EXPECT_TRUE(image == expected->image) << name << " differs from its golden picture";
}

inline std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A compressed block as it is stored: a 32-bit length, then the bytes.
inline void WriteBlock(CStream& s, const std::vector<uint8_t>& zdata) {
  WriteInt(s, static_cast<int32_t>(zdata.size()));
  s.WriteRaw(zdata.data(), zdata.size());
}

// Bytes that look like anything but a BMP or zlib data.
inline std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  uint32_t x = seed;
  for (uint8_t& b : out) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return out;
}

// A fresh directory that lives as long as the object, removed with all its
// content at the end.
class ScratchDir {
public:
  ScratchDir() {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "kv_unit_XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const char* made = ::mkdtemp(name.data());
    EXPECT_NE(made, nullptr) << "cannot make a scratch directory from " << pattern;
    path_ = made ? made : "";
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
  std::string path_;
};

inline void WriteTextFile(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a directory, sorted.
inline std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_util
